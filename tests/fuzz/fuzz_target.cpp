// Fuzzing entry point for AFL++: one run of the generator per input, in a process of its own (the
// generator keeps its stores until exit, so it cannot run twice in one process). The input's
// first byte picks the table form and options, the rest is the specification, read from standard
// input as a pipe would give it; the generated scanner goes to standard output (-t), which the
// fuzzer discards. tests/fuzz/run_campaign.sh builds it with AFL++'s compilers and runs it.
#include <unistd.h>

#include <cstdint>

#include "driver/driver.h"

namespace {

// Every table form and the options that change what the phases do; 16 sets, so that any byte
// picks one. Empty strings end a set.
constexpr const char *OPTION_SETS[][3] = {
    {"", "", ""},       {"-f", "", ""},   {"-F", "", ""},    {"-c", "", ""},
    {"-cem", "", ""},   {"-r", "", ""},   {"-i", "", ""},    {"-I", "", ""},
    {"-cfe", "", ""},   {"-cFe", "", ""}, {"-s", "-L", ""},  {"-D", "-T", ""},
    {"-v", "-d", ""},   {"-8", "", ""},   {"-U", "", ""},    {"-r", "-i", "-cem"},
};
constexpr uint32_t OPTION_SET_COUNT = sizeof OPTION_SETS / sizeof OPTION_SETS[0];

} // namespace

int main() {
    unsigned char selector = 0;
    if (read(STDIN_FILENO, &selector, 1) != 1)
        return 0;
    static char program[] = "qarn", to_stdout[] = "-t";
    char *argv[6] = {program, to_stdout};
    int argc = 2;
    for (const char *option : OPTION_SETS[selector % OPTION_SET_COUNT])
        if (*option != '\0')
            argv[argc++] = const_cast<char *>(option);
    argv[argc] = nullptr;
    run_generator(argc, argv);
}
