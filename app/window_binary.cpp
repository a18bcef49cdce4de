#include "app/window_binary.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"

namespace app {

void startWindowBinary(char** argv) {
    // Beside the running binary itself, wherever it was started from or installed to.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    std::string window = (self.parent_path() / kWindowBinary).string();
    if (::access(window.c_str(), F_OK) != 0) return;
    argv[0] = window.data();
    ::execv(window.c_str(), argv);
    engine::Log::error("cannot start " + window + ": " + std::strerror(errno));
}

}  // namespace app
