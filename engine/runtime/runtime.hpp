#pragma once
// One run of the game: the world of objects, the engine's services, the platform it runs on, the
// registered scenes and the frame loop. Components reach every service through their object's
// runtime (Component::runtime()), never through a process-wide pointer, so several runtimes may
// live in one process without meeting. Creating a runtime resets every class-wide value
// registered with ClassReset, so each run (a test, an autopilot run) starts from the initial
// values.
//
// Frame order: input; main-thread tasks; fixed steps (fixedUpdate, physics, contact and trigger
// callbacks); starts, updates and tweens; routines; layout and draw; end-of-frame routines;
// destruction; scene load.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/runtime/platform.hpp"

namespace engine {

class AdmobSdk;
class AnalyticsSdk;
class AudioChannels;
class AudioMixer;
class Clipboard;
class Device;
class DeviceBridge;
class EventSystem;
class HttpClient;
class Input;
class Layouts;
class PhysicsWorld;
class ResourceStore;
class SettingsStore;
class Tweens;
class UnityAdsSdk;
class UrlOpener;
class WebViewHost;

struct RuntimeOptions {
    std::filesystem::path dataDir;    // settings live here; empty keeps them in memory
    std::filesystem::path assetsDir;  // read-only game data
};

// Registers how to put a class's class-wide values back to their initial state.
class ClassReset {
  public:
    explicit ClassReset(std::function<void()> reset);
    static void resetAll();
};

class Runtime {
  public:
    using SceneBuilder = std::function<void(Runtime&)>;
    using SceneLoadedHandler = std::function<void(const std::string& sceneName)>;

    // Every service of `platform` must be given (std::invalid_argument otherwise); none is owned.
    Runtime(const Platform& platform, RuntimeOptions options);
    // Flushes unsaved settings: a normal exit keeps everything written.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    World& world() { return *world_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    SettingsStore& settings() { return *settings_; }
    ResourceStore& resources() { return *resources_; }
    MainThreadQueue& mainQueue() { return mainQueue_; }
    Tweens& tweens() { return *tweens_; }
    Layouts& layouts() { return *layouts_; }
    // Which sound channels are muted in this run (the player's sound and music switches).
    AudioChannels& audioChannels() { return *audioChannels_; }
    // The run's HTTP client, started on first use; its completions run from mainQueue().
    HttpClient& http();
    bool httpStarted() const { return http_ != nullptr; }
    const RuntimeOptions& options() const { return options_; }

    // The platform's services.
    Device& device() { return *platform_.device; }
    const Device& device() const { return *platform_.device; }
    AudioMixer& mixer() { return *platform_.mixer; }
    Clipboard& clipboard() { return *platform_.clipboard; }
    UrlOpener& urlOpener() { return *platform_.urlOpener; }
    DeviceBridge& deviceBridge() { return *platform_.deviceBridge; }
    AdmobSdk& admob() { return *platform_.admob; }
    UnityAdsSdk& unityAds() { return *platform_.unityAds; }
    AnalyticsSdk& analytics() { return *platform_.analytics; }
    WebViewHost& webViews() { return *platform_.webViews; }
    // The time of day, whole seconds since 1970-01-01 00:00 UTC, as the platform's wall clock
    // reads it for this run (wall_clock.hpp).
    std::int64_t secondsSinceEpoch() const;
    // Whether an ad network's full-screen ad covers the game (false where the platform cannot
    // tell).
    bool adCovers() const;

    // Scenes, registered by name and loaded by name.
    void registerScene(std::string name, SceneBuilder build);
    bool hasScene(std::string_view name) const;
    // Asks for a scene change at the end of this frame (the last request wins). An unknown
    // name is logged and ignored.
    void loadScene(std::string_view name);
    // Replaces the scene at once; used to start a run.
    void loadSceneNow(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }
    int subscribeSceneLoaded(SceneLoadedHandler handler);
    void unsubscribeSceneLoaded(int id);

    // One frame of `realSeconds` of real time.
    void frame(double realSeconds);
    // The draw step: the desktop backend draws here. `blend` is how far between the last two
    // physics steps this frame lies (0..1).
    void setDrawHook(std::function<void(double blend)> draw) { draw_ = std::move(draw); }

  private:
    const SceneBuilder* findScene(std::string_view name) const;
    void replaceScene(const std::string& name);

    Platform platform_;
    RuntimeOptions options_;
    Time time_;
    MainThreadQueue mainQueue_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<ResourceStore> resources_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Layouts> layouts_;
    std::unique_ptr<AudioChannels> audioChannels_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<HttpClient> http_;

    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    bool sceneRequested_ = false;
    std::vector<std::pair<int, SceneLoadedHandler>> sceneLoaded_;
    int nextSubscription_ = 1;
    double fixedAccumulator_ = 0;
    std::function<void(double)> draw_;
};

}  // namespace engine
