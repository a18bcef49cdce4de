/*
 * Runs the game in an SDL window: opens the window with an OpenGL context, hands the engine its
 * services, turns SDL events into input and paces the frames. run loops over step, which polls
 * events, feeds the tilt and direction keys, advances the runtime by a frame and swaps the window
 * if something was drawn. The drawing itself happens in draw, a hook that attach installs in the
 * runtime; drawn_ and redraw_ carry its outcome and requests between the methods. create comes
 * first, since the rest relies on the window, renderer and mixer that open makes.
 */
#include "platform/desktop/desktop_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "platform/desktop/opening_mixer.hpp"
#include "platform/desktop/x11_window_size.hpp"
#include "platform/gl/gl_api.hpp"

namespace desktop {
namespace {

// One kind of GL context that open can ask for; `es` selects the profile, the minor version and
// the set of functions given to loadGl.
struct ContextKind {
    bool es;
    const char* name;
};

void setWindowIcon(SDL_Window* window, const std::filesystem::path& file) {
    std::string error;
    std::optional<gl::Bitmap> icon = gl::readBitmap(file, error);
    if (!icon) {
        engine::Log::warning("desktop: no window icon (" + file.string() + ": " + error + ")");
        return;
    }
    // The surface borrows the icon's pixels instead of copying them, so it has to be freed while
    // `icon` is still in scope. A row is width * 4 bytes, one byte for each of R, G, B and A.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height, 32,
                                           icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

DesktopPlatform::DesktopPlatform(const DesktopOptions& options)
    : options_(options), device_({options.locale, options.openUrls}) {}

// The result holds plain pointers into this object, so the platform must outlive whatever uses
// them. The mixer exists only after open. The SDKs fill in their part last, on top of the
// desktop's own services.
engine::Platform DesktopPlatform::services(engine::DeviceBridge& bridge, sdk::SimulatedSdks& sdks) {
    sdks_ = &sdks;
    engine::Platform platform{.device = &device_,
                              .mixer = mixer_.get(),
                              .clipboard = &device_,
                              .urlOpener = &device_,
                              .deviceBridge = &bridge,
                              .webViews = &webViews_,
                              .wallClock = &wallClock_};
    sdks.fill(platform);
    return platform;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::create(const DesktopOptions& options) {
    // Hints go in before SDL starts: the game decides when the screen may sleep, and a touch
    // must not also arrive as a made-up mouse click.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Log::error(std::string("desktop: no display (") + SDL_GetError() +
                           "); run with --headless");
        return nullptr;
    }
    // Without a display SDL falls back on drivers that show nothing: the game would run unseen,
    // drawing on every core. Unless one of them was asked for by name, that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable that is set but empty counts as not asked for.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && !(asked && *asked) &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        engine::Log::error(std::string("desktop: no display (SDL found only its ") + driver +
                           " driver); run with --headless");
        SDL_Quit();
        return nullptr;
    }
    // From here on the destructor owns the cleanup: if open fails, dropping the pointer frees
    // whatever was already made and shuts SDL down.
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(options));
    if (!platform->open()) return nullptr;
    return platform;
}

bool DesktopPlatform::open() {
    // Gamepads and sensors are optional: a failure here is logged and the game goes on with
    // keyboard and pointer.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
        engine::Log::warning(std::string("desktop: gamepads are not available: ") + SDL_GetError());
    // The audio device opens while the window and its first frame are made.
    auto mixer = std::make_unique<OpeningMixer>(options_.assetsDir / "sounds", options_.audio);
    // mixer_ owns the object; this second pointer keeps its concrete type, which step needs to
    // tell it that the first frame is out.
    openingMixer_ = mixer.get();
    mixer_ = std::move(mixer);

    int w = std::max(options_.width, 64), h = std::max(options_.height, 64);
    // A portrait window taller than the screen would hide its lower part: shrink it, same shape.
    SDL_Rect usable;
    // One factor for both sides keeps the shape: with 760 usable pixels a 540 x 960 window gets
    // 720 / 960 = 0.75 and becomes 405 x 720. The test for more than 100 usable pixels keeps the
    // factor positive, and 64 stays the smallest side.
    if (!options_.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100 &&
        h > usable.h - 40) {
        float k = float(usable.h - 40) / float(h);
        w = std::max(64, int(float(w) * k));
        h = std::max(64, int(float(h) * k));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) |
                   (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);

    // The window's own pixels are never multisampled: the renderer draws into a multisampled
    // target of its own where that pays (a real GPU), and the driver is known only once a
    // context exists. Each attempt makes a new window.
    const ContextKind kinds[] = {{false, "OpenGL 3.3 core"}, {true, "OpenGL ES 3.0"}};
    std::string lastError;
    for (const ContextKind& kind : kinds) {
        // Attributes persist between windows in SDL, so each attempt starts from the defaults and
        // sets its own. They must be set before the window is created, because its pixel format is
        // chosen then.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            kind.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            lastError = SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            std::string missing;
            // SDL has just made the new context current, which the lookup of functions relies on.
            // Leaving the loop here keeps window_ and context_ both set; a failed attempt puts
            // both back to null, and the check after the loop depends on that.
            if (gl::loadGl(kind.es, SDL_GL_GetProcAddress, missing)) break;
            lastError = "the driver lacks " + missing;
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
        } else {
            lastError = SDL_GetError();
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        engine::Log::error("desktop: no usable OpenGL 3.3 or OpenGL ES 3.0 (" + lastError +
                           "); run with --headless");
        return false;
    }
    const char* version = reinterpret_cast<const char*>(gl::gl.getString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(gl::gl.getString(GL_RENDERER));
    rendererName_ = rendererName ? rendererName : "?";
    gl::AntialiasingChoice antialiasing = gl::chooseAntialiasing(
        rendererName_, gl::gl.es, options_.multisample, options_.multisampleInSoftware);
    // A nonzero result is a refusal. Pacing is switched on only when vsync was wanted and refused;
    // with vsync turned off by the options, frames run as fast as they can.
    if (SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0) != 0 && options_.vsync) {
        // Without vsync the swap returns at once and a still menu would take a whole core.
        paceFrames_ = true;
        engine::Log::info("desktop: no vsync here; frames are paced to 60 per second");
    }
    if (!options_.assetsDir.empty())
        setWindowIcon(window_, options_.assetsDir / "pictures" / "app_icon.png");

    // The renderer comes after the context and the loaded functions, because init already talks to
    // GL.
    renderer_ = std::make_unique<gl::Renderer>(options_.assetsDir);
    if (!renderer_->init(antialiasing)) {
        engine::Log::error("desktop: the renderer cannot start on this GL; run with --headless");
        return false;
    }
    // Read back from the renderer after init, so the log tells what it uses and not what it was
    // asked for.
    const gl::AntialiasingChoice& chosen = renderer_->antialiasing();
    engine::Log::info(
        std::string("desktop: ") + (version ? version : "?") + " on " + rendererName_ +
        (chosen.method == gl::Antialiasing::Multisample
             ? ", " + std::to_string(chosen.samples) + "x antialiasing"
         : chosen.method == gl::Antialiasing::Edges ? ", antialiasing by smoothed outlines"
                                                    : ""));
    updateSizes();
    return true;
}

// The order matters: the renderer goes while its context still exists, the context before its
// window, and SDL itself last. The function table is emptied once the context is gone, so no stale
// pointers stay in it. The null checks let this run after an open that failed halfway.
DesktopPlatform::~DesktopPlatform() {
    renderer_.reset();
    mixer_.reset();
    gamepads_.closeAll();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    gl::gl = gl::GlApi{};
    SDL_Quit();
}

bool DesktopPlatform::fullscreen() const {
    // The desktop flag contains SDL's plain full-screen bit as well, so a nonzero result covers
    // both kinds of full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Switches full screen on or off. Switching on blocks until the window really has the desktop's
// size or kFullscreenWaitMs has passed; in the second case the old size is put back. Switching off
// does not wait.
void DesktopPlatform::setFullscreen(bool on) {
    const engine::Vec2 before = realWindowSize();
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_DisplayMode display{};
    if (on && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
        // A window manager makes the window full screen a moment later; without one the request
        // goes unanswered and the window keeps its size, whatever SDL believes.
        const engine::Vec2 wanted{float(display.w), float(display.h)};
        const Uint64 start = SDL_GetTicks64();
        while (realWindowSize() != wanted && SDL_GetTicks64() - start < kFullscreenWaitMs) {
            // Pumping lets SDL take in the window system's answers but leaves the events queued,
            // so pollEvents still gets them.
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        if (realWindowSize() != wanted) {
            // SDL's own flag is taken back too: otherwise fullscreen() would go on saying true and
            // the next F11 would ask to leave a mode that was never entered.
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, int(before.x), int(before.y));
            engine::Log::warning(
                "desktop: full screen cannot be had here (nothing answered the "
                "request); the window stays " +
                std::to_string(int(before.x)) + " x " + std::to_string(int(before.y)));
        }
    }
    updateSizes();
}

engine::Vec2 DesktopPlatform::realWindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // On X11 SDL's own idea of the size follows its requests; the server knows what it is.
    if (std::optional<engine::Vec2> real = x11WindowSize(window_)) return *real;
    return {float(w), float(h)};
}

void DesktopPlatform::updateSizes() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // The size the window really has: the game lays out for what is on screen.
    const engine::Vec2 real = realWindowSize();
    // A mismatch means SDL believes a request that was not carried out. If it says 1920 x 1080 and
    // the window is really 540 x 960, both the window and the drawable become 540 x 960, one pixel
    // to a unit.
    if (real.x != float(ww) || real.y != float(wh)) {
        ww = dw = int(real.x);
        wh = dh = int(real.y);
    }
    // A size of zero is not taken over, so the layout and the device keep the last usable one.
    if (ww > 0 && wh > 0) viewport_.window = {float(ww), float(wh)};
    viewport_.drawable = {float(dw), float(dh)};
    // The game sees the new size at once: canvases that fit the screen are laid out anew at the
    // next update, in the middle of a scene too.
    device_.setScreenSize(int(viewport_.window.x), int(viewport_.window.y));
    viewport_.layout = viewport_.window;
}

// Makes this platform draw for `rt`. Calling it again for the same runtime does nothing, so step
// can do so each frame. Another runtime is detached first. The hook keeps a reference to `rt` and
// a pointer to this object, so detach has to come before either is destroyed.
void DesktopPlatform::attach(engine::Runtime& rt) {
    if (attached_ == &rt) return;
    if (attached_) detach(*attached_);
    updateSizes();
    attached_ = &rt;
    // The renderer's scene data belongs to the objects of the scene before, so it is reset
    // whenever another one is loaded.
    sceneLoadedId_ =
        rt.subscribeSceneLoaded([this](const std::string&) { renderer_->scene().reset(); });
    rt.setDrawHook([this, &rt](double blend) { draw(rt, blend); });
}

void DesktopPlatform::detach(engine::Runtime& rt) {
    // A runtime that is not the attached one is left alone, so a late or repeated detach cannot
    // drop the current hook.
    if (attached_ != &rt) return;
    rt.setDrawHook(nullptr);
    rt.unsubscribeSceneLoaded(sceneLoadedId_);
    attached_ = nullptr;
}

void DesktopPlatform::draw(engine::Runtime& rt, double blend) {
    if (minimized_) return;
    const engine::Time& t = rt.time();
    const gl::SceneGeometry::Clock clock{t.time, t.fixedTime, blend, t.fixedDeltaTime};
    const bool still = renderer_->prepare(rt.world(), clock, viewport_, webViews_.images());
    // prepare reports that nothing changed since the last picture. Returning here leaves drawn_
    // false, which tells step not to swap and run to rest. redraw_ overrides this when the picture
    // on screen is lost or a capture is wanted.
    if (still && options_.rest && !redraw_) return;
    renderer_->drawPrepared(clock, viewport_);
    drawn_ = true;
    redraw_ = false;
    ++framesDrawn_;
}

void DesktopPlatform::setVsync(bool on) {
    options_.vsync = on;
    // The interval is set in any case; pacing follows only if vsync was asked for and refused, as
    // in open.
    paceFrames_ = SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on;
}

void DesktopPlatform::saveProgress(engine::Runtime& rt) {
    // A window that is left may be closed, or its app killed, without another word.
    rt.settings().flush();
}

// Empties SDL's queue into the engine's input and this object's flags. A quit is only noted in
// closed_: the remaining events are still handled, and step stops afterwards.
void DesktopPlatform::pollEvents(engine::Runtime& rt) {
    engine::Input& input = rt.input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        updateSizes();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized_ = true;
                        pointers_.cancelAll(input);
                        saveProgress(rt);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimized_ = false;
                        // Nothing in the scene need have changed while the window was away, so
                        // without this a still scene would not be drawn again.
                        redraw_ = true;
                        updateSizes();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // What was on screen is gone (uncovered, restored): show it again.
                        redraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Keys and buttons released elsewhere never tell this window.
                        pointers_.cancelAll(input);
                        heldKeys_.clear();
                        saveProgress(rt);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                pointers_.cancelAll(input);
                saveProgress(rt);
                break;
            case SDL_KEYUP:
                heldKeys_.erase(e.key.keysym.scancode);
                break;
            case SDL_KEYDOWN:
                // Repeats from a key held down are dropped: it is already in heldKeys_, and a held
                // Escape must count as one press of back, not as many.
                if (e.key.repeat) break;
                heldKeys_.insert(e.key.keysym.scancode);
                switch (e.key.keysym.scancode) {
                    case SDL_SCANCODE_ESCAPE:
                    case SDL_SCANCODE_BACKSPACE:
                    case SDL_SCANCODE_AC_BACK:
                        input.pressBack();
                        break;
                    case SDL_SCANCODE_F11:
                        setFullscreen(!fullscreen());
                        break;
                    default:
                        break;
                }
                break;
            default:
                // Web pages are asked first, then the game's pointers, then the gamepads; the
                // first to take the event ends the search, so a press on a page does not also push
                // a button beneath it.
                if (toWebPage(e)) break;
                if (pointers_.handle(e, input, viewport_)) break;
                if (gamepads_.handle(e) == Gamepads::Event::Back) input.pressBack();
                break;
        }
    }
}

// Offers an event to the web pages and returns true when the game must not see it. pagePressed_
// remembers that a press began on a page, so the drag and the release that follow go there too,
// even outside its edges. Positions are converted to layout units first.
bool DesktopPlatform::toWebPage(const SDL_Event& e) {
    auto at = [&](float x, float y) { return viewport_.toLayout({x, y}); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // Mouse events that SDL makes up from touches are skipped, since the finger cases
            // below handle the touch itself.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
                return false;
            engine::Vec2 p = at(float(e.button.x), float(e.button.y));
            pagePressed_ = webViews_.pointerDown(p.x, p.y);
            return pagePressed_;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            engine::Vec2 p = at(float(e.motion.x), float(e.motion.y));
            // pointerMove has to be called first: pages follow a hovering pointer without a press,
            // but the game loses the motion only during a press that began on a page. Swapping the
            // operands would end the hovering.
            return webViews_.pointerMove(p.x, p.y) && pagePressed_;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !pagePressed_) return false;
            engine::Vec2 p = at(float(e.button.x), float(e.button.y));
            pagePressed_ = false;
            return webViews_.pointerUp(p.x, p.y);
        }
        case SDL_MOUSEWHEEL: {
            // The pointer's current position decides which page scrolls. SDL counts a turn away
            // from the user as positive, so y is negated: one notch up arrives as -1.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            engine::Vec2 p = at(float(x), float(y));
            return webViews_.scroll(p.x, p.y, float(e.wheel.x), float(-e.wheel.y));
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: x = 0.5 in a window 540 wide
            // is 270, which is then converted to layout units.
            engine::Vec2 p = at(e.tfinger.x * viewport_.window.x, e.tfinger.y * viewport_.window.y);
            // The single = is meant: the answer is stored for the motions and the release to come,
            // and returned.
            if (e.type == SDL_FINGERDOWN) return pagePressed_ = webViews_.pointerDown(p.x, p.y);
            if (!pagePressed_) return false;
            if (e.type == SDL_FINGERMOTION) return webViews_.pointerMove(p.x, p.y);
            pagePressed_ = false;
            return webViews_.pointerUp(p.x, p.y);
        }
        default:
            return false;
    }
}

// Runs one frame of `seconds` and returns false, without advancing the game, once the window is
// closed or a stop was requested. With `capture` the frame's pixels are copied there, unless the
// window is minimised.
bool DesktopPlatform::step(engine::Runtime& rt, double seconds, gl::Bitmap* capture) {
    attach(rt);
    pollEvents(rt);
    // After the events: the pages are sized for the window as the game lays it out this frame.
    webViews_.pump(device_.screenWidth(), device_.screenHeight());
    if (options_.stopRequested && *options_.stopRequested) closed_ = true;
    if (closed_) return false;

    // Each direction has two keys, an arrow and a letter, and the pad's direction is joined to
    // them below; any one of them is enough.
    auto held = [&](SDL_Scancode a, SDL_Scancode b) {
        return heldKeys_.count(a) > 0 || heldKeys_.count(b) > 0;
    };
    Gamepads::Pad pad = gamepads_.dpad();
    TiltSensor::Controls controls;
    controls.left = held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A) || pad.left;
    controls.right = held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) || pad.right;
    controls.up = held(SDL_SCANCODE_UP, SDL_SCANCODE_W) || pad.up;
    controls.down = held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S) || pad.down;
    controls.stick = gamepads_.stick();
    controls.controllerAccel = gamepads_.accelerometer();
    // The tilt gets the frame's length because it is worked out over time from the controls. The
    // same controls also go in as plain directions.
    rt.input().setAcceleration(tilt_.update(controls, seconds));
    rt.input().setDirectionKeys(TiltSensor::direction(controls));

    // draw only ever sets this flag, so it is cleared before each frame. A capture forces the
    // drawing, or a still frame would leave nothing new to read.
    drawn_ = false;
    if (capture) redraw_ = true;
    rt.frame(seconds);
    // Read before the swap, because the back buffer's content is undefined after it.
    if (capture && !minimized_)
        *capture = renderer_->readPixels(int(viewport_.drawable.x), int(viewport_.drawable.y));
    // A still frame leaves the one on screen there.
    if (drawn_) SDL_GL_SwapWindow(window_);
    // The first frame is on screen: from the next one on the game plays sound.
    if (!openingMixer_->isReady()) openingMixer_->ready();
    // A minimised window shows nothing and may not throttle the swap: do not spin.
    if (minimized_) SDL_Delay(16);
    return true;
}

void DesktopPlatform::rest() {
    // A still screen: the next frame when something happens, or a little later. Web pages load
    // and paint through GTK's main context, which SDL's wait does not hear: while there are
    // pages, it turns every few milliseconds and a page that painted ends the rest.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 end = SDL_GetPerformanceCounter() + Uint64(kRestSeconds * double(frequency));
    if (webViews_.liveViews() == 0) {
        // With a null event SDL only waits and leaves what arrived in the queue, where the next
        // step finds it.
        SDL_WaitEventTimeout(nullptr, int(kRestSeconds * 1000));
        return;
    }
    // Condenses the pages into one number that moves when a page paints: id 2 at version 4 gives 4
    // * 31 + 2 = 126, at version 5 it gives 157.
    auto painted = [this] {
        std::uint64_t sum = 0;
        for (const gl::PageImage& p : webViews_.images())
            sum += p.version * 31 + std::uint64_t(p.id);
        return sum;
    };
    const std::uint64_t before = painted();
    while (SDL_GetPerformanceCounter() < end) {
        if (SDL_WaitEventTimeout(nullptr, kRestSliceMs)) return;
        webViews_.pump(device_.screenWidth(), device_.screenHeight());
        if (painted() != before) return;
    }
}

// Borrows run for a span of real time by swapping in a beforeFrame that ends at the deadline. The
// caller's own beforeFrame is still asked and may stop it sooner. With the frame limit at 0 no
// frame counts as the last, so no screenshot is written either.
void DesktopPlatform::runFor(engine::Runtime& rt, double seconds) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 end = SDL_GetPerformanceCounter() + Uint64(seconds * double(frequency));
    auto saved = options_.beforeFrame;
    const int savedFrames = options_.frames;
    options_.frames = 0;
    options_.beforeFrame = [&](engine::Runtime& r) {
        return SDL_GetPerformanceCounter() < end && (!saved || saved(r));
    };
    run(rt);
    // The temporary callback refers to locals of this call, so it must not stay in the options
    // after the return.
    options_.beforeFrame = saved;
    options_.frames = savedFrames;
}

// Loops until beforeFrame declines, the window closes or the frame limit is reached. Returns 1
// when the wanted screenshot could not be written, otherwise 0.
int DesktopPlatform::run(engine::Runtime& rt) {
    attach(rt);
    int exitCode = 0;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    // The first frame has no measured time yet, so it counts as a sixtieth of a second unless a
    // fixed step is set.
    double seconds = options_.fixedStep > 0 ? options_.fixedStep : 1.0 / 60.0;
    for (int frame = 1;; ++frame) {
        if (options_.beforeFrame && !options_.beforeFrame(rt)) break;
        // Frames count from 1: a limit of 3 ends the loop after the third, and a limit of 0 never
        // does.
        bool lastFrame = options_.frames > 0 && frame >= options_.frames;
        gl::Bitmap shot;
        bool wantShot = lastFrame && !options_.screenshot.empty();
        if (!step(rt, seconds, wantShot ? &shot : nullptr)) break;
        // A frame that drew nothing waits for an event instead of the swap. A minimised window is
        // left out here, as step has already slept for it.
        if (!drawn_ && !minimized_ && options_.rest) {
            rest();
        } else if (paceFrames_) {
            // `last` was taken at the end of the previous round, so this covers the whole frame so
            // far, and only the remainder is slept.
            double busy = double(SDL_GetPerformanceCounter() - last) / double(frequency);
            if (busy < kPacedFrameSeconds) SDL_Delay(Uint32((kPacedFrameSeconds - busy) * 1000));
        }
        if (lastFrame) {
            if (wantShot) {
                if (gl::writePng(options_.screenshot, shot)) {
                    engine::Log::info("desktop: screenshot written to " +
                                      options_.screenshot.string());
                } else {
                    engine::Log::error("desktop: cannot write the screenshot " +
                                       options_.screenshot.string());
                    exitCode = 1;
                }
            }
            break;
        }
        // Taken after any rest or pacing, so the waiting counts as game time. The upper bound
        // keeps a long stall from reaching the game as one huge step; a fixed step ignores the
        // clock altogether.
        Uint64 now = SDL_GetPerformanceCounter();
        double real = double(now - last) / double(frequency);
        last = now;
        seconds =
            options_.fixedStep > 0 ? options_.fixedStep : std::clamp(real, 0.0, kMaxFrameSeconds);
    }
    detach(rt);
    return exitCode;
}

// Draws `world` into a target of its own, apart from the window. The layout keeps the device's
// size while the picture has the given one, so the overlay is scaled, not laid out anew. If the
// target cannot be bound, the statistics of the last drawing come back unchanged.
const gl::FrameStats& DesktopPlatform::renderOffscreen(const engine::World& world, int width,
                                                       int height, double time) {
    if (!renderer_->bindOffscreen(width, height)) return renderer_->lastStats();
    gl::OverlayViewport v;
    v.layout = {float(device_.screenWidth()), float(device_.screenHeight())};
    v.window = v.drawable = {float(width), float(height)};
    renderer_->draw(world, {time, 0, 0}, v);
    renderer_->finish();
    // The window must be bound again, or the next frame would land in the offscreen target.
    renderer_->bindWindow();
    return renderer_->lastStats();
}

// Fills the same kind of target with the colour used when there is no camera, drawing no world,
// and then gives the window back to the renderer.
void DesktopPlatform::clearOffscreen(int width, int height) {
    if (!renderer_->bindOffscreen(width, height)) return;
    renderer_->clear(gl::Renderer::kNoCameraColor, width, height);
    renderer_->finish();
    renderer_->bindWindow();
}

}  // namespace desktop
