#include "game/maze/player_interaction.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/house/in_nuestra_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/resource_store.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/language.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/audio_fade_out.hpp"

namespace game {

using engine::Vec3;

std::string levelTemplatePath(int level) {
    return "Prefabs/Niveles/laberinto" + std::to_string(level);
}

void PlayerInteraction::start() {
    auto& rt = runtime();
    engine::GameObject& ball = gameObject();

    level = rt.settings().getInt(keys::clevel, 1);
    // "Watch best run" plays the kept run of its level.
    std::optional<int> replayLevel = records ? records->takeReplayRequest() : std::nullopt;
    if (replayLevel) level = *replayLevel;

    firstTime = false;
    mapaMostrado = false;
    if (cameraNormal) cameraNormal->setEnabled(true);
    if (cameraMapa) cameraMapa->setEnabled(false);
    if (textoTiempo) textoTiempo->gameObject().setActive(false);

    audios.clear();
    for (engine::AudioSource* a : ball.getComponents<engine::AudioSource>()) audios.push_back(a);
    if (audios.size() < 6) {
        // Without its six sources the level still plays; the missing sounds stay silent.
        engine::Log::error("the ball carries " + std::to_string(audios.size()) +
                           " audio sources; six are needed (music, win, four knocks)");
    }
    auto source = [&](std::size_t k) {
        return k < audios.size() ? audios[k] : engine::Ref<engine::AudioSource>{};
    };
    ingame = source(0);
    win = source(1);
    i = 0;
    golpes = {source(2), source(3), source(4), source(5)};

    speed = 75;
    engine::Log::info("Cargando nivel " + std::to_string(level));

    loadMaze();
    measureMaze();
    run_ = Replay{.level = level, .maze = laberinto_ ? mazeId(*laberinto_.get()) : 0};
    if (replayLevel) playback_ = records->replay(level, run_.maze);
    // The follow camera starts where it follows from, behind the ball at its spawn, instead of
    // sweeping in from wherever the scene put it: the level's first frame shows the way ahead.
    if (engine::GameObject* camera = cam.get()) camera->setPosition(followPosition());

    nivelganado = false;
    width = height = 0;
    rb = ball.getComponent<engine::Rigidbody>();
    // The ball starts still at its spawn, however many steps the physics ran before this start.
    if (rb) rb->setVelocity({0, 0, 0});

    modoJuego = rt.settings().getInt(keys::modoJuego, 1);
    showMode();
}

// When the template does not load, laberinto_ and the goal fields keep their values and the ball
// stays where the scene put it.
void PlayerInteraction::loadMaze() {
    auto& rt = runtime();
    auto maze = rt.resources().loadTemplate(levelTemplatePath(level));
    if (!maze) {
        engine::Log::warning("No se ha instanciado el prefab del laberinto.");
        return;
    }
    engine::GameObject* instance = rt.resources().instantiate(rt.world(), *maze);
    laberinto_ = instance;
    // The tag is looked up in the whole world, so the maze must be instantiated first for its star
    // to be found.
    engine::GameObject* star = rt.world().findWithTag("star");
    if (star) {
        posFin = star->position();
        posFinCam = star->child(0);
        if (!star->child(0)) engine::Log::error("the goal has no viewpoint child");
    } else {
        engine::Log::error("the level has no goal tagged \"star\"");
    }
    if (engine::GameObject* spawn = instance->findChild("Spawn"))
        gameObject().setPosition(spawn->position());
    else
        engine::Log::error("the level has no \"Spawn\" point");
}

void PlayerInteraction::showMode() {
    bool joystick = modoJuego != 0;
    if (btnJoystick) btnJoystick->picture = joystick ? joystickON : joystickOFF;
    if (btnPhone) btnPhone->picture = joystick ? phoneOFF : phoneON;
    if (js) js->gameObject().setActive(joystick);
}

void PlayerInteraction::update() {
    auto& rt = runtime();
    if (rt.input().backKeyDown()) rt.loadScene(scenes::Levels);

    rt.device().setSleepTimeout(engine::Device::kNeverSleep);
    if (txtTiempo) txtTiempo->text = formatLevelTime(clockMs());
    leanView();

    if (!nivelganado) return;
    if (width <= 299) {
        width += 3;
        height += 3;
        if (imagenGanado) imagenGanado->size = {float(width), float(height)};
    } else if ((level != kLastLevel || replaying()) && !nextLevelStarted_) {
        nextLevelStarted_ = true;
        startRoutine(nextLevel(), "nextLevel");
    }
}

engine::Routine PlayerInteraction::nextLevel() {
    co_await engine::waitSeconds(2);
    auto& rt = runtime();
    // A best run watched goes back to the level menu, where it was asked for.
    if (replaying()) {
        rt.loadScene(scenes::Levels);
        co_return;
    }
    rt.settings().setInt(keys::clevel, level + 1);
    // Saved at once, like the win itself: a phone may end the game without a word.
    rt.settings().flush();
    rt.loadScene(scenes::Game);
}

void PlayerInteraction::fixedUpdate() {
    const bool pushing = !nivelganado && !mapaMostrado;
    const Vec3 force = pushing ? pushForce() : Vec3{};
    if (!reachedGoal_) {
        run_.pushes.push_back({force.x, force.z});
        if (!covered()) ++clockSteps_;
    }
    if (pushing && rb) rb->addForce(force);
    moveCameras();
}

int PlayerInteraction::clockMs() const {
    return int(std::lround(clockSteps_ * runtime().time().fixedDeltaTime * 1000));
}

bool PlayerInteraction::covered() const {
    if (runtime().adCovers()) return true;
    ads::InNuestraController* house = ads::InNuestraController::esta;
    return house && house->coveringPage().has_value();
}

Vec3 PlayerInteraction::pushForce() const {
    if (playback_) {
        const std::size_t k = run_.pushes.size();
        if (k >= playback_->pushes.size()) return {};
        return {playback_->pushes[k].x, 0, playback_->pushes[k].y};
    }
    Vec3 force;
    if (modoJuego == 1) {
        float h = js ? js->horizontal() : 0, v = js ? js->vertical() : 0;
        force = {h * speed * 0.5f, 0, v * speed * 0.5f};
    } else {
        const Vec3& a = runtime().input().acceleration();
        force = {a.x * speed, 0, a.y * speed};
    }
    return force;
}

void PlayerInteraction::leanView() {
    // In tilt mode the board leans as the phone does (a replay leans with the pushes it plays);
    // the joystick leaves the view level.
    engine::Vec2 tilt;
    if (playback_ && !run_.pushes.empty() && speed > 0)
        tilt = {run_.pushes.back().x / speed, run_.pushes.back().y / speed};
    else if (modoJuego == 0)
        tilt = {runtime().input().acceleration().x, runtime().input().acceleration().y};
    if (playback_ && modoJuego == 1 && js && speed > 0) js->setDeflection({tilt.x * 2, tilt.y * 2});
    constexpr float kDegrees = 57.29578f;
    // A phone at its usual full tilt (30 degrees) leans the view the whole way.
    auto toLean = [](float g) {
        return std::clamp(std::asin(std::clamp(g, -1.0f, 1.0f)) * kDegrees / 30 * kMaxLeanDegrees,
                          -kMaxLeanDegrees, kMaxLeanDegrees);
    };
    engine::Vec2 target = (modoJuego == 0 && !nivelganado && !reachedGoal_)
                              ? engine::Vec2{toLean(tilt.x), toLean(tilt.y)}
                              : engine::Vec2{};
    const float k = 1 - std::exp(-runtime().time().delta() / kLeanSeconds);
    lean_ = {lean_.x + (target.x - lean_.x) * k, lean_.y + (target.y - lean_.y) * k};
    if (engine::Camera* c = cameraNormal.get()) {
        c->leanDegrees = lean_;
        if (engine::GameObject* camera = cam.get())
            c->leanPivotDistance = (gameObject().position() - camera->position()).length();
    }
}

Vec3 PlayerInteraction::followPosition() const {
    Vec3 ball = gameObject().position();
    engine::GameObject* camera = cam.get();
    // Without posCamGame the camera's own height is used, so following leaves its height
    // unchanged.
    float height = posCamGame ? posCamGame->position().y : camera ? camera->position().y : 0;
    return {ball.x, height, ball.z - distanceZ};
}

void PlayerInteraction::moveCameras() {
    engine::GameObject* camera = cam.get();
    if (!camera) return;
    if (nivelganado) {
        camera->lookAt(posFin);
        if (engine::GameObject* view = posFinCam.get())
            camera->setPosition(Vec3::lerp(camera->position(), view->position(), 0.1f));
        return;
    }
    // Each fixed step covers a tenth of the remaining gap: 6 m becomes 5.4, then 4.86.
    camera->setPosition(Vec3::lerp(camera->position(), followPosition(), 0.1f));
    placeMapCamera();
}

void PlayerInteraction::onContactBegan(const engine::Contact& contact) {
    if (!contact.other || !contact.other->compareTag("laberinto")) return;
    if (auto& knock = golpes[std::size_t(i)]) {
        knock->setVolume(0.2f);
        knock->play();
    }
    // Knocks take turns through the four sources, and the turn passes on even when the current one
    // is empty.
    i = (i + 1) % 4;
}

void PlayerInteraction::onTriggerEntered(engine::Collider& other) {
    if (other.gameObject().compareTag("star")) winSequence(other.gameObject());
}

void PlayerInteraction::winSequence(engine::GameObject& goal) {
    if (reachedGoal_) return;
    reachedGoal_ = true;
    run_.timeMs = clockMs();
    if (ingame) startRoutine(AudioFadeOut::FadeOut(ingame.get(), 0.75f), "FadeOut");
    if (win) win->play();
    posFin = goal.position();
    if (rb) rb->setFreezePosition(true);
    startRoutine(shrink({0, 0, 0}, 1.5f), "shrink");
    startRoutine(winRoutine(1), "win");
}

engine::Routine PlayerInteraction::shrink(Vec3 endScale, float duration) {
    const Vec3 startScale = gameObject().localScale();
    float t = 0;
    while (t < duration) {
        float f = std::clamp(t / duration, 0.0f, 1.0f);
        gameObject().setLocalScale(Vec3::lerp(startScale, endScale, f));
        // Scale is blended from a fixed start, but position from wherever the ball is now, so the
        // ball closes in faster than it shrinks. With f at 0, 1/3 and 2/3, the scale goes 1, 2/3,
        // 1/3 while the distance left goes 1, 2/3, 2/9.
        gameObject().setPosition(Vec3::lerp(gameObject().position(), posFin, f));
        co_await engine::nextFrame();
        t += runtime().time().delta();
    }
    // The loop ends before f reaches 1, so the exact final scale is set here.
    gameObject().setLocalScale(endScale);
}

engine::Routine PlayerInteraction::winRoutine(float delay) {
    co_await engine::waitSeconds(delay);
    auto& settings = runtime().settings();
    // Stored only when higher than what is stored, and so as it is stored when saved: another
    // game on the same data folder may have won further meanwhile.
    settings.raiseInt(keys::LevelPassed, level);
    // A phone's system kills a game in the background without warning: a win is saved the
    // moment it counts, not at the next normal exit.
    settings.flush();
    if (records && !replaying()) outcome_ = records->finish(run_);
    nivelganado = true;
    showWinCard();
}

void PlayerInteraction::showWinCard() {
    engine::GameObject* card = winCard.get();
    if (!card) return;
    const Localized localized(runtime().device());
    std::optional<int> best = records ? records->best(level) : std::nullopt;
    const std::string time = formatLevelTime(run_.timeMs);
    if (winCardTime)
        winCardTime->text = replaying() ? localized("Mejor partida ", "Best run ") + time
                                        : localized("Tiempo ", "Time ") + time;
    if (winCardBest)
        winCardBest->text =
            best && !replaying() ? localized("Mejor ", "Best ") + formatLevelTime(*best) : "";
    const bool beaten = outcome_.record && outcome_.bestBefore.has_value();
    if (winCardRecord) winCardRecord->gameObject().setActive(beaten);
    card->setActive(true);
    // The ball is in the goal: the joystick has nothing left to push, and the card takes its place.
    if (js) js->gameObject().setActive(false);
}

void PlayerInteraction::Volver() {
    runtime().loadScene(scenes::Levels);
}

void PlayerInteraction::BotonAcelerometro() {
    modoJuego = 0;
    runtime().settings().setInt(keys::modoJuego, 0);
    showMode();
}

void PlayerInteraction::BotonJoyStick() {
    modoJuego = 1;
    runtime().settings().setInt(keys::modoJuego, 1);
    showMode();
}

}  // namespace game
