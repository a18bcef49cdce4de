#pragma once
// The game's four scenes, each built in code by its subsystem, and their registration.

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/net/server_endpoint.hpp"

namespace engine {
class Runtime;
}

namespace game {

// What the scenes take from the command line and the machine.
struct SceneSettings {
    std::optional<engine::ServerEndpoint> adServer = {};  // none: the run has no ads
    // The player's preferences file (PlayerPreferences::defaultFile()); empty: in memory.
    std::filesystem::path preferencesFile = {};
};

class PlayerPreferences;

// Registers the first scene, "Splash", "Levels" and "Game" on the runtime, and applies the
// player's preferences to it.
void registerScenes(engine::Runtime& rt, SceneSettings settings = {});

void buildFirstScene(engine::Runtime& rt, const SceneSettings& settings);
// The main menu; its settings panel switches the player's preferences.
void buildSplashScene(engine::Runtime& rt, std::shared_ptr<PlayerPreferences> preferences);

}  // namespace game
