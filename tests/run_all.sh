#!/bin/sh
# Builds qarn and runs the whole test suite twice: in the normal build, and in a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Build trees: build/ and build-sanitize/.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
for config in "build:OFF" "build-sanitize:ON"; do
    dir=${config%%:*}
    sanitize=${config##*:}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQARN_SANITIZE="$sanitize"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
done
