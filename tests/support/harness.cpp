/*
 * Owns a simulated platform and an engine runtime on top of it, and turns a test's calls into
 * input, frames and settings on that runtime. The constructor builds both but loads no scene, so a
 * test calls boot() or bootLevel() before it plays. The touch, tilt and back calls hand their
 * event to the runtime's input and leave it to a later step() to run the frame. The platform
 * outlives each runtime, which lets relaunch() replace the one and keep the other.
 */
#include "tests/support/harness.hpp"

#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/headless/fixed_clock.hpp"
#include "platform/headless/script.hpp"

namespace testing_support {

std::filesystem::path GameHarness::assetsDir() {
    return MAZE_SOURCE_ASSETS;
}

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {
    LogCapture::start();
    // Must come before create(), which derives both the runtime's data path and the preferences
    // path from this folder. Without it both paths are empty.
    if (options_.persistent) dataFolder_.emplace();
    platform_ = std::make_unique<headless::HeadlessPlatform>(headless::HeadlessOptions{
        .locale = options_.locale,
        .screenWidth = options_.screenWidth,
        .screenHeight = options_.screenHeight,
        .sdk = options_.sdk,
        .machineId = options_.machineIdReadable ? sdk::LocaleDeviceBridge::AppSpecificId()
                                                : [](std::string_view) {
                                                      return engine::Result<std::string>::failure(
                                                          "no machine id: the file is empty");
                                                  }});
    create();
}

void GameHarness::create() {
    runtime_ = std::make_unique<engine::Runtime>(
        platform_->services(),
        engine::RuntimeOptions{dataFolder_ ? dataFolder_->path() : std::filesystem::path(),
                               assetsDir()});
    // The player's preferences beside the data, never the machine's own.
    game::registerScenes(
        *runtime_,
        {.adServer = options_.adServer,
         .preferencesFile = dataFolder_ ? dataFolder_->path() / "config" / "preferences.txt"
                                        : std::filesystem::path()});
}

void GameHarness::boot() {
    runtime_->loadSceneNow(game::scenes::First);
}

// The level reaches the Game scene through the stored setting, so it is written before that scene
// is loaded.
void GameHarness::bootLevel(int level) {
    boot();
    step();
    setSetting(game::keys::clevel, level);
    runtime_->loadScene(game::scenes::Game);
    step();
}

void GameHarness::relaunch() {
    // The old runtime goes before create() makes the next one, so two runtimes never work on the
    // same platform and data folder at once.
    runtime_.reset();
    // A new process on the same device: nothing is playing any more.
    platform_->mixer() = {};
    create();
    boot();
}

void GameHarness::step(int frames) {
    platform_->clock().frames(*runtime_, frames);
}

void GameHarness::seconds(double s) {
    platform_->clock().seconds(*runtime_, s);
}

// Checks before each step and once more after the last: with maxFrames 2 that is check, step,
// check, step, check. A condition that already holds costs no frame, and maxFrames 0 still checks
// once.
bool GameHarness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

bool GameHarness::stepUntilScene(std::string_view scene, int maxFrames) {
    return stepUntil([&] { return runtime_->activeScene() == scene; }, maxFrames);
}

void GameHarness::touchDown(float x, float y) {
    runtime_->input().pointerDown(0, {x, y});
}
void GameHarness::touchMove(float x, float y) {
    runtime_->input().pointerMove(0, {x, y});
}
void GameHarness::touchUp(float x, float y) {
    runtime_->input().pointerUp(0, {x, y});
}

void GameHarness::tap(float x, float y) {
    touchDown(x, y);
    step();
    touchUp(x, y);
    step();
}

// Taps the centre of the object's rectangle on the screen. A missing object, or one without an
// OverlayRect, is passed over silently and no frame runs, so a test has to check the effect.
void GameHarness::tapObject(std::string_view name) {
    engine::GameObject* o = find(name);
    auto* rect = o ? o->getComponent<engine::OverlayRect>() : nullptr;
    if (!rect) return;
    engine::Vec2 c = rect->screenCenter();
    tap(c.x, c.y);
}

void GameHarness::tilt(float x, float y, float z) {
    runtime_->input().setAcceleration({x, y, z});
}

void GameHarness::joystick(float h, float v) {
    if (auto* js = world().findComponent<engine::Joystick>()) js->setDeflection({h, v});
}

void GameHarness::back() {
    runtime_->input().pressBack();
}

bool GameHarness::click(std::string_view name) {
    return headless::clickNamed(*runtime_, name);
}

int GameHarness::setting(std::string_view key, int defaultValue) {
    return runtime_->settings().getInt(key, defaultValue);
}

void GameHarness::setSetting(std::string_view key, int value) {
    runtime_->settings().setInt(key, value);
}

engine::GameObject* GameHarness::find(std::string_view name) {
    return world().find(name);
}

}  // namespace testing_support
