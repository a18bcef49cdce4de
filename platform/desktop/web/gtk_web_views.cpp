// The window's web views: WebKitGTK lives in maze3d-webviews.so (web_view_module.hpp), loaded
// from beside the running binary (or where the install puts the modules) when the first view is
// made. Until then there is no page to pump, draw or touch.

#include "platform/desktop/web/gtk_web_views.hpp"

#include <string>

#include "engine/core/game_module.hpp"
#include "engine/core/log.hpp"
#include "platform/desktop/web/web_view_module.hpp"

namespace desktop {
namespace {

// Loaded once for the process, by the first view made.
const engine::ModuleTable<WebViewModule>& webViewModule() {
    static const engine::ModuleTable<WebViewModule> loaded =
        engine::loadModuleTable<WebViewModule>(kWebViewModuleFile, kWebViewModuleEntry, "web view");
    return loaded;
}

// A view where no web engine could be loaded: every load fails, as on a display GTK cannot use.
class NoWebEngineView final : public engine::NativeWebView {
  public:
    explicit NoWebEngineView(engine::WebViewEvents events) : events_(std::move(events)) {}
    void setMargins(const engine::WebViewMargins&) override {}
    void load(const std::string&) override {
        if (events_.error) events_.error("no web engine on this display");
    }
    void setVisible(bool) override {}
    void evaluate(const std::string&) override {}

  private:
    engine::WebViewEvents events_;
};

}  // namespace

struct GtkWebViews::Impl {
    engine::UrlOpener& opener;
    std::unique_ptr<WebViewBackend> backend;  // once the module is loaded
    bool tried = false;

    explicit Impl(engine::UrlOpener& o) : opener(o) {}
    WebViewBackend* load() {
        if (tried) return backend.get();
        tried = true;
        const engine::ModuleTable<WebViewModule>& loaded = webViewModule();
        if (!loaded.table) {
            engine::Log::error("web view: " + loaded.error + "; pages will not load");
            return nullptr;
        }
        backend.reset(loaded.table->create(opener, engine::writeModuleLog));
        return backend.get();
    }
};

GtkWebViews::GtkWebViews(engine::UrlOpener& opener) : impl_(std::make_unique<Impl>(opener)) {}

GtkWebViews::~GtkWebViews() = default;

std::unique_ptr<engine::NativeWebView> GtkWebViews::create(engine::Runtime&,
                                                           engine::WebViewEvents events) {
    if (WebViewBackend* backend = impl_->load()) return backend->create(std::move(events));
    return std::make_unique<NoWebEngineView>(std::move(events));
}

void GtkWebViews::pump(int screenWidth, int screenHeight) {
    if (impl_->backend) impl_->backend->pump(screenWidth, screenHeight);
}

std::vector<gl::PageImage> GtkWebViews::images() const {
    return impl_->backend ? impl_->backend->images() : std::vector<gl::PageImage>{};
}

bool GtkWebViews::pointerDown(float x, float y) {
    return impl_->backend && impl_->backend->pointerDown(x, y);
}

bool GtkWebViews::pointerMove(float x, float y) {
    return impl_->backend && impl_->backend->pointerMove(x, y);
}

bool GtkWebViews::pointerUp(float x, float y) {
    return impl_->backend && impl_->backend->pointerUp(x, y);
}

bool GtkWebViews::scroll(float x, float y, float dx, float dy) {
    return impl_->backend && impl_->backend->scroll(x, y, dx, dy);
}

bool GtkWebViews::available() const {
    return impl_->backend && impl_->backend->available();
}

int GtkWebViews::liveViews() const {
    return impl_->backend ? impl_->backend->liveViews() : 0;
}

}  // namespace desktop
