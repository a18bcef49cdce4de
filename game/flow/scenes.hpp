#pragma once
// The game's four scenes, each built in code by its subsystem, and their registration.

#include "ads/mediation/ad_server_endpoint.hpp"

namespace engine {
class Runtime;
}

namespace game {

// What the scenes take from the command line.
struct SceneSettings {
    ads::AdServerEndpoint adServer = {};  // none: the run has no ads
};

// Registers the first scene, "Splash", "Levels" and "Game" on the runtime.
void registerScenes(engine::Runtime& rt, SceneSettings settings = {});

void buildFirstScene(engine::Runtime& rt, const SceneSettings& settings);
void buildSplashScene(engine::Runtime& rt);

}  // namespace game
