/*
 * Creates web views as numbered frames in the page and routes the page's events back to them.
 * Calls on a view go out through the mazeFrame functions with its id; events come in through
 * mazeWebViewEvent, pass to deliver(), and reach the view's handler through raise(). The views_
 * map links the two: a view enters it when made and leaves it when destroyed.
 */
#include "platform/web/iframe_web_views.hpp"

#include <emscripten/emscripten.h>

#include "engine/core/log.hpp"

namespace web {
namespace {

// The frames' side, in the page (web_views.js).
extern "C" {
// The texts passed here point into C++ strings whose owners may free them after the call, so the
// script has to copy what it keeps.
void mazeFramesSetup(const char* trustedOrigin);
void mazeFrameMake(void* host, int id);
void mazeFramePlace(int id, int left, int top, int right, int bottom);
void mazeFrameShow(int id, int visible);
void mazeFrameLoad(int id, const char* url);
void mazeFrameEvaluate(int id, const char* script);
void mazeFrameRemove(int id);
}

}  // namespace

class IframeWebViews::View : public engine::NativeWebView {
  public:
    View(IframeWebViews& host, int id, engine::WebViewEvents events)
        : host_(host), id_(id), events_(std::move(events)) {
        mazeFrameMake(&host_, id_);
        host_.views_[id_] = this;
    }
    // views_ holds plain pointers while the caller of create() owns the view, so the entry must go
    // here; deliver() then drops a late event. The host must still exist at this point.
    ~View() override {
        mazeFrameRemove(id_);
        host_.views_.erase(id_);
    }
    void setMargins(const engine::WebViewMargins& m) override {
        mazeFramePlace(id_, m.left, m.top, m.right, m.bottom);
    }
    void load(const std::string& url) override { mazeFrameLoad(id_, url.c_str()); }
    void setVisible(bool visible) override { mazeFrameShow(id_, visible ? 1 : 0); }
    void evaluate(const std::string& script) override { mazeFrameEvaluate(id_, script.c_str()); }

    void raise(int kind, const std::string& text) {
        const auto& handler = kind == 0   ? events_.message
                              : kind == 1 ? events_.error
                                          : events_.loaded;
        if (handler) handler(text);
    }

  private:
    IframeWebViews& host_;
    const int id_;
    engine::WebViewEvents events_;
};

IframeWebViews::IframeWebViews() {
    mazeFramesSetup("");
}

// Every view holds the host, so none outlives it.
IframeWebViews::~IframeWebViews() = default;

void IframeWebViews::setTrustedOrigin(const std::string& origin) {
    mazeFramesSetup(origin.c_str());
}

std::unique_ptr<engine::NativeWebView> IframeWebViews::create(engine::Runtime&,
                                                              engine::WebViewEvents events) {
    // One counter serves every host and ids are not handed out again, so a late event cannot reach
    // a newer view.
    static int nextId = 1;
    return std::make_unique<View>(*this, nextId++, std::move(events));
}

void IframeWebViews::deliver(int id, int kind, const std::string& text) {
    auto view = views_.find(id);
    if (view != views_.end()) view->second->raise(kind, text);
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void mazeWebViewEvent(web::IframeWebViews* host, int id, int kind,
                                                      const char* text) {
    host->deliver(id, kind, text);
}
