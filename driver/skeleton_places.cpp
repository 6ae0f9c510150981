// The skeleton directories of qarn's own installation, searched when neither QARNPATH nor INIT
// is set and no -S was given. A qarn run from its build tree uses the build tree's copy, which
// always matches it (an older installed skeleton might not); any other qarn uses share/qarn
// beside the bin/ directory it runs from, so that a relocated install or an unpacked package
// works, and then the directory under the install prefix fixed at build time.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/build_config.h"
#include "driver/driver_internal.h"

namespace {

namespace fs = std::filesystem;

// The directory of the running executable, empty when the platform does not tell.
fs::path executable_directory() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

bool same_directory(const fs::path &a, const fs::path &b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

std::vector<fs::path> installed_skeleton_dirs() {
    fs::path here = executable_directory();
    if (!here.empty() && same_directory(here, BUILD_TREE_DIR))
        return {fs::path(BUILD_TREE_DIR)};
    std::vector<fs::path> dirs;
    if (!here.empty())
        dirs.push_back((here / SKELETON_DIR_FROM_BIN).lexically_normal());
    fs::path prefixed(INSTALLED_SKELETON_DIR);
    if (dirs.empty() || !same_directory(dirs.front(), prefixed))
        dirs.push_back(prefixed);
    return dirs;
}

} // namespace

FILE *open_installed_skeleton(const char *skeleton_name, char *places, size_t places_size) {
    std::string tried;
    for (const fs::path &dir : installed_skeleton_dirs()) {
        FILE *skeleton = std::fopen((dir / skeleton_name).c_str(), "r");
        if (skeleton != nullptr)
            return skeleton;
        tried += (tried.empty() ? "" : ", ") + dir.string();
    }
    std::snprintf(places, places_size, "%s", tried.c_str());
    return nullptr;
}
