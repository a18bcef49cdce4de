/*
 * Plays a range of levels unattended, deciding anew before each frame. beforeFrame picks the
 * handler for the active scene: the menus are tapped through to the level `target_`, and inside a
 * level `pilot_` plans once and then steers. finishLevel prints each outcome, moves `target_` on
 * and sets `done_` past the end of the range, after which beforeFrame does nothing.
 */
#include "app/autoplay.hpp"

#include "app/tap.hpp"
#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "game/maze/player_interaction.hpp"

namespace app {

AutoplayDriver::AutoplayDriver(int from, int to, std::FILE* out)
    : from_(from), to_(to), out_(out), target_(from) {}

void AutoplayDriver::beforeFrame(engine::Runtime& rt, bool covered) {
    if (done_) return;
    // Under an ad or the popup nothing is tapped or steered.
    if (covered || answerConsent(rt)) return;
    // Holds back only the menus, so a tap can take effect before the next; inside a level steering
    // goes on every frame. Covered frames do not count it down.
    if (cooldown_ > 0) {
        --cooldown_;
        if (rt.activeScene() != game::scenes::Game) return;
    }
    const std::string& scene = rt.activeScene();
    if (scene == game::scenes::Splash)
        inMenu(rt);
    else if (scene == game::scenes::Levels)
        inLevelMenu(rt);
    else if (scene == game::scenes::Game)
        inLevel(rt);
}

void AutoplayDriver::tap(engine::Runtime& rt, engine::GameObject& control) {
    if (tapControl(rt, control)) cooldown_ = 20;
}

bool AutoplayDriver::answerConsent(engine::Runtime& rt) {
    privacy::InGDPRPopup* popup = privacy::InGDPRPopup::esta;
    engine::GameObject* panel =
        popup && popup->gameObject().childCount() > 0 ? popup->gameObject().child(0) : nullptr;
    if (!panel || !panel->activeInHierarchy()) {
        // Forgets the last popup, so a later one is again left up for the full kReadSeconds.
        popupSeen_ = -1;
        return false;
    }
    const double now = rt.time().unscaledTime;
    if (popupSeen_ < 0) popupSeen_ = now;
    // Calls tapControl rather than tap(), so no cooldown is set and the tap is repeated each frame
    // until the panel is no longer active.
    if (now - popupSeen_ >= kReadSeconds)
        if (engine::GameObject* reject = popup->rechazar.get()) tapControl(rt, *reject);
    return true;
}

void AutoplayDriver::inMenu(engine::Runtime& rt) {
    engine::GameObject* play = rt.world().find("btnPlay");
    auto* button = play ? play->getComponent<engine::Button>() : nullptr;
    if (button && button->interactable) tap(rt, *play);
}

void AutoplayDriver::startLevelDirectly(engine::Runtime& rt, int level) {
    rt.settings().setInt(game::keys::clevel, level);
    rt.loadScene(game::scenes::Game);
    cooldown_ = 5;
}

void AutoplayDriver::inLevelMenu(engine::Runtime& rt) {
    engine::GameObject* canvas = rt.world().find("CanvasNiveles");
    auto* menu = canvas ? canvas->getComponent<game::LevelMenu>() : nullptr;
    if (!menu || !menu->canmove) return;  // wait for the menu to settle
    engine::GameObject* button = rt.world().find("level" + std::to_string(target_));
    if (!button) {
        startLevelDirectly(rt, target_);  // locked: go straight to it
        return;
    }
    auto* rect = button->getComponent<engine::OverlayRect>();
    // A button without a rect counts as off to the left. With a screen 1080 wide, a centre at 1500
    // taps the right arrow and one at -200 the left; this is looked at again after the cooldown,
    // until the centre is on screen.
    float x = rect ? rect->screenCenter().x : -1;
    float width = float(rt.device().screenWidth());
    if (x >= 0 && x <= width) {
        tap(rt, *button);
        return;
    }
    if (engine::GameObject* arrow = rt.world().find(x < 0 ? "btnLeft" : "btnRight"))
        tap(rt, *arrow);
}

void AutoplayDriver::finishLevel(bool won, int level, double seconds, long frames) {
    if (won) {
        ++won_;
        std::fprintf(out_, "level %d won in %.1f s (%ld frames)\n", level, seconds, frames);
    } else {
        std::fprintf(out_, "level %d not won in %.0f s\n", level, seconds);
    }
    std::fflush(out_);
    // Won or not, the range moves on: for levels 3 to 5, finishing 5 makes the target 6, which
    // ends the run with a total out of 3.
    target_ = level + 1;
    if (target_ > to_) {
        done_ = true;
        std::fprintf(out_, "won %d of %d levels\n", won_, to_ - from_ + 1);
        std::fflush(out_);
    }
}

// An empty `player_` is taken as a new level scene: the clock, the report flag and the plan start
// afresh there.
void AutoplayDriver::inLevel(engine::Runtime& rt) {
    game::PlayerInteraction* player = player_.get();
    if (!player) {
        player = rt.world().findComponent<game::PlayerInteraction>();
        if (!player) return;
        // A new level scene: it starts this frame, so plan from the next one.
        player_ = player;
        levelStartTime_ = rt.time().time;
        levelStartFrame_ = rt.time().frameCount;
        levelReported_ = false;
        pilot_ = {};
        return;
    }
    // The flag matters after a win: finishing level 4 makes the target 5 while the player is still
    // in 4, and without it the next frame would load 5 here instead of leaving that to the game.
    if (player->level != target_ && !levelReported_) {
        // The game went somewhere else (a level outside the range): play what we asked for.
        startLevelDirectly(rt, target_);
        return;
    }
    if (!pilot_.planned() && !levelReported_ && !pilot_.plan(*player)) {
        levelReported_ = true;
        finishLevel(false, player->level, rt.time().time - levelStartTime_, 0);
        if (!done_) startLevelDirectly(rt, target_);
        return;
    }
    pilot_.steer(*player);
    double seconds = rt.time().time - levelStartTime_;
    if (levelReported_) return;
    if (player->nivelganado) {
        levelReported_ = true;
        finishLevel(true, player->level, seconds, long(rt.time().frameCount - levelStartFrame_));
        // The game moves on to the next level by itself; a range that ends here stops now.
    } else if (seconds > kLevelTimeLimit) {
        levelReported_ = true;
        finishLevel(false, player->level, seconds, 0);
        // finishLevel has already moved the target on, so this starts the level after the one that
        // timed out.
        if (!done_) startLevelDirectly(rt, target_);
    }
}

}  // namespace app
