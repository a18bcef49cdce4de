#pragma once
// The game in a browser page: a WebGL2 canvas drawn by the shared renderer (platform/gl), the
// browser's touch, mouse, keyboard, gamepads and motion sensor as the game's input, Web Audio,
// iframes for web pages and IndexedDB for the data folder. app/web_main.cpp puts it together:
//
//   auto platform = web::WebPlatform::create(options);   // null: no WebGL2 here
//   sdk::LocaleDeviceBridge bridge(platform->device(), web::PageStorage::deviceId);
//   sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real, .simulatedUser = false});
//   engine::Runtime rt(platform->services(bridge, sdks), {dataDir, assetsDir});
//   ... then, once an animation frame: platform->frame(rt, seconds);
//
// The canvas fills the page; its size in CSS pixels is the game's screen and its pixels the
// device pixel ratio times that, so a phone's screen is drawn sharp. Turning the phone, resizing
// the window or going full screen lays the game out anew in the next frame. The first touch
// (or click, or key) is the page's first user gesture: it opens the sound, asks for the motion
// sensor where the browser wants that asked (iOS) and, for a touch, takes the page full screen.
//
// Input: touches and the mouse are the game's touches (on the canvas only: a page over it takes
// its own); arrow keys / WASD and a gamepad's left stick tilt as in the window, and the phone's
// own motion sensor tilts when no key or stick is pushing; Escape, Backspace and a gamepad's back
// button are the back key. A hidden page (another tab, the phone's home screen) cancels its touches
// and saves the progress, as a phone app sent to the background does.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/wall_clock.hpp"
#include "engine/runtime/platform.hpp"
#include "platform/desktop/tilt_sensor.hpp"
#include "platform/gl/overlay_viewport.hpp"
#include "platform/gl/renderer.hpp"
#include "platform/sdk/simulated_sdks.hpp"
#include "platform/web/iframe_web_views.hpp"
#include "platform/web/openal_mixer.hpp"
#include "platform/web/page_storage.hpp"
#include "platform/web/web_device.hpp"

namespace engine {
class Runtime;
}
struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenGamepadEvent;

namespace web {

struct WebOptions {
    std::string canvas = "#game";     // the canvas's CSS selector
    std::filesystem::path assetsDir;  // pictures/, fonts/, sounds/
    std::string locale;               // "de_DE"; empty: the browser's language
    // Antialiasing: this many samples a pixel where the GPU is real; none on a software
    // rasteriser (a WebGL2 context has no smoothed lines). 0: none.
    int multisample = 4;
    // The wall clock reads game time from a fixed start, as headless (a run on fixed steps);
    // otherwise the system's.
    bool gameClock = false;
};

class WebPlatform {
  public:
    // The canvas's WebGL2 context and the renderer on it; null after one log line when the
    // browser has no WebGL2 (the page says so to the player).
    static std::unique_ptr<WebPlatform> create(const WebOptions& options);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    WebDevice& device() { return device_; }
    IframeWebViews& webViews() { return webViews_; }
    OpenAlMixer& mixer() { return mixer_; }
    PageStorage& storage() { return storage_; }
    // The page's device, clipboard, URL opener, mixer and web views, with the device bridge and
    // the simulated SDKs (which must outlive the runtime too).
    engine::Platform services(engine::DeviceBridge& bridge, sdk::SimulatedSdks& sdks);

    // One animation frame: the canvas's size, the tilt reading, `seconds` of game time and its
    // drawing; the data folder is written back if the frame changed it.
    void frame(engine::Runtime& runtime, double seconds);

    const gl::AntialiasingChoice& antialiasing() const { return renderer_->antialiasing(); }
    const std::string& rendererName() const { return rendererName_; }
    const gl::OverlayViewport& viewport() const { return viewport_; }

    // From the page's script: the motion sensor reads (x, y, z), m/s² on the device's axes.
    void motion(double x, double y, double z);

  private:
    explicit WebPlatform(const WebOptions& options);
    bool open();
    void attach(engine::Runtime& runtime);
    void updateSizes();
    void listen();
    void firstGesture(bool touch);
    void pageHidden();

    // The browser's events, with this platform as their user data.
    static int onTouch(int type, const ::EmscriptenTouchEvent* e, void* self);
    static int onMouse(int type, const ::EmscriptenMouseEvent* e, void* self);
    static int onKey(int type, const ::EmscriptenKeyboardEvent* e, void* self);
    static int onVisibility(int type, const ::EmscriptenVisibilityChangeEvent* e, void* self);
    static int onGamepad(int type, const ::EmscriptenGamepadEvent* e, void* self);

    // A browser touch's identifier as the game's finger id (the smallest free one).
    int fingerFor(long identifier, bool begin);

    WebOptions options_;
    WebDevice device_;
    OpenAlMixer mixer_;
    IframeWebViews webViews_;
    PageStorage storage_;
    engine::SystemWallClock systemClock_;
    engine::GameWallClock gameClock_;
    int context_ = 0;
    std::unique_ptr<gl::Renderer> renderer_;
    std::string rendererName_;
    gl::OverlayViewport viewport_;
    engine::Runtime* attached_ = nullptr;
    int sceneLoadedId_ = 0;

    std::map<long, int> fingers_;  // browser touch identifier -> finger id
    bool mouseDown_ = false;
    std::set<std::string> heldKeys_;
    desktop::TiltSensor tilt_;
    engine::Vec3 motion_{0, 0, -1};
    bool motionSeen_ = false;  // the phone's motion sensor has reported
    bool gestured_ = false;
    bool backPressed_ = false;
    bool gamepadSeen_ = false;
};

// The reading of a phone's motion sensor (accelerationIncludingGravity, m/s², the browser's
// device axes) as the game's accelerometer in g: (0, 0, -1) lying flat, +x tilted to the right,
// +y tilted forward, for a screen turned `screenAngle` degrees (screen.orientation.angle).
// `inverted`: the sensor reports the opposite signs (iOS's Safari does).
engine::Vec3 readingForMotion(const engine::Vec3& metresPerSecond2, int screenAngle, bool inverted);

}  // namespace web
