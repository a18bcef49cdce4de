#pragma once
// The window's web views as a loadable module (maze3d-webviews.so): WebKitGTK and the hundred or
// so libraries it brings are loaded when the first page is made, not when the window opens, so
// the window's first frame waits for none of them. desktop::GtkWebViews (gtk_web_views.hpp)
// loads the module on its first create() and hands every call to the backend the module makes.
// The module keeps its own symbols to itself; its log lines go to the loading program's log.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/web/web_view_host.hpp"
#include "platform/gl/page_image.hpp"

namespace engine {
class UrlOpener;
}

namespace desktop {

// What GtkWebViews asks of the module; each call as GtkWebViews describes it.
class WebViewBackend {
  public:
    virtual ~WebViewBackend() = default;
    virtual std::unique_ptr<engine::NativeWebView> create(engine::WebViewEvents events) = 0;
    virtual void pump(int screenWidth, int screenHeight) = 0;
    virtual std::vector<gl::PageImage> images() const = 0;
    virtual bool pointerDown(float x, float y) = 0;
    virtual bool pointerMove(float x, float y) = 0;
    virtual bool pointerUp(float x, float y) = 0;
    virtual bool scroll(float x, float y, float dx, float dy) = 0;
    virtual bool available() const = 0;
    virtual int liveViews() const = 0;
};

struct WebViewModule {
    static constexpr int kVersion = 1;
    int version;
    // A backend whose pages hand addresses to `opener`; `log` receives each of its log lines
    // (level as engine::LogLevel).
    WebViewBackend* (*create)(engine::UrlOpener& opener,
                              void (*log)(int level, const char* text, std::size_t length));
};

// The module's one exported name: a function answering its table.
inline constexpr const char* kWebViewModuleEntry = "maze_web_view_module";
inline constexpr const char* kWebViewModuleFile = "maze3d-webviews.so";

}  // namespace desktop
