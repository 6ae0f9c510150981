// The temporary files of a run: the action file, and the temporary output and header that become
// the generated file and the -H header only when the run succeeds, both together. All are made
// with mkstemp. The action file loses its name at once; the temporary output and header are
// removed on every way the run ends: by terminate_run, and by a fatal signal (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, and the limits' SIGXFSZ and SIGXCPU), whose handler only unlinks names
// prepared beforehand and re-raises. Entry points: catch_fatal_signals, make_temporary_file,
// make_unnamed_temporary_file, open_output, open_header_output, commit_output, discard_output,
// remove_action_file_name, remove_action_file.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "support/support.h"

char output_temp_name[4096];
const char *output_target_name;
char header_temp_name[4096];
const char *header_target_name;
FILE *header_output;

namespace {

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU};

// Runs in the signal's context, so it calls only unlink and raise. The names are complete
// whenever the signals are unblocked, and empty when their file does not exist.
extern "C" void remove_temporaries_and_reraise(int signal_number) {
    if (action_file_name[0] != '\0')
        unlink(action_file_name);
    if (output_temp_name[0] != '\0')
        unlink(output_temp_name);
    if (header_temp_name[0] != '\0')
        unlink(header_temp_name);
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
    // The reason of a failure stays in errno for the caller's message.
    int reason = ENAMETOOLONG;
    int written = std::snprintf(name, size, "%s%sXXXXXX", directory, base);
    if (written > 0 && static_cast<size_t>(written) < size) {
        int descriptor = mkstemp(name);
        reason = errno;
        if (descriptor >= 0) {
            stream = fdopen(descriptor, mode);
            reason = errno;
            if (stream == nullptr) {
                close(descriptor);
                unlink(name);
            }
        }
    }
    if (stream == nullptr)
        name[0] = '\0';
    block_fatal_signals(false, &saved);
    if (stream == nullptr)
        errno = reason;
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

namespace {

// Opens the stream that replaces the file at name: the file itself when it is a device or a pipe
// (/dev/stdout, a FIFO), which a rename cannot replace (temp_name stays empty); else a new
// temporary beside the file, or beside the file a symbolic link names, so that the link stays.
// target is set to the name the temporary is renamed to, kept in resolved.
FILE *open_replacement(const char *name, char *temp_name, size_t size, char *resolved,
                       const char **target) {
    *target = name;
    struct stat status {};
    if (stat(name, &status) == 0 && !S_ISREG(status.st_mode)) {
        FILE *stream = std::fopen(name, "w");
        if (stream == nullptr)
            fatal_file_error("could not create", name);
        return stream;
    }
    if (lstat(name, &status) == 0 && S_ISLNK(status.st_mode) && realpath(name, resolved) != nullptr)
        *target = resolved;
    char directory[4096];
    copy_directory_of(*target, directory, sizeof directory);
    FILE *stream = make_temporary_file(temp_name, size, directory, ".qarn-output-", "w");
    if (stream == nullptr)
        fatal_file_error("could not create", name);
    // mkstemp makes the file readable by its owner only; the file gets the permissions a newly
    // created file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(stream), 0666 & ~mask);
    return stream;
}

// A file that was not written whole; the run goes on to its end and fails.
void report_unwritten(const char *name) {
    std::fprintf(stderr,
                 opt_gnu_messages ? "qarn: error: could not write %s\n"
                                  : "qarn: could not write %s\n",
                 name);
}

// Closes a replacement stream; whether everything written reached its file.
bool close_replacement(FILE *stream) {
    bool written = !std::ferror(stream);
    return std::fclose(stream) == 0 && written;
}

} // namespace

void open_output() {
    if (opt_to_stdout) {
        output_target_name = output_file_name;
        scanner_output = stdout;
        return;
    }
    static char resolved[PATH_MAX];
    scanner_output = open_replacement(output_file_name, output_temp_name, sizeof output_temp_name,
                                      resolved, &output_target_name);
}

FILE *open_header_output() {
    static char resolved[PATH_MAX];
    header_output = open_replacement(opt_header_file, header_temp_name, sizeof header_temp_name,
                                     resolved, &header_target_name);
    return header_output;
}

bool commit_output() {
    // Both files are complete before either gets its name, so that a failure leaves the earlier
    // generated file and header as they were.
    bool header_written = true;
    if (header_output != nullptr) {
        header_written = close_replacement(header_output);
        header_output = nullptr;
        if (!header_written)
            report_unwritten(opt_header_file);
    }
    bool written = false;
    if (opt_to_stdout) {
        written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    } else if (scanner_output != nullptr) {
        written = close_replacement(scanner_output);
        scanner_output = nullptr;
    }
    if (!written)
        report_unwritten(opt_to_stdout ? "standard output" : output_file_name);
    if (!written || !header_written)
        return false;
    sigset_t saved;
    block_fatal_signals(true, &saved);
    // Renames within a directory that took a new file a moment ago; should one still fail, the
    // run fails, and the generated file is renamed last so that it is then the earlier one.
    bool renamed = true;
    if (header_temp_name[0] != '\0') {
        renamed = std::rename(header_temp_name, header_target_name) == 0;
        if (!renamed)
            unlink(header_temp_name);
    }
    if (output_temp_name[0] != '\0') {
        renamed = renamed && std::rename(output_temp_name, output_target_name) == 0;
        if (!renamed)
            unlink(output_temp_name);
    }
    if (!renamed)
        report_unwritten(output_file_name);
    output_temp_name[0] = header_temp_name[0] = '\0';
    block_fatal_signals(false, &saved);
    return renamed;
}

void discard_output() {
    if (header_output != nullptr) {
        std::fclose(header_output);
        header_output = nullptr;
    }
    remove_named_file(header_temp_name);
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
