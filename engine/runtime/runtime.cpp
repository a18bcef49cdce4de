/*
 * Builds the engine services of one run, advances them frame by frame and swaps scenes. frame()
 * adds a real-time interval to the clock, and the fixed steps, the tweens and the draw blend work
 * from that clock. loadScene only records a request, which frame() serves as its last act;
 * loadSceneNow goes straight to replaceScene, the path both share. An exception from a scene
 * builder or a scene-loaded handler is logged and the run goes on.
 */
#include "engine/runtime/runtime.hpp"

#include <stdexcept>

#include "engine/audio/audio.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/wall_clock.hpp"
#include "engine/input/input.hpp"
#include "engine/net/http_client.hpp"
#include "engine/overlay/event_system.hpp"
#include "engine/overlay/layout.hpp"
#include "engine/physics/physics.hpp"
#include "engine/sdk/ad_cover.hpp"
#include "engine/store/resource_store.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
namespace {

// A function-local static is built on first use, so a ClassReset that is itself a static object in
// another source file can register before this file's globals exist.
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}

// Runs in the constructor's initialiser list, so a missing service throws before any class value
// is reset or service built. Only the first gap is named; adCover may be null and is not checked.
const Platform& checked(const Platform& platform) {
    const char* missing = !platform.device         ? "device"
                          : !platform.mixer        ? "mixer"
                          : !platform.clipboard    ? "clipboard"
                          : !platform.urlOpener    ? "URL opener"
                          : !platform.deviceBridge ? "device bridge"
                          : !platform.admob        ? "AdMob SDK"
                          : !platform.unityAds     ? "Unity Ads SDK"
                          : !platform.analytics    ? "analytics SDK"
                          : !platform.webViews     ? "web view host"
                          : !platform.wallClock    ? "wall clock"
                                                   : nullptr;
    if (missing)
        throw std::invalid_argument(std::string("runtime: the platform has no ") + missing);
    return platform;
}

}  // namespace

ClassReset::ClassReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

void ClassReset::resetAll() {
    for (auto& r : resets()) r();
}

Runtime::Runtime(const Platform& platform, RuntimeOptions options)
    : platform_(checked(platform)), options_(std::move(options)) {
    ClassReset::resetAll();
    // The empty case is kept apart because an empty path joined with "settings.txt" would name a
    // file in the working directory.
    settings_ = std::make_unique<SettingsStore>(
        options_.dataDir.empty() ? std::filesystem::path{} : options_.dataDir / "settings.txt");
    resources_ = std::make_unique<ResourceStore>(options_.assetsDir);
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<PhysicsWorld>();
    world_ = std::make_unique<World>(*this);
    tweens_ = std::make_unique<Tweens>(*world_);
    layouts_ = std::make_unique<Layouts>();
    audioChannels_ = std::make_unique<AudioChannels>();
    events_ = std::make_unique<EventSystem>();
}

Runtime::~Runtime() {
    settings_->flush();
    // Components leave while every service they may call on the way out is still there.
    world_->destroyEverything();
    // Reset after the components, which may still call http() while leaving, and before the
    // members go, since the client works with mainQueue_.
    http_.reset();
}

std::int64_t Runtime::secondsSinceEpoch() const {
    return platform_.wallClock->secondsSinceEpoch(time_);
}

bool Runtime::adCovers() const {
    return platform_.adCover && platform_.adCover->covered();
}

HttpClient& Runtime::http() {
    if (!http_) http_ = std::make_unique<HttpClient>(mainQueue_);
    return *http_;
}

// The pointer leads into scenes_, so a later registerScene may invalidate it.
const Runtime::SceneBuilder* Runtime::findScene(std::string_view name) const {
    for (auto& [n, b] : scenes_)
        if (n == name) return &b;
    return nullptr;
}

void Runtime::registerScene(std::string name, SceneBuilder build) {
    for (auto& [n, b] : scenes_)
        if (n == name) {
            // Registering a name again swaps its builder in place, which keeps names unique.
            b = std::move(build);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(build));
}

bool Runtime::hasScene(std::string_view name) const {
    return findScene(name) != nullptr;
}

void Runtime::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("scene \"" + std::string(name) + "\" is not registered; staying in \"" +
                   activeScene_ + "\"");
        return;
    }
    pendingScene_ = name;
    sceneRequested_ = true;
}

void Runtime::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("scene \"" + std::string(name) + "\" is not registered");
        return;
    }
    // The name is copied because the view may point into an object that clearing the scene
    // destroys. A request pending from loadScene is kept.
    replaceScene(std::string(name));
}

int Runtime::subscribeSceneLoaded(SceneLoadedHandler handler) {
    int id = nextSubscription_++;
    sceneLoaded_.emplace_back(id, std::move(handler));
    return id;
}

void Runtime::unsubscribeSceneLoaded(int id) {
    std::erase_if(sceneLoaded_, [id](auto& s) { return s.first == id; });
}

void Runtime::replaceScene(const std::string& name) {
    world_->clearScene();
    tweens_->clear();
    activeScene_ = name;
    // A copy: the builder may register scenes.
    const SceneBuilder* found = findScene(name);
    // An empty builder throws std::bad_function_call when called, which the catch below logs.
    SceneBuilder build = found ? *found : SceneBuilder{};
    world_->beginBatch();
    try {
        build(*this);
    } catch (...) {
        Log::error("building scene \"" + name + "\" failed: " + describe(std::current_exception()));
    }
    // Outside the try, so the batch is closed after a failed build too; the handlers are then
    // called all the same.
    world_->endBatch();
    // Handlers may subscribe or unsubscribe while being called: call a snapshot.
    auto handlers = sceneLoaded_;
    // A handler unsubscribed during this loop still gets this call; one subscribed now first hears
    // of the next scene.
    for (auto& [id, h] : handlers) {
        try {
            h(name);
        } catch (...) {
            Log::error("scene-loaded handler failed: " + describe(std::current_exception()));
        }
    }
}

void Runtime::frame(double realSeconds) {
    time_.unscaledDeltaTime = realSeconds;
    // A timeScale of 0 stops game time, while unscaledTime and the mixer keep advancing.
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.unscaledTime += realSeconds;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    platform_.mixer->advance(realSeconds);

    // 1. input
    input_->beginFrame();
    events_->process(*input_, *world_);
    // 2. tasks posted from other threads
    mainQueue_.runPending();
    // 3. fixed steps
    fixedAccumulator_ += time_.deltaTime;
    // Read once, so a change made during a fixed update counts from the next frame. It must be
    // above zero, as the loop ends only by subtracting it.
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02, an empty accumulator and a frame of 0.05, two steps run and 0.01 stays
    // for later, giving a blend of 0.5. The tolerance lets a sum that rounding left just under a
    // step count as whole; the remainder can then be slightly negative, hence the clamp at the
    // draw.
    while (fixedAccumulator_ >= step - 1e-9) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        world_->runFixedUpdates();
        physics_->step(float(step));
        time_.inFixedStep = false;
    }
    // 4. starts, updates, tweens
    world_->runStarts();
    world_->runUpdates();
    tweens_->update(time_);
    // 5. routines
    world_->routines().resumeFramePhase();
    // 6. layout and draw
    layouts_->apply();
    if (draw_) draw_(std::clamp(fixedAccumulator_ / step, 0.0, 1.0));
    // 7. end of frame
    world_->routines().resumeEndOfFrame();
    // 8. destruction
    world_->flushDestroyed();
    // 9. scene change
    if (sceneRequested_) {
        // Cleared first, so a loadScene call made while the new scene is built stands as a new
        // request for the next frame.
        sceneRequested_ = false;
        replaceScene(pendingScene_);
    }
}

}  // namespace engine
