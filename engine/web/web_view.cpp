#include "engine/web/web_view.hpp"

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
namespace {

// An event of the native view as a call of `callback` on the main thread, while the component
// lives and its gate is open.
auto onMainThread(const std::shared_ptr<MainThreadGate>& gate,
                  std::function<void(const std::string&)> callback) {
    return [gate, callback = std::move(callback)](const std::string& text) {
        if (!callback) return;
        gate->post([callback, text] { callback(text); });
    };
}

}  // namespace

WebView::~WebView() {
    destroyView();
}

void WebView::init(WebViewEvents events) {
    if (gate_) return;
    gate_ = MainThreadGate::open(runtime().mainQueue());
    // A callback may destroy this very view: each one runs from the queue, never inside a call of
    // the native view, and is dropped once the gate has closed.
    WebViewEvents relayed{.message = onMainThread(gate_, std::move(events.message)),
                          .error = onMainThread(gate_, std::move(events.error)),
                          .loaded = onMainThread(gate_, std::move(events.loaded))};
    native_ = runtime().webViews().create(runtime(), std::move(relayed));
}

void WebView::setMargins(const WebViewMargins& margins) {
    if (!native_) return;
    margins_ = margins;
    native_->setMargins(margins);
}

void WebView::loadURL(const std::string& url) {
    if (!native_) return;
    url_ = url;
    native_->load(url);
}

void WebView::setVisibility(bool visible) {
    if (!native_) return;
    visible_ = visible;
    native_->setVisible(visible);
}

void WebView::evaluateJS(const std::string& script) {
    if (native_) native_->evaluate(script);
}

void WebView::destroyView() {
    if (gate_) gate_->close();
    native_.reset();
    visible_ = false;
}

}  // namespace engine
