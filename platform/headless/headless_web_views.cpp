/*
 * Carries each page load from its address to a record and an event. load() picks the source: a
 * file is read on the spot, an address the URL policy refuses fails on the spot, and the rest goes
 * to the runtime's HTTP client and ends in its completion. The host and its views share one Shared
 * block, which a view joins when built and leaves when destroyed, while its load records stay
 * behind for the host to read.
 */
#include "platform/headless/headless_web_views.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/net/http_client.hpp"
#include "engine/net/url_policy.hpp"
#include "engine/runtime/runtime.hpp"

namespace headless {

// Everything the host and its views share. Main thread only: views are driven from there and
// the HTTP client's completions run there.
struct HeadlessWebViews::Shared {
    std::vector<WebViewLoad> loads;
    // Points into the views themselves, so a view must take its entry out before it dies.
    std::vector<WebViewState*> live;
    int created = 0;
};

namespace {

// "file:///a%20b/c.html" to "/a b/c.html"; none when it is no file address.
std::optional<std::string> filePath(const std::string& url) {
    constexpr std::string_view kScheme = "file://";
    if (!url.starts_with(kScheme)) return std::nullopt;
    std::string path;
    for (std::size_t i = kScheme.size(); i < url.size(); ++i) {
        char c = url[i];
        if (c == '?' || c == '#') break;
        // An escape is decoded only with two hex digits after it: "%20" gives 0x20, a space, and
        // the index then skips both digits, while in "50%/x" the percent sign stays as it is. The
        // cast is there because isxdigit is undefined for negative char values.
        if (c == '%' && i + 2 < url.size() && std::isxdigit((unsigned char)url[i + 1]) &&
            std::isxdigit((unsigned char)url[i + 2])) {
            path += char(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += c;
        }
    }
    return path;
}

class HeadlessWebView : public engine::NativeWebView {
  public:
    HeadlessWebView(std::shared_ptr<HeadlessWebViews::Shared> shared, engine::Runtime& runtime,
                    engine::WebViewEvents events)
        : shared_(std::move(shared)), runtime_(runtime), events_(std::move(events)) {
        state_.id = ++shared_->created;
        shared_->live.push_back(&state_);
    }
    // A request may still be on the wire: its completion holds its own pointer to the flag and
    // reads false there instead of touching a dead view.
    ~HeadlessWebView() override {
        *alive_ = false;
        std::erase(shared_->live, &state_);
    }

    void setMargins(const engine::WebViewMargins& margins) override { state_.margins = margins; }
    void setVisible(bool visible) override { state_.visible = visible; }
    void evaluate(const std::string& script) override {
        state_.scripts.push_back(script);
        if (script == engine::kUserAgentScript && events_.message)
            events_.message(std::string("ua=") + HeadlessWebViews::kUserAgent);
    }

    void load(const std::string& url) override {
        state_.url = url;
        if (std::optional<std::string> path = filePath(url)) return loadFile(url, *path);
        engine::Result<engine::CheckedUrl> check = engine::checkUrl(url);
        if (!check.ok()) return failed(url, check.error());
        engine::HttpRequest request;
        request.url = url;
        // The address is captured by value, as state_.url may have moved on to a later load when
        // the answer comes; each answer is recorded under its own address.
        runtime_.http().get(std::move(request),
                            [this, alive = alive_, url](engine::HttpResponse response) {
                                if (!*alive) return;
                                WebViewLoad done;
                                done.url = url;
                                done.status = response.status;
                                if (!response.ok())
                                    done.error = response.error;
                                else if (response.status >= 400)
                                    done.error = "HTTP " + std::to_string(response.status);
                                else
                                    done.loaded = true;
                                done.bytes = response.body.size();
                                finish(std::move(done));
                            });
    }

  private:
    void loadFile(const std::string& url, const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        if (in) bytes << in.rdbuf();
        // An empty file still loads, with 0 bytes: copying nothing marks the string stream as
        // failed, not the file stream tested here.
        if (!in || in.bad()) return failed(url, "cannot read " + path);
        WebViewLoad done;
        done.url = url;
        done.loaded = true;
        done.bytes = bytes.str().size();
        finish(std::move(done));
    }

    void failed(const std::string& url, std::string error) {
        WebViewLoad done;
        done.url = url;
        done.error = std::move(error);
        finish(std::move(done));
    }

    // Files, refusals and HTTP answers all end here. The record goes in before the event is
    // raised, so a handler that reads loads() already finds it; it is copied in because the event
    // still needs its strings.
    void finish(WebViewLoad done) {
        done.view = state_.id;
        shared_->loads.push_back(done);
        if (done.loaded) {
            if (events_.loaded) events_.loaded(done.url);
        } else if (events_.error) {
            events_.error(done.error);
        }
    }

    std::shared_ptr<HeadlessWebViews::Shared> shared_;
    engine::Runtime& runtime_;
    engine::WebViewEvents events_;
    WebViewState state_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

HeadlessWebViews::HeadlessWebViews() : shared_(std::make_shared<Shared>()) {}
HeadlessWebViews::~HeadlessWebViews() = default;

std::unique_ptr<engine::NativeWebView> HeadlessWebViews::create(engine::Runtime& runtime,
                                                                engine::WebViewEvents events) {
    return std::make_unique<HeadlessWebView>(shared_, runtime, std::move(events));
}

std::vector<WebViewLoad> HeadlessWebViews::loads() const {
    return shared_->loads;
}

std::vector<WebViewState> HeadlessWebViews::liveViews() const {
    // Copies, so what a test holds stays valid when a view goes away.
    std::vector<WebViewState> out;
    for (const WebViewState* s : shared_->live) out.push_back(*s);
    return out;
}

int HeadlessWebViews::created() const {
    return shared_->created;
}

}  // namespace headless
