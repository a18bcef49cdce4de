#pragma once
// Web views in the window, on WebKitGTK 4.1: each view is a WebKitWebView in an offscreen GTK
// window of the page's size, with its own web process, which the renderer draws as a texture at
// the view's margins (above the game's screens, under the pages' close buttons). GTK's main
// context runs from the game's frame loop (pump), so everything here, and every event of a view,
// happens on the main thread. Pixels are taken only when the page has painted (its damage
// events), never before its first paint.
//
// Pages speak to the app with App.call(text) (a script message handler); a link that opens a new
// window, or a store address, goes to the URL opener instead of taking the page away. Mouse
// presses, moves, releases and wheel turns inside a visible page are the page's.
//
// Nothing GTK or WebKit shows through this header: the rest of the desktop backend, and
// whatever links it, sees only the engine's interface and page images. WebKitGTK itself is
// loaded with the first view (web_view_module.hpp); a window that shows no page never loads it.

#include <memory>
#include <vector>

#include "engine/web/web_view_host.hpp"
#include "platform/gl/page_image.hpp"

namespace engine {
class UrlOpener;
}

namespace desktop {

class GtkWebViews : public engine::WebViewHost {
  public:
    // Addresses pages hand out (new windows, stores) go to `opener`, which must outlive this.
    explicit GtkWebViews(engine::UrlOpener& opener);
    ~GtkWebViews() override;
    GtkWebViews(const GtkWebViews&) = delete;
    GtkWebViews& operator=(const GtkWebViews&) = delete;

    std::unique_ptr<engine::NativeWebView> create(engine::Runtime& runtime,
                                                  engine::WebViewEvents events) override;

    // A few turns of GTK's main context, the views sized for a screen of this many pixels, and
    // the pixels of pages that painted taken.
    void pump(int screenWidth, int screenHeight);
    // The visible pages that have painted, oldest first (later ones on top).
    std::vector<gl::PageImage> images() const;

    // A pointer at a screen position: true when a visible page is there (or, for moves and
    // releases, when the page took the press) and the page got it.
    bool pointerDown(float x, float y);
    bool pointerMove(float x, float y);
    bool pointerUp(float x, float y);
    bool scroll(float x, float y, float dx, float dy);

    // Whether the first view found a web engine (its module loaded, GTK started on this
    // display); without one every load fails.
    bool available() const;
    int liveViews() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
