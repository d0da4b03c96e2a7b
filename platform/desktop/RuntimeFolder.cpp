/*
 * Gives a process without XDG_RUNTIME_DIR a per-user folder in the temporary directory, checked
 * before it is named.
 */
#include "platform/desktop/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zt {

void provideRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path(ec) / ("runtime-" + std::to_string(getuid()));
    if (ec) return;
    // The result is not looked at, as the folder may stand from an earlier run; lstat then
    // decides, and does not take a symbolic link for a folder.
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

}  // namespace zt
