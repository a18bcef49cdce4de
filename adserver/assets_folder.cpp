/*
 * Locates the ad server's data folder by trying places relative to the running binary, then
 * falling back to a path fixed at build time.
 */
#include "adserver/assets_folder.hpp"

#include <system_error>

#include "build_info.hpp"

namespace adserver {

namespace fs = std::filesystem;

fs::path findAssetsFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, only the fallback is left.
    if (!ec) {
        const fs::path dir = exe.parent_path();
        for (const fs::path& candidate :
             {dir / "assets" / "adserver", dir.parent_path() / "assets" / "adserver",
              dir / engine::build_info::kDataFromServer,
              dir / engine::build_info::kDataFromGame / "assets" / "adserver"}) {
            // The seed file marks a valid candidate; an empty folder is passed over.
            if (fs::is_regular_file(candidate / "seed.sql", ec)) return candidate;
        }
    }
    return fs::path(MAZE_SOURCE_ASSETS) / "adserver";
}

}  // namespace adserver
