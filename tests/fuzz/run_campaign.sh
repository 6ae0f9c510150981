#!/bin/sh
# A bounded fuzzing campaign with AFL++: builds the fuzzing target (fuzz_target.cpp) with AFL++'s
# compilers under AddressSanitizer and UndefinedBehaviorSanitizer, seeds it from the fixtures
# (fuzz_corpus.py), fuzzes for SECONDS with the dictionary qarn.dict, then fails on any crash or
# sanitizer report the fuzzer saved, on a temporary file left in the target's TMPDIR, and,
# replaying every input the fuzzer kept and every hang it saved, on any of these, on a run that
# does not end within the replay's limit, or on an accepted code-free specification whose
# scanner does not compile.
# Usage: tests/fuzz/run_campaign.sh [SECONDS (120)] [WORK_DIR (build-fuzz-campaign)]
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-120}
work=${2:-build-fuzz-campaign}
build=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

mkdir -p "$build"
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQARN_SANITIZE=ON -DQARN_FUZZ=ON > "$build/campaign-build.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" --target qarn_fuzz >> "$build/campaign-build.log" 2>&1 ||
    { tail -50 "$build/campaign-build.log"; echo "fuzz: 0 passed, 1 failed"; exit 1; }

rm -rf "$work"
mkdir -p "$work/tmp"
python3 tests/fuzz/fuzz_corpus.py seeds . "$work/seeds"

# The target finds the skeletons through QARNPATH and makes its temporary files in TMPDIR, which
# must be empty again when the campaign ends. AFL++ needs the sanitizers to abort on a report.
export QARNPATH="$PWD/skeletons"
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:symbolize=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
echo "fuzz: $seconds s of AFL++ (log $work/afl.log)"
TMPDIR="$PWD/$work/tmp" afl-fuzz -i "$work/seeds" -o "$work/out" -x tests/fuzz/qarn.dict \
    -V "$seconds" -t 5000+ -m none -- "$build/qarn_fuzz" > "$work/afl.log" 2>&1 ||
    { tail -30 "$work/afl.log"; echo "fuzz: 0 passed, 1 failed"; exit 1; }

found=$work/out/default
failed=0
passed=0
count=$(find "$found/crashes" -type f ! -name README.txt | wc -l)
if [ "$count" -gt 0 ]; then
    echo "fuzz: $count crashes saved in $found/crashes"
    failed=$((failed + 1))
else
    passed=$((passed + 1))
fi
# A run that passed the fuzzer's timeout on a loaded machine may only be slow: the replay below
# gives each saved hang its own, longer limit, and fails on the ones that still do not end.
hangs=$(find "$found/hangs" -type f ! -name README.txt | wc -l)
if [ "$hangs" -gt 0 ]; then
    echo "fuzz: $hangs hangs saved in $found/hangs, replayed below"
fi
left=$(ls -A "$work/tmp" | wc -l)
# A run that the fuzzer killed could not remove its files; the replay checks each input's own.
if [ "$left" -gt 0 ] && [ "$failed" -eq 0 ] && [ "$hangs" -eq 0 ]; then
    echo "fuzz: $left temporary files left in the target's TMPDIR: $(ls -A "$work/tmp" | head -5)"
    failed=$((failed + 1))
else
    passed=$((passed + 1))
fi
grep -E "execs_done|corpus_count|saved_crashes|saved_hangs" "$found/fuzzer_stats" || true

if ! python3 tests/fuzz/fuzz_corpus.py replay "$build/qarn_fuzz" "$found/queue" "$found/crashes" \
        "$found/hangs"; then
    failed=$((failed + 1))
else
    passed=$((passed + 1))
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
