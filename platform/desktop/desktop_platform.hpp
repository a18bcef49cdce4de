#pragma once
// The game in a desktop window: SDL2 for the window, input and audio, OpenGL 3.3 core (or GLES
// 3.0) for drawing. app/main.cpp creates the platform, builds an engine::Runtime on its
// services, loads the first scene and calls run():
//
//   auto platform = desktop::DesktopPlatform::create(options);   // null: no display or GL
//   sdk::LocaleDeviceBridge bridge(platform->device());
//   sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real, .simulatedUser = false});
//   engine::Runtime rt(platform->services(bridge, sdks), {dataDir, assetsDir});
//   game::registerScenes(rt, ...);
//   rt.loadSceneNow(first);
//   return platform->run(rt);
//
// The runtime must not outlive the platform (declare it after the platform).
//
// Each frame: GTK's main context runs a few turns (the web views' pages load and paint, their
// events are raised on this thread); SDL events become touches (mouse and touch screens), the tilt
// reading (keys, stick, a gamepad's accelerometer) and the back key (Escape, Backspace, a gamepad's
// back button), except presses, moves and wheel turns on a visible web page, which are the page's;
// F11 toggles full screen; the settings are saved when the window loses focus, is
// minimised or the app goes to the background; the runtime advances by the real time since the last
// frame (at most kMaxFrameSeconds) and draws through its draw hook; the frame is shown.
//
// A still screen rests: when a frame would look exactly as the one on screen (no animation,
// tween, text or page that changed, no 3D scene), it is neither drawn nor shown, and the loop
// waits for an event for up to kRestSeconds before the next frame instead of turning 60 times a
// second. The game's frames go on (timers, ad callbacks, pages loading), only less often.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/wall_clock.hpp"
#include "engine/runtime/platform.hpp"
#include "platform/desktop/desktop_device.hpp"
#include "platform/desktop/gamepads.hpp"
#include "platform/desktop/pointer_mapper.hpp"
#include "platform/desktop/tilt_sensor.hpp"
#include "platform/desktop/web/gtk_web_views.hpp"
#include "platform/gl/bitmap.hpp"
#include "platform/gl/frame_stats.hpp"
#include "platform/gl/overlay_viewport.hpp"
#include "platform/gl/renderer.hpp"
#include "platform/sdk/simulated_sdks.hpp"

struct SDL_Window;
union SDL_Event;

namespace engine {
class Runtime;
class World;
}  // namespace engine

namespace desktop {

class OpeningMixer;

struct DesktopOptions {
    int width = 540;  // window size in window coordinates: portrait, like a phone
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;  // no window on screen (benchmarks draw offscreen)
    std::string title = "Laberinto 3D";
    std::filesystem::path assetsDir;   // pictures/, fonts/, sounds/ and the app icon
    std::string locale;                // e.g. "es_ES"; empty: the system's
    int frames = 0;                    // > 0: stop after this many frames
    std::filesystem::path screenshot;  // with frames: the last frame is written here as PNG
    double fixedStep = 0;  // > 0: every frame advances exactly this (repeatable screenshots)
    bool vsync = true;
    bool rest = true;      // a still screen is not drawn again (see above)
    bool audio = true;     // false: a silent mixer, the audio device is left alone
    bool openUrls = true;  // false: addresses the game opens are only logged
    // Antialiasing: this many samples a pixel where the GPU is real; on a software rasteriser
    // the maze's outlines are smoothed instead (see gl::Renderer). 0: none.
    int multisample = 4;
    bool multisampleInSoftware = false;  // multisampling on a software rasteriser too
    // Set (by a signal handler) to end the loop as closing the window does.
    const volatile std::sig_atomic_t* stopRequested = nullptr;
    // Called before every frame of run() (a player stand-in: the autopilot); false ends the loop
    // as closing the window does.
    std::function<bool(engine::Runtime&)> beforeFrame;
};

class DesktopPlatform {
  public:
    static constexpr double kMaxFrameSeconds = 0.1;
    static constexpr double kPacedFrameSeconds = 1.0 / 60;  // the frame time when vsync fails
    // How long a full-screen request may take to be answered before the window stays as it was.
    static constexpr Uint64 kFullscreenWaitMs = 500;
    // The longest a resting window waits for an event before its next frame.
    static constexpr double kRestSeconds = 0.08;
    static constexpr int kRestSliceMs = 8;  // how often a resting window with pages turns GTK

    // The window, its GL context and the audio; null after one log line when there is no
    // display (SDL's offscreen and dummy drivers count as none unless SDL_VIDEODRIVER names
    // them) or no usable GL: run headless then. A missing audio device only means silence.
    static std::unique_ptr<DesktopPlatform> create(const DesktopOptions& options);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    DesktopDevice& device() { return device_; }
    GtkWebViews& webViews() { return webViews_; }
    engine::AudioMixer& mixer() { return *mixer_; }
    // The window's device, clipboard, URL opener and mixer, with the device bridge and the
    // simulated SDKs the build chose (which must outlive the runtime too). The window draws what
    // the SDKs have on screen and hands the player's close button to them.
    engine::Platform services(engine::DeviceBridge& bridge, sdk::SimulatedSdks& sdks);

    // The frame loop until the window closes, a stop is requested (or `frames` frames, then the
    // screenshot).
    // Returns the process exit code: 0, or 1 when the screenshot could not be written.
    int run(engine::Runtime& runtime);

    // One turn of the loop by hand: events, `seconds` of game time, draw, show. With `capture`,
    // the drawn frame is read back first. False once the window has been closed.
    bool step(engine::Runtime& runtime, double seconds, gl::Bitmap* capture = nullptr);
    // Takes the draw hook and scene-load notification off the runtime (run() does it itself).
    void detach(engine::Runtime& runtime);

    // For benchmarks: one frame of `world` drawn into an offscreen width x height target, the
    // overlay laid out for the device's screen size; waits for the GPU to finish.
    const gl::FrameStats& renderOffscreen(const engine::World& world, int width, int height,
                                          double time = 0);
    // Only clears such a target, and waits (the cost of a frame that draws nothing).
    void clearOffscreen(int width, int height);

    const gl::FrameStats& lastFrameStats() const { return renderer_->lastStats(); }
    // Whether the last step drew and showed its frame (false: the screen was still), and how
    // many frames have been drawn so far.
    bool lastFrameDrawn() const { return drawn_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // For benchmarks: the loop as run() turns it, for `seconds` of real time; with `rest` and
    // `vsync` as the options would set them.
    void runFor(engine::Runtime& runtime, double seconds);
    void setRest(bool on) { options_.rest = on; }
    void setVsync(bool on);
    // The GL driver's name for itself (GL_RENDERER).
    const std::string& rendererName() const { return rendererName_; }
    // How the window's frames are antialiased, and the samples a pixel is drawn with.
    const gl::AntialiasingChoice& antialiasing() const { return renderer_->antialiasing(); }
    const gl::OverlayViewport& viewport() const { return viewport_; }
    SDL_Window* window() const { return window_; }
    bool fullscreen() const;
    void setFullscreen(bool on);

  private:
    DesktopPlatform(const DesktopOptions& options);
    bool open();
    void attach(engine::Runtime& runtime);
    void pollEvents(engine::Runtime& runtime);
    // A pointer event for a web page; true when a page took it.
    bool toWebPage(const SDL_Event& event);
    void saveProgress(engine::Runtime& runtime);
    void updateSizes();  // the window's size becomes the screen's and the layout's
    // The window's size as the display has it (on X11 the server's, not SDL's request).
    engine::Vec2 realWindowSize() const;
    void draw(engine::Runtime& runtime, double blend);
    // Waits on a still screen until something may have changed (see above).
    void rest();

    DesktopOptions options_;
    DesktopDevice device_;
    std::unique_ptr<engine::AudioMixer> mixer_;
    OpeningMixer* openingMixer_ = nullptr;  // mixer_, until its device is open
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<gl::Renderer> renderer_;
    PointerMapper pointers_;
    Gamepads gamepads_;
    TiltSensor tilt_;
    gl::OverlayViewport viewport_;
    engine::Runtime* attached_ = nullptr;
    sdk::SimulatedSdks* sdks_ = nullptr;
    GtkWebViews webViews_{device_};
    engine::SystemWallClock wallClock_;
    bool pagePressed_ = false;  // the mouse or finger went down on a web page
    int sceneLoadedId_ = 0;
    std::set<int> heldKeys_;  // scancodes of the tilt keys held down
    bool closed_ = false;
    bool minimized_ = false;
    bool paceFrames_ = false;  // vsync was asked for but the driver has none
    bool drawn_ = false;       // this frame was drawn
    bool redraw_ = true;       // the next frame is drawn even if it is still (shown anew)
    std::uint64_t framesDrawn_ = 0;
    std::string rendererName_;
};

}  // namespace desktop
