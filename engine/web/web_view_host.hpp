#pragma once
// Embedded web views as a platform service: pages the game shows over its own screen (house ads,
// policy pages), each in a native view of the platform's browser engine. platform/headless
// fetches pages for real and records them; platform/desktop draws WebKitGTK pages in the window;
// a phone port wraps the phone's own web view. Game code never holds a native view: it adds an
// engine::WebView component (web_view.hpp) to an object, which makes one here.
//
// A native view may raise its events on any thread and at any time after create() returns (the
// component moves them to the main thread), but never once it has been destroyed: the
// destructor returns only when no event of the view can be raised any more. Destroying a view
// takes its page off the screen and frees what it held (on the desktop, its page process).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

// Where a view stands: pixels of the screen left free on each side (the screen's size minus
// these is the page's rectangle), as a phone's web view takes them.
struct WebViewMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const WebViewMargins&, const WebViewMargins&) = default;
};

struct WebViewEvents {
    // A text the page sent to the app (pages call App.call(text)).
    std::function<void(const std::string& message)> message;
    // A page that could not be loaded: the transport failed, or an HTTP error status arrived.
    std::function<void(const std::string& error)> error;
    // A page has loaded; with its address.
    std::function<void(const std::string& url)> loaded;
};

class NativeWebView {
  public:
    virtual ~NativeWebView() = default;
    virtual void setMargins(const WebViewMargins& margins) = 0;
    // Starts loading `url`; what comes of it arrives as an event.
    virtual void load(const std::string& url) = 0;
    // A new view is hidden until made visible.
    virtual void setVisible(bool visible) = 0;
    // Runs `script` in the page once it is there.
    virtual void evaluate(const std::string& script) = 0;
};

class WebViewHost {
  public:
    virtual ~WebViewHost() = default;
    // A new, empty, hidden view for a component of `runtime`.
    virtual std::unique_ptr<NativeWebView> create(Runtime& runtime, WebViewEvents events) = 0;
};

// Pages draw over every canvas of a lower sort order than this and under the canvases of this
// order and above (the close buttons of the pages, the SDKs' own views).
inline constexpr int kWebViewCanvasOrder = 500;

// The script that sends the browser's user agent back as "ua=" followed by it.
inline constexpr std::string_view kUserAgentScript = "App.call('ua=' + navigator.userAgent);";

}  // namespace engine
