/*
 * Runs a child browser over two pipes and turns its asynchronous messages into blocking calls. The
 * constructor spawns the process, creates a page target and attaches to it; `session_` is filled
 * only once that worked, and later page commands carry it. Commands leave through call(), which
 * reads messages until its own answer appears and hands events passed on the way to noteEvent().
 * Those events wait in `events_`, where waitForEvent() looks before it reads the pipe again.
 * Everything runs on the caller's thread, so console lines are gathered only while a call or a
 * wait is reading.
 */
#include "devtools_browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace adserver_test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Characters outside the alphabet, such as "=" padding and line breaks, are skipped. Leftover bits
// that do not fill a byte are dropped.
std::string base64Decoded(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, buffer = 0;
    for (char c : in) {
        const int v = value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | v;
        bits += 6;
        // Each character adds 6 bits, and a byte is taken off the top once 8 are held. For "TW":
        // 19 then 22 give buffer 1238 with 12 bits; bits falls to 4 and 1238 >> 4 is 77, "M". Bits
        // already written stay above and the mask drops them.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

DevToolsBrowser::DevToolsBrowser(const std::filesystem::path& profile, int width, int height) {
    int to[2], from[2];
    // Close-on-exec keeps the parent's ends out of the browser; the copies that dup2 makes on 3
    // and 4 stay open across the exec.
    if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) {
        whyNot_ = "no pipes";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The protocol's descriptors: the browser reads commands on 3 and writes answers on 4.
    posix_spawn_file_actions_adddup2(&actions, to[0], 3);
    posix_spawn_file_actions_adddup2(&actions, from[1], 4);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = headlessChromium(profile);
    for (std::string extra : {"--remote-debugging-pipe", "--no-default-browser-check",
                              "--disable-extensions", "--hide-scrollbars"})
        args.push_back(extra);
    args.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    args.push_back("about:blank");
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change from here until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The -1 keeps the destructor from signalling or waiting for a process that was not started.
    if (posix_spawnp(&pid_, "chromium", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to[0]);
    ::close(from[1]);
    // With the browser's ends closed on this side, a read reports end of file once no other
    // process holds the pipe, instead of waiting for the deadline.
    toBrowser_ = to[1];
    fromBrowser_ = from[0];
    if (pid_ <= 0) {
        whyNot_ = "cannot start chromium (Debian's chromium, see scripts/setup.sh)";
        return;
    }
    // These two calls go to the browser itself, since there is no page session yet.
    json target = call("Target.createTarget", {{"url", "about:blank"}}, false);
    if (!target.contains("targetId")) {
        whyNot_ = "chromium answered no page target: " + lastError_;
        return;
    }
    json attached =
        call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    if (!attached.contains("sessionId")) {
        whyNot_ = "cannot attach to the page: " + lastError_;
        return;
    }
    session_ = attached["sessionId"].get<std::string>();
    for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) call(domain);
}

DevToolsBrowser::~DevToolsBrowser() {
    if (toBrowser_ >= 0) ::close(toBrowser_);
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
    // The check matters: kill() with -1 would signal every process the user may signal. Waiting
    // after the kill leaves no zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Takes one NUL-terminated message. A read may bring part of a message or several, so the surplus
// stays in `pending_` for the next call. False means a timeout, a closed pipe or text that is not
// JSON; the last is still consumed.
bool DevToolsBrowser::readMessage(std::chrono::milliseconds timeout, json& out) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto end = pending_.find('\0');
        if (end != std::string::npos) {
            out = json::parse(pending_.substr(0, end), nullptr, false);
            pending_.erase(0, end + 1);
            return !out.is_discarded();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fromBrowser_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above ends the
        // loop.
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[65536];
        const ssize_t n = ::read(fromBrowser_, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, std::size_t(n));
    }
}

// Keeps the event for waitForEvent() and, for three kinds, adds a line to `console_`, which
// outlives the clearing of `events_`.
void DevToolsBrowser::noteEvent(const json& event) {
    const std::string method = event.value("method", "");
    const json& params = event.contains("params") ? event["params"] : json::object();
    if (method == "Runtime.consoleAPICalled") {
        std::string line = "console." + params.value("type", "") + ":";
        // Values are dumped as JSON, so strings keep their quotes: console.log("a", 1) becomes
        // `console.log: "a" 1`. An argument without a value shows its description.
        for (const auto& a : params.value("args", json::array()))
            line += " " + (a.contains("value") ? a["value"].dump() : a.value("description", ""));
        console_.push_back(line);
    } else if (method == "Runtime.exceptionThrown") {
        console_.push_back("exception: " + params["exceptionDetails"].dump());
    } else if (method == "Log.entryAdded") {
        const json& e = params["entry"];
        console_.push_back("log." + e.value("level", "") + ": " + e.value("text", "") + " " +
                           e.value("url", ""));
    }
    events_.push_back(event);
}

// Null means failure, with the reason in `lastError_`; a success without a result gives an empty
// object, so the two stay distinct.
json DevToolsBrowser::call(const std::string& method, json params, bool inPage) {
    const int id = nextId_++;
    json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (inPage) message["sessionId"] = session_;
    const std::string bytes = message.dump() + '\0';
    if (::write(toBrowser_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        lastError_ = "the browser's pipe is closed";
        return nullptr;
    }
    json got;
    // The 30 seconds apply to each message, not to the whole call, so a steady flow of events
    // extends the wait.
    while (readMessage(30s, got)) {
        if (got.value("id", -1) == id) {
            if (got.contains("error")) {
                lastError_ = got["error"].dump();
                return nullptr;
            }
            return got.value("result", json::object());
        }
        if (got.contains("method")) noteEvent(got);
    }
    lastError_ = method + ": no answer";
    return nullptr;
}

bool DevToolsBrowser::waitForEvent(const std::string& method, std::chrono::milliseconds timeout) {
    // The event may have arrived while call() was reading for its answer. A match is removed
    // together with everything before it, and later events stay queued.
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->value("method", "") == method) {
            events_.erase(events_.begin(), std::next(it));
            return true;
        }
    }
    events_.clear();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    json got;
    while (std::chrono::steady_clock::now() < deadline &&
           readMessage(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now()),
                       got)) {
        if (!got.contains("method")) continue;
        noteEvent(got);
        if (got["method"] == method) {
            events_.clear();
            return true;
        }
    }
    return false;
}

bool DevToolsBrowser::open(const std::string& url) {
    // A load event left from an earlier page would otherwise end the wait at once. It must be
    // cleared before the command, because the new one can arrive ahead of the answer.
    events_.clear();
    if (call("Page.navigate", {{"url", url}}).is_null()) return false;
    return waitForEvent("Page.loadEventFired", 20s);
}

json DevToolsBrowser::evaluate(const std::string& expression) {
    json r = call("Runtime.evaluate",
                  {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (r.is_null()) return nullptr;
    if (r.contains("exceptionDetails")) {
        lastError_ = r["exceptionDetails"].dump();
        return nullptr;
    }
    // An expression without a JSON value, such as undefined, also yields null, but leaves
    // `lastError_` as it was.
    return r["result"].value("value", json());
}

bool DevToolsBrowser::evaluateAndWaitForLoad(const std::string& expression) {
    events_.clear();
    if (call("Runtime.evaluate", {{"expression", expression}}).is_null()) return false;
    return waitForEvent("Page.loadEventFired", 20s);
}

bool DevToolsBrowser::chooseFiles(const std::string& selector,
                                  const std::vector<std::string>& files) {
    // Dumping the selector as JSON makes it a quoted script string, so quotes inside it are
    // escaped. Without returnByValue the answer holds a handle to the element, the objectId used
    // below; no match gives none.
    json node = call("Runtime.evaluate",
                     {{"expression", "document.querySelector(" + json(selector).dump() + ")"}});
    if (node.is_null() || !node["result"].contains("objectId")) {
        lastError_ = "no element " + selector;
        return false;
    }
    return !call("DOM.setFileInputFiles",
                 {{"files", files}, {"objectId", node["result"]["objectId"]}})
                .is_null();
}

std::string DevToolsBrowser::screenshot() {
    json r = call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}});
    // An empty string means the capture failed.
    if (r.is_null() || !r.contains("data")) return "";
    return base64Decoded(r["data"].get<std::string>());
}

}  // namespace adserver_test
