#pragma once
// The game's four scenes, each built in code by its subsystem, and their registration.

namespace engine {
class Runtime;
}

namespace game {

// Registers the first scene, "Splash", "Levels" and "Game" on the runtime.
void registerScenes(engine::Runtime& rt);

void buildFirstScene(engine::Runtime& rt);
void buildSplashScene(engine::Runtime& rt);

}  // namespace game
