/*
 * Looks for a module in two places relative to the running binary, opens it with the dynamic
 * loader, and forwards modules' log lines to Log.
 */
#include "engine/core/game_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "build_info.hpp"
#include "engine/core/log.hpp"

namespace engine {

ModuleEntry openModuleEntry(const std::string& fileName, const char* entryName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::string tried;
    for (const fs::path& file : {self.parent_path() / fileName,
                                 self.parent_path() / build_info::kModulesFromGame / fileName}) {
        if (!fs::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first
        // call.
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not load ends the search.
        if (!library) {
            const char* why = dlerror();
            return {nullptr, file.string(),
                    file.string() + ": " + (why ? why : "cannot be loaded")};
        }
        // A missing entry gives null with an empty error, which loadModuleTable reports.
        return {dlsym(library, entryName), file.string(), ""};
    }
    return {nullptr, "", "no " + fileName + " (looked for " + tried + ")"};
}

void writeModuleLog(int level, const char* text, std::size_t length) {
    Log::write(LogLevel(level), std::string_view(text, length));
}

}  // namespace engine
