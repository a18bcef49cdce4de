#pragma once
// Where the game keeps its data. The data folder holds what the player must never lose
// (settings, progress); the asset folder holds read-only game data shipped with the binary.

#include <filesystem>
#include <string>

namespace engine {

// `--data-dir`, else $XDG_DATA_HOME/maze3d, else ~/.local/share/maze3d.
std::filesystem::path dataFolder(const std::string& commandLineValue);

// `--assets-dir`, else $MAZE3D_ASSETS, else an "assets" folder beside the binary (or in the data
// folder the install puts it in, share/maze3d), else the source tree's folder this build came
// from.
// Empty when none holds the game's resources.
std::filesystem::path assetsFolder(const std::string& commandLineValue,
                                   const std::filesystem::path& executable,
                                   const std::filesystem::path& sourceTreeAssets);

}  // namespace engine
