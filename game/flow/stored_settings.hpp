#pragma once
// Every value the game keeps in the settings store, by key. All are 32-bit integers; a reader
// that finds no value uses the default its caller gives.
//
// | key           | meaning                                                   | flushed by writer |
// |---------------|-----------------------------------------------------------|-------------------|
// | FirstTime     | 0: the timed button lock has not run in this run; 1: it has | yes             |
// | LevelPassed   | highest level won so far (0: none)                        | yes (at the win)  |
// | clevel        | level to load when "Game" starts (read with default 1)    | all but continue  |
// | modoJuego     | control mode: 1 on-screen joystick, 0 tilt                | no                |
// | Coins         | coin balance                                              | yes               |
// | GDPR_Aceptado | consent answer: 0 not asked, 1 accepted, 2 refused         | yes |
//
// Whatever a writer left unflushed is saved when the window loses focus, when the app goes to
// the background, and at a normal exit.

namespace game::keys {
inline constexpr const char* FirstTime = "FirstTime";
inline constexpr const char* LevelPassed = "LevelPassed";
inline constexpr const char* clevel = "clevel";
inline constexpr const char* modoJuego = "modoJuego";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* GDPR_Aceptado = "GDPR_Aceptado";
}  // namespace game::keys

namespace game::scenes {
inline constexpr const char* First = "Init";  // the first scene; no code uses its name
inline constexpr const char* Splash = "Splash";
inline constexpr const char* Levels = "Levels";
inline constexpr const char* Game = "Game";
}  // namespace game::scenes
