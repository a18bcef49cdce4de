#pragma once
// Debian's headless Chromium driven as a person would use it, through its DevTools protocol on
// a pipe (--remote-debugging-pipe): open an address, type into a page and submit its form, read
// what the page shows, take a screenshot, and collect every console message, script exception
// and failed load the page caused.

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>
#include <nlohmann/json.hpp>

#include "tests/support/chromium.hpp"

namespace adserver_test {

using testing_support::headlessChromium;

class DevToolsBrowser {
  public:
    // Starts the browser with a fresh profile in `profile`, its window `width` x `height`.
    DevToolsBrowser(const std::filesystem::path& profile, int width = 1000, int height = 1300);
    ~DevToolsBrowser();
    DevToolsBrowser(const DevToolsBrowser&) = delete;
    DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

    bool ready() const { return !session_.empty(); }
    const std::string& whyNot() const { return whyNot_; }

    // Goes to `url` and waits for the page (and any redirect) to load; false on a timeout.
    bool open(const std::string& url);
    // Runs `expression` in the page; its value. Throws nothing: a failure comes back as null,
    // with the reason in lastError().
    nlohmann::json evaluate(const std::string& expression);
    // Runs `expression` (one that submits a form or follows a link) and waits for the next page.
    bool evaluateAndWaitForLoad(const std::string& expression);
    // Chooses `files` (paths) in the page's file input `selector`, as a person picking them in
    // the browser's dialog would.
    bool chooseFiles(const std::string& selector, const std::vector<std::string>& files);
    // The visible page as PNG bytes.
    std::string screenshot();

    // The console messages, exceptions and log entries the pages wrote, one line each.
    const std::vector<std::string>& console() const { return console_; }
    const std::string& lastError() const { return lastError_; }

  private:
    nlohmann::json call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                        bool inPage = true);
    bool waitForEvent(const std::string& method, std::chrono::milliseconds timeout);
    bool readMessage(std::chrono::milliseconds timeout, nlohmann::json& out);
    void noteEvent(const nlohmann::json& event);

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string pending_;
    int nextId_ = 1;
    std::string session_;
    std::deque<nlohmann::json> events_;
    std::vector<std::string> console_;
    std::string whyNot_;
    std::string lastError_;
};

}  // namespace adserver_test
