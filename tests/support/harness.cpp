#include "tests/support/harness.hpp"

#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/headless/script.hpp"

namespace testing_support {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

std::filesystem::path GameHarness::assetsDir() {
    return MAZE_SOURCE_ASSETS;
}

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {
    engine::Log::setSink({});
    engine::Log::clear();
    if (options_.persistent) dataFolder_.emplace();
    device_.setLocale(options_.locale);
    device_.setScreenSize(options_.screenWidth, options_.screenHeight);
    create();
}

void GameHarness::create() {
    runtime_ = std::make_unique<engine::Runtime>(
        engine::RuntimeOptions{dataFolder_ ? dataFolder_->path() : std::filesystem::path(),
                               assetsDir(), &device_, &mixer_});
    game::registerScenes(*runtime_);
}

void GameHarness::boot() {
    runtime_->loadSceneNow(game::scenes::First);
}

void GameHarness::bootLevel(int level) {
    boot();
    step();
    setSetting(game::keys::clevel, level);
    runtime_->loadScene(game::scenes::Game);
    step();
}

void GameHarness::relaunch() {
    runtime_.reset();
    mixer_ = {};
    create();
    boot();
}

void GameHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) runtime_->frame(kFrame);
}

void GameHarness::seconds(double s) {
    step(int(s * 60 + 0.5));
}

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
