#pragma once
// A web page over the game's screen, as a component: add it to a new object, init() it with the
// page's callbacks, give it its margins and an address, and make it visible. It makes its native
// view on the runtime's platform (web_view_host.hpp) and owns it; whatever the view reports
// reaches the callbacks on the main thread, between frames (from the main-thread queue), and
// never once the view is gone.
//
//   auto* view = w.createObject("Pagina")->addComponent<engine::WebView>();
//   view->init({.message = ..., .error = ..., .loaded = ...});
//   view->setMargins({0, 60, 0, 0});
//   view->loadURL("https://...");
//   view->setVisibility(true);
//
// destroyView() (and destroying the object) takes the page off the screen at once and frees
// it; the component is dead from then on and ignores every call. The page draws where its
// margins put it whatever its object's place or activity, as a phone's native view does.

#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/main_thread_gate.hpp"
#include "engine/web/web_view_host.hpp"

namespace engine {

class WebView : public Component {
  public:
    ~WebView() override;

    // Makes the native view; a second call is ignored.
    void init(WebViewEvents events);
    void setMargins(const WebViewMargins& margins);
    void loadURL(const std::string& url);
    void setVisibility(bool visible);
    void evaluateJS(const std::string& script);
    // Frees the page now; the component stays, dead.
    void destroyView();

    // Has a page: initialised and not destroyed.
    bool live() const { return native_ != nullptr; }
    bool visible() const { return visible_; }
    const WebViewMargins& margins() const { return margins_; }
    // The last address given to loadURL.
    const std::string& url() const { return url_; }

    void onDestroy() override { destroyView(); }

  private:
    std::unique_ptr<NativeWebView> native_;
    std::shared_ptr<MainThreadGate> gate_;
    WebViewMargins margins_;
    std::string url_;
    bool visible_ = false;
};

}  // namespace engine
