#pragma once
// Plays levels A to B like a player: taps through the main menu and the level menu, then steers
// each level with the autopilot in the stored control mode (the on-screen joystick, or tilting
// the phone) and lets the game move on to the next level by itself. Prints one line per level
// won and a summary.
//
// It plays with the ads on, as a person does: while an ad covers the game (AdCloser closes it)
// it taps nothing, and where the consent popup asks, it answers (it rejects personalised ads)
// before it goes on.

#include <cstdio>
#include <string>

#include "engine/core/ref.hpp"
#include "game/maze/autopilot.hpp"

namespace engine {
class Runtime;
}

namespace app {

class AutoplayDriver {
  public:
    AutoplayDriver(int from, int to, std::FILE* out = stdout);

    // Called before every frame; `covered`: an ad covers the game (AdCloser::beforeFrame).
    void beforeFrame(engine::Runtime& rt, bool covered = false);
    bool done() const { return done_; }
    int won() const { return won_; }
    int exitCode() const { return won_ == to_ - from_ + 1 ? 0 : 1; }

    // A level not won in this much game time counts as lost; the run moves on.
    static constexpr double kLevelTimeLimit = 300;
    // How long the autopilot reads the consent popup before it answers, seconds.
    static constexpr double kReadSeconds = 1;

  private:
    void inMenu(engine::Runtime& rt);
    void inLevelMenu(engine::Runtime& rt);
    void inLevel(engine::Runtime& rt);
    void tap(engine::Runtime& rt, engine::GameObject& control);
    // The consent popup is open: answers it once it has been up a moment; true while it is.
    bool answerConsent(engine::Runtime& rt);
    void startLevelDirectly(engine::Runtime& rt, int level);
    void finishLevel(bool won, int level, double seconds, long frames);

    int from_, to_;
    std::FILE* out_;
    int target_;  // the level to play next
    int won_ = 0;
    bool done_ = false;
    long cooldown_ = 0;  // frames to wait before the next tap
    // The ball of the level being played, looked up once per level: it reads as none once its
    // scene is gone.
    engine::Ref<game::PlayerInteraction> player_;
    game::Autopilot pilot_;
    double levelStartTime_ = 0;
    unsigned long long levelStartFrame_ = 0;
    bool levelReported_ = false;
    double popupSeen_ = -1;  // unscaled run time the popup was first seen open; -1: it is not
};

}  // namespace app
