// The temporary files of a run: the action file and the temporary output that becomes the
// generated file only when the run succeeds. Both are made with mkstemp. The action file loses
// its name at once; the temporary output is removed on every way the run ends: by terminate_run,
// and by a fatal signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE), whose handler only unlinks
// names prepared beforehand and re-raises. Entry points: catch_fatal_signals,
// make_temporary_file, make_unnamed_temporary_file, open_output, commit_output, discard_output, remove_action_file_name,
// remove_action_file.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "support/support.h"

char output_temp_name[4096];
const char *output_target_name;

namespace {

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Runs in the signal's context, so it calls only unlink and raise. The names are complete
// whenever the signals are unblocked, and empty when their file does not exist.
extern "C" void remove_temporaries_and_reraise(int signal_number) {
    if (action_file_name[0] != '\0')
        unlink(action_file_name);
    if (output_temp_name[0] != '\0')
        unlink(output_temp_name);
    // SA_RESETHAND has restored the default action; the signal is delivered again once this
    // handler returns, and ends the process as it would have without qarn's handler.
    std::raise(signal_number);
}

// Blocks (or unblocks) the fatal signals while a temporary file and its name change together,
// so that the handler never sees a file without its name or a name without its file.
void block_fatal_signals(bool block, sigset_t *saved) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : FATAL_SIGNALS)
        sigaddset(&set, signal_number);
    if (block)
        sigprocmask(SIG_BLOCK, &set, saved);
    else
        sigprocmask(SIG_SETMASK, saved, nullptr);
}

// Removes the file a name holds and empties the name, as one step for the signal handler.
void remove_named_file(char *name) {
    sigset_t saved;
    block_fatal_signals(true, &saved);
    if (name[0] != '\0')
        unlink(name);
    name[0] = '\0';
    block_fatal_signals(false, &saved);
}

// The directory part of a path, with its final '/', or "" for a name in the current directory.
void copy_directory_of(const char *path, char *directory, size_t size) {
    const char *slash = std::strrchr(path, '/');
    size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
    if (length >= size)
        length = 0;
    std::memcpy(directory, path, length);
    directory[length] = '\0';
}

} // namespace

void catch_fatal_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_reraise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal_number : FATAL_SIGNALS) {
        struct sigaction previous {};
        // A signal that the caller has set to be ignored (nohup, a shell's background job)
        // stays ignored.
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

FILE *make_temporary_file(char *name, size_t size, const char *directory, const char *base,
                          const char *mode) {
    sigset_t saved;
    block_fatal_signals(true, &saved);
    FILE *stream = nullptr;
    int written = std::snprintf(name, size, "%s%sXXXXXX", directory, base);
    if (written > 0 && static_cast<size_t>(written) < size) {
        int descriptor = mkstemp(name);
        if (descriptor >= 0) {
            stream = fdopen(descriptor, mode);
            if (stream == nullptr) {
                close(descriptor);
                unlink(name);
            }
        }
    }
    if (stream == nullptr)
        name[0] = '\0';
    block_fatal_signals(false, &saved);
    return stream;
}

int make_unnamed_temporary_file(const char *directory) {
    char name[4096];
    int written = std::snprintf(name, sizeof name, "%s/qarnXXXXXX", directory);
    if (written < 0 || static_cast<size_t>(written) >= sizeof name)
        return -1;
    sigset_t saved;
    block_fatal_signals(true, &saved);
    int descriptor = mkstemp(name);
    if (descriptor >= 0)
        unlink(name);
    block_fatal_signals(false, &saved);
    return descriptor;
}

void open_output() {
    output_target_name = output_file_name;
    if (opt_to_stdout) {
        scanner_output = stdout;
        return;
    }
    // A device or a pipe (/dev/stdout, a FIFO) cannot be replaced by a rename, and is written
    // directly, as before. A symbolic link stays: the file it points to is replaced.
    struct stat status {};
    if (stat(output_file_name, &status) == 0 && !S_ISREG(status.st_mode)) {
        scanner_output = std::fopen(output_file_name, "w");
        if (scanner_output == nullptr)
            fatal_error_str("could not create %s", output_file_name);
        return;
    }
    static char resolved[PATH_MAX];
    if (lstat(output_file_name, &status) == 0 && S_ISLNK(status.st_mode) &&
        realpath(output_file_name, resolved) != nullptr)
        output_target_name = resolved;
    char directory[sizeof output_temp_name];
    copy_directory_of(output_target_name, directory, sizeof directory);
    scanner_output = make_temporary_file(output_temp_name, sizeof output_temp_name, directory,
                                         ".qarn-output-", "w");
    if (scanner_output == nullptr)
        fatal_error_str("could not create %s", output_file_name);
    // mkstemp makes the file readable by its owner only; the generated file gets the permissions
    // a newly created file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(scanner_output), 0666 & ~mask);
}

bool commit_output() {
    if (opt_to_stdout)
        return std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (scanner_output == nullptr)
        return false;
    bool written = !std::ferror(scanner_output);
    written = std::fclose(scanner_output) == 0 && written;
    scanner_output = nullptr;
    if (output_temp_name[0] == '\0') // written directly to a device or pipe
        return written;
    sigset_t saved;
    block_fatal_signals(true, &saved);
    bool renamed = written && std::rename(output_temp_name, output_target_name) == 0;
    if (!renamed)
        unlink(output_temp_name);
    output_temp_name[0] = '\0';
    block_fatal_signals(false, &saved);
    return renamed;
}

void discard_output() {
    if (opt_to_stdout) {
        // What is already on standard output stays; nothing after the failure is added to it.
        std::fflush(stdout);
        return;
    }
    if (scanner_output != nullptr) {
        std::fclose(scanner_output);
        scanner_output = nullptr;
    }
    remove_named_file(output_temp_name);
}

void remove_action_file_name() {
    remove_named_file(action_file_name);
}

void remove_action_file() {
    if (action_file != nullptr) {
        std::fclose(action_file);
        action_file = nullptr;
    }
    remove_named_file(action_file_name);
}
