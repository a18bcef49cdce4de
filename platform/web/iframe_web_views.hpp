#pragma once
// Web views in a browser page: each view is an iframe over the game's canvas, placed by its
// margins in CSS pixels (the game's screen pixels), shown and hidden with it, and removed when
// the view goes. The browser keeps every page's script and input its own: a tap on a page is the
// page's, a tap beside it the game's.
//
// Page to app: a page calls App.call(text); in a frame, the pages' own script (the ad server's
// crest.js) sends it to the parent with postMessage, and the game hears a message only from the
// frame of a live view and only when it comes from the ad server's origin (or, for a packaged
// page shown from the data folder, from the game's own). App to page: a page of the game's own
// origin runs what evaluate() gives it; a page of another origin runs nothing it is sent, and
// answers only the user-agent request (engine::kUserAgentScript) with its user agent.
//
// A page shown from the data folder (file://...) is read from there and shown inline, with the
// picture and script beside it that it names. What an iframe cannot tell its parent cannot be
// reported: a page that failed to load, or answered with an HTTP error, raises no error event.

#include <map>
#include <memory>
#include <string>

#include "engine/web/web_view_host.hpp"

namespace web {

class IframeWebViews : public engine::WebViewHost {
  public:
    IframeWebViews();
    ~IframeWebViews() override;
    IframeWebViews(const IframeWebViews&) = delete;
    IframeWebViews& operator=(const IframeWebViews&) = delete;

    // The origin whose pages may speak to the game ("http://host:port"); empty: none may.
    void setTrustedOrigin(const std::string& origin);

    std::unique_ptr<engine::NativeWebView> create(engine::Runtime& runtime,
                                                  engine::WebViewEvents events) override;
    int liveViews() const { return int(views_.size()); }

    // From the page's script: view `id` had event `kind` (0 message, 1 error, 2 loaded); a
    // view that is gone hears nothing.
    void deliver(int id, int kind, const std::string& text);

  private:
    class View;
    friend class View;
    std::map<int, View*> views_;
};

}  // namespace web
