#pragma once
// Where the ad server's own data lies: the seed and the static pages, in "adserver" inside the
// game's assets folder.

#include <filesystem>

namespace adserver {

// The "adserver" folder of the assets found beside the running binary ("assets" next to it or
// one folder up, or where the install puts the server's data or the game's), else the source
// tree's assets folder this library was built from.
std::filesystem::path findAssetsFolder();

inline std::filesystem::path defaultSeedFile() {
    return findAssetsFolder() / "seed.sql";
}
inline std::filesystem::path defaultStaticFolder() {
    return findAssetsFolder() / "static";
}

}  // namespace adserver
