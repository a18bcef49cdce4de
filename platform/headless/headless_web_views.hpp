#pragma once
// Web views without a screen: every address a view is given is really fetched, so a headless run
// (a test, a replayed script) meets the pages a phone would, and each load is recorded for tests
// to read. https goes through the engine's HTTP client and its rules, plain http only to
// loopback, "file://" from the disk; anything else is an error. A page that arrives raises the
// loaded event; a transport failure or an HTTP error status (400 and above) raises the error
// event. No page script runs: the one script answered is the user-agent one
// (engine::kUserAgentScript), with kUserAgent.

#include <memory>
#include <string>
#include <vector>

#include "engine/web/web_view_host.hpp"

namespace headless {

struct WebViewLoad {
    int view = 0;           // which view, numbered from 1 in creation order
    std::string url;        // as given to load()
    bool loaded = false;    // the loaded event was raised; else the error event
    int status = 0;         // the HTTP status (0 for a file or a failure before any answer)
    std::string error;      // what the error event said
    std::size_t bytes = 0;  // the page's size
};

struct WebViewState {
    int id = 0;
    std::string url;  // the last address given
    engine::WebViewMargins margins;
    bool visible = false;
    std::vector<std::string> scripts;  // evaluated, in order
};

class HeadlessWebViews : public engine::WebViewHost {
  public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Linux; Android 13; maze3d headless) AppleWebKit/537.36 (KHTML, like Gecko)";

    HeadlessWebViews();
    ~HeadlessWebViews() override;

    std::unique_ptr<engine::NativeWebView> create(engine::Runtime& runtime,
                                                  engine::WebViewEvents events) override;

    // What tests read: every finished load in the order they finished, the views still alive
    // in creation order, and how many were ever made.
    std::vector<WebViewLoad> loads() const;
    std::vector<WebViewState> liveViews() const;
    int created() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace headless
