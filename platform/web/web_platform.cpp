#include "platform/web/web_platform.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "platform/gl/gl_api.hpp"

namespace web {
namespace {

void* glProc(const char* name) {
    return emscripten_webgl_get_proc_address(name);
}

// Asks for the motion sensor where the browser wants the player asked (iOS 13 and later), and
// takes the page full screen for a touch: both only from the handler of a user gesture.
// clang-format off
EM_JS(void, askOnFirstGesture, (int touch), {
    var motion = typeof DeviceMotionEvent !== "undefined" && DeviceMotionEvent;
    if (motion && typeof motion.requestPermission === "function")
        motion.requestPermission().catch(function() {});
    if (touch && document.fullscreenEnabled && !document.fullscreenElement &&
        document.documentElement.requestFullscreen)
        document.documentElement.requestFullscreen({navigationUI : "hide"}).catch(function(){});
});
// clang-format on

// clang-format off
EM_JS(int, screenAngle, (),
      { return (screen.orientation && screen.orientation.angle) || window.orientation || 0; });

// iOS's Safari reports the motion sensor with the opposite signs of every other browser.
EM_JS(int, motionInverted, (), {
    return typeof DeviceMotionEvent !== "undefined" &&
                                         typeof DeviceMotionEvent.requestPermission === "function";
});
// clang-format on

// WebGL names itself "WebKit WebGL" to every page; the driver's own name (a software
// rasteriser such as SwiftShader, or the GPU) is behind the debug extension.
// clang-format off
EM_JS(char*, unmaskedRenderer, (), {
    var name = "";
    try {
        var gl = GLctx;
        var info = gl.getExtension("WEBGL_debug_renderer_info");
        name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
    } catch (error) {
    }
    var size = lengthBytesUTF8(name) + 1;
    var buffer = _malloc(size);
    stringToUTF8(name, buffer, size);
    return buffer;
});
// clang-format on

// The phone's motion sensor, heard here rather than through emscripten's html5 callback, whose
// event record the page's script and the program lay out differently in this emscripten.
// clang-format off
EM_JS(void, listenToMotion, (void* platform), {
    if (Module.mazeMotion) window.removeEventListener("devicemotion", Module.mazeMotion);
    Module.mazeMotion = null;
    if (!platform) return;
    Module.mazeMotion = function(event) {
        var a = event.accelerationIncludingGravity;
        if (a && a.x !== null && a.y !== null && a.z !== null)
            _mazeWebMotion(platform, a.x, a.y, a.z);
    };
    window.addEventListener("devicemotion", Module.mazeMotion);
});
// clang-format on

// Whether the canvas may have changed its size since the last call: the window was resized
// (turned, full screen, zoomed), the canvas's own box changed (a phone's address bar coming
// and going) or the device pixel ratio did. Asking the page for the canvas's size every frame is a
// layout of the page each frame.
// clang-format off
EM_JS(void, watchCanvasSize, (const char* canvas), {
    var changed = function() { Module.mazeSizeChanged = true; };
    changed();
    window.addEventListener("resize", changed);
    var element = document.querySelector(UTF8ToString(canvas));
    if (element && typeof ResizeObserver !== "undefined") new ResizeObserver(changed).observe(element);
    // The device pixel ratio alone (the window moved to another screen).
    var watchRatio = function() {
        var query = window.matchMedia && matchMedia("(resolution: " + devicePixelRatio + "dppx)");
        if (query && query.addEventListener)
            query.addEventListener("change", function() { changed(); watchRatio(); }, {once : true});
    };
    watchRatio();
});
EM_JS(int, canvasSizeChanged, (), {
    var changed = Module.mazeSizeChanged;
    Module.mazeSizeChanged = false;
    return changed ? 1 : 0;
});
// clang-format on

constexpr float kStandardGravity = 9.80665f;

}  // namespace

engine::Vec3 readingForMotion(const engine::Vec3& a, int screenAngle, bool inverted) {
    float sign = inverted ? 1.0f : -1.0f;
    float x = sign * a.x / kStandardGravity, y = sign * a.y / kStandardGravity;
    float z = sign * a.z / kStandardGravity;
    double angle = double(screenAngle) * M_PI / 180.0;
    float c = float(std::cos(angle)), s = float(std::sin(angle));
    return {x * c - y * s, x * s + y * c, z};
}

WebPlatform::WebPlatform(const WebOptions& options)
    : options_(options), device_(options.locale), mixer_(options.assetsDir / "sounds") {}

std::unique_ptr<WebPlatform> WebPlatform::create(const WebOptions& options) {
    std::unique_ptr<WebPlatform> platform(new WebPlatform(options));
    if (!platform->open()) return nullptr;
    return platform;
}

WebPlatform::~WebPlatform() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(canvas, nullptr, true, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    listenToMotion(nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    emscripten_set_gamepadconnected_callback(nullptr, true, nullptr);
    renderer_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
    gl::gl = gl::GlApi{};
}

bool WebPlatform::open() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Multisampling is the renderer's (drawn into a multisampled target, then resolved into
    // the canvas), so the canvas itself has none; the resolve wants an RGBA canvas.
    attributes.alpha = true;
    attributes.antialias = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.premultipliedAlpha = true;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer needs nothing beyond WebGL2 itself; turning on every extension the browser
    // offers is a twentieth of a second of the game's start on a software rasteriser.
    attributes.enableExtensionsByDefault = false;
    context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &attributes);
    if (context_ <= 0) {
        engine::Log::error("web: this browser has no WebGL2; the game cannot be drawn here");
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    std::string missing;
    if (!gl::loadGl(true, glProc, missing)) {
        engine::Log::error("web: this browser's WebGL2 lacks " + missing);
        return false;
    }
    char* name = unmaskedRenderer();
    rendererName_ = *name ? name : "?";
    std::free(name);
    gl::AntialiasingChoice antialiasing =
        gl::chooseAntialiasing(rendererName_, true, options_.multisample);
    renderer_ = std::make_unique<gl::Renderer>(options_.assetsDir);
    if (!renderer_->init(antialiasing)) {
        engine::Log::error("web: the renderer cannot start on this browser's WebGL2");
        return false;
    }
    const gl::AntialiasingChoice& chosen = renderer_->antialiasing();
    engine::Log::info("web: WebGL2 on " + rendererName_ +
                      (chosen.method == gl::Antialiasing::Multisample
                           ? ", " + std::to_string(chosen.samples) + "x multisampling"
                           : ", no antialiasing"));
    watchCanvasSize(options_.canvas.c_str());
    updateSizes();
    listen();
    return true;
}

engine::Platform WebPlatform::services(engine::DeviceBridge& bridge, sdk::SimulatedSdks& sdks) {
    engine::Platform platform{.device = &device_,
                              .mixer = &mixer_,
                              .clipboard = &device_,
                              .urlOpener = &device_,
                              .deviceBridge = &bridge,
                              .webViews = &webViews_,
                              .wallClock = options_.gameClock
                                               ? static_cast<engine::WallClock*>(&gameClock_)
                                               : &systemClock_};
    sdks.fill(platform);
    return platform;
}

void WebPlatform::updateSizes() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssWidth, &cssHeight);
    int width = std::max(1, int(std::lround(cssWidth)));
    int height = std::max(1, int(std::lround(cssHeight)));
    double ratio = emscripten_get_device_pixel_ratio();
    int pixelsWide = std::max(1, int(std::lround(cssWidth * ratio)));
    int pixelsHigh = std::max(1, int(std::lround(cssHeight * ratio)));
    if (viewport_.drawable.x != float(pixelsWide) || viewport_.drawable.y != float(pixelsHigh))
        emscripten_set_canvas_element_size(options_.canvas.c_str(), pixelsWide, pixelsHigh);
    viewport_.window = viewport_.layout = {float(width), float(height)};
    viewport_.drawable = {float(pixelsWide), float(pixelsHigh)};
    device_.setScreenSize(width, height);
}

void WebPlatform::attach(engine::Runtime& rt) {
    if (attached_ == &rt) return;
    attached_ = &rt;
    sceneLoadedId_ =
        rt.subscribeSceneLoaded([this](const std::string&) { renderer_->scene().reset(); });
    rt.setDrawHook([this, &rt](double blend) {
        const engine::Time& t = rt.time();
        renderer_->draw(rt.world(), {t.time, t.fixedTime, blend, t.fixedDeltaTime}, viewport_);
    });
}

void WebPlatform::frame(engine::Runtime& rt, double seconds) {
    attach(rt);
    if (canvasSizeChanged()) updateSizes();

    // The phone's own sensor while it reports; otherwise keys and a gamepad's stick.
    desktop::TiltSensor::Controls controls;
    auto held = [&](const char* a, const char* b) {
        return heldKeys_.count(a) > 0 || heldKeys_.count(b) > 0;
    };
    controls.left = held("ArrowLeft", "KeyA");
    controls.right = held("ArrowRight", "KeyD");
    controls.up = held("ArrowUp", "KeyW");
    controls.down = held("ArrowDown", "KeyS");
    bool backNow = false;
    // Gamepads are asked for once the browser has seen one (it shows a page none before a
    // button of one is pressed there): asking costs every frame.
    if (gamepadSeen_ && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        for (int i = 0, n = emscripten_get_num_gamepads(); i < n; ++i) {
            EmscriptenGamepadEvent pad;
            if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS ||
                !pad.connected)
                continue;
            if (pad.numAxes >= 2 && controls.stick.x == 0 && controls.stick.y == 0)
                controls.stick = {float(pad.axis[0]), float(-pad.axis[1])};
            // The standard mapping's right face button (B) and its back button.
            for (int button : {1, 8})
                backNow = backNow || (button < pad.numButtons && pad.digitalButton[button]);
        }
    }
    if (backNow && !backPressed_) rt.input().pressBack();
    backPressed_ = backNow;
    // Keys and sticks tilt while they are held; otherwise the phone's own sensor, once it has
    // reported (a browser sends a reading when it changes, not every frame).
    engine::Vec3 keys = tilt_.update(controls, seconds);
    bool pushed = controls.left || controls.right || controls.up || controls.down ||
                  controls.stick.x != 0 || controls.stick.y != 0;
    rt.input().setAcceleration(motionSeen_ && !pushed ? motion_ : keys);
    rt.input().setDirectionKeys(desktop::TiltSensor::direction(controls));

    rt.frame(seconds);
    storage_.frameEnded();
}

void WebPlatform::listen() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, true, onTouch);
    emscripten_set_touchmove_callback(canvas, this, true, onTouch);
    emscripten_set_touchend_callback(canvas, this, true, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, true, onTouch);
    emscripten_set_mousedown_callback(canvas, this, true, onMouse);
    emscripten_set_mousemove_callback(canvas, this, true, onMouse);
    emscripten_set_mouseup_callback(canvas, this, true, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onKey);
    listenToMotion(this);
    emscripten_set_visibilitychange_callback(this, true, onVisibility);
    emscripten_set_gamepadconnected_callback(this, true, onGamepad);
}

int WebPlatform::onGamepad(int, const EmscriptenGamepadEvent*, void* user) {
    static_cast<WebPlatform*>(user)->gamepadSeen_ = true;
    return EM_FALSE;
}

void WebPlatform::firstGesture(bool touch) {
    mixer_.open();  // resumes a suspended one on later gestures
    if (gestured_) return;
    gestured_ = true;
    askOnFirstGesture(touch ? 1 : 0);
}

int WebPlatform::fingerFor(long identifier, bool begin) {
    auto known = fingers_.find(identifier);
    if (known != fingers_.end()) return known->second;
    if (!begin) return -1;
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = mouseDown_ && id == 0;
        for (auto& [browser, finger] : fingers_) taken = taken || finger == id;
        if (!taken) break;
    }
    fingers_[identifier] = id;
    return id;
}

int WebPlatform::onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    if (!self->attached_) return EM_TRUE;
    engine::Input& input = self->attached_->input();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        engine::Vec2 p{float(t.targetX), float(t.targetY)};
        int finger = self->fingerFor(t.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
        if (finger < 0) continue;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                input.pointerDown(finger, p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                input.pointerMove(finger, p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                input.pointerUp(finger, p);
                self->fingers_.erase(t.identifier);
                break;
            default:
                input.pointerCancel(finger);
                self->fingers_.erase(t.identifier);
                break;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) self->firstGesture(true);
    return EM_TRUE;  // no made-up mouse events, no scrolling or zooming the page
}

int WebPlatform::onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    if (!self->attached_ || e->button != 0) return EM_FALSE;
    engine::Input& input = self->attached_->input();
    engine::Vec2 p{float(e->targetX), float(e->targetY)};
    // The mouse is one more finger, the first while no touch holds it.
    constexpr long kMouse = -1;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        int finger = self->fingerFor(kMouse, true);
        self->mouseDown_ = true;
        input.pointerDown(finger, p);
    } else if (self->mouseDown_) {
        int finger = self->fingerFor(kMouse, false);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            input.pointerMove(finger, p);
        } else {
            input.pointerUp(finger, p);
            self->fingers_.erase(kMouse);
            self->mouseDown_ = false;
            self->firstGesture(false);
        }
    }
    return EM_TRUE;
}

int WebPlatform::onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    std::string code = e->code;
    bool tiltKey = code.rfind("Arrow", 0) == 0 || code == "KeyW" || code == "KeyA" ||
                   code == "KeyS" || code == "KeyD";
    bool backKey = code == "Escape" || code == "Backspace" || code == "BrowserBack";
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        self->heldKeys_.erase(code);
        if (tiltKey || backKey) self->firstGesture(false);
        return tiltKey || backKey ? EM_TRUE : EM_FALSE;
    }
    if (tiltKey) self->heldKeys_.insert(code);
    if (backKey && !e->repeat && self->attached_) self->attached_->input().pressBack();
    return tiltKey || backKey ? EM_TRUE : EM_FALSE;
}

void WebPlatform::motion(double x, double y, double z) {
    engine::Vec3 a{float(x), float(y), float(z)};
    // A sensor that reports nothing at all (a laptop's empty readings) is no sensor.
    if (a.x == 0 && a.y == 0 && a.z == 0) return;
    motion_ = readingForMotion(a, screenAngle(), motionInverted() != 0);
    if (!motionSeen_) engine::Log::info("web: the phone's motion sensor tilts the board");
    motionSeen_ = true;
}

int WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    if (e->hidden) self->pageHidden();
    return EM_FALSE;
}

void WebPlatform::pageHidden() {
    if (attached_) {
        engine::Input& input = attached_->input();
        for (auto& [browser, finger] : fingers_) input.pointerCancel(finger);
        fingers_.clear();
        mouseDown_ = false;
        heldKeys_.clear();
        // A page that is left may be closed, or its tab discarded, without another word.
        attached_->settings().flush();
    }
    storage_.flushNow();
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void mazeWebMotion(web::WebPlatform* platform, double x, double y,
                                                   double z) {
    platform->motion(x, y, z);
}
