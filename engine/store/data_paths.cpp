/*
 * Picks the data and asset folders from the command line, then the environment, then fallbacks,
 * without creating anything.
 */
#include "engine/store/data_paths.hpp"

#include <cstdlib>

#include "build_info.hpp"

namespace engine {

std::filesystem::path dataFolder(const std::string& commandLineValue) {
    if (!commandLineValue.empty()) return commandLineValue;
    // A variable set but empty counts as unset; otherwise the result would be relative to the
    // working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "maze3d";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/maze3d";
    return std::filesystem::current_path() / "maze3d-data";
}

std::filesystem::path assetsFolder(const std::string& commandLineValue,
                                   const std::filesystem::path& executable,
                                   const std::filesystem::path& sourceTreeAssets) {
    // Errors count as false instead of throwing. An empty path is refused first, or "resources"
    // would be looked up in the working directory.
    auto holdsResources = [](const std::filesystem::path& p) {
        std::error_code ec;
        return !p.empty() && std::filesystem::is_directory(p / "resources", ec);
    };
    // An explicit choice, here or in the environment, is returned without the resources check.
    if (!commandLineValue.empty()) return commandLineValue;
    if (const char* env = std::getenv("MAZE3D_ASSETS"); env && *env) return env;
    std::filesystem::path dir = executable.parent_path();
    for (const auto& candidate :
         {dir / "assets", dir / build_info::kDataFromGame / "assets", sourceTreeAssets})
        if (holdsResources(candidate)) return std::filesystem::weakly_canonical(candidate);
    return {};
}

}  // namespace engine
