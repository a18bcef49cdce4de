// maze3d in a browser page (the web build, platform/web). The page's address is its command
// line: "?autoplay=1-3&locale=de_DE" is `maze3d --autoplay 1-3 --locale de_DE`, with the
// options that make sense in a page (level, locale, autoplay, ad-server, sdk-fill, sdk-latency,
// analytics-cover).
//
// The ad server is the site that served the page, when that site is the game's ad server
// (maze-adserver answers the page's question, page/pre.js); "?ad-server=URL" names another and
// "?ad-server=off" plays without ads. Served from anywhere else, the game plays without ads and
// says so.
//
// A player's run takes its time from the browser's animation frames. An autoplay run is the
// headless one, frame for frame: every frame is 1/60 s of game time, the simulated SDKs run on
// a clock that moves on with the frames and their user closes full-screen ads, and a frame waits
// for the run's HTTP requests to be answered, so levels are won in the frames they are won in
// natively.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ad_closer.hpp"
#include "app/autoplay.hpp"
#include "app/options.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/server_endpoint.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/player_preferences.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/sdk/ad_views.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#include "platform/sdk/simulated_sdks.hpp"
#include "platform/web/page_storage.hpp"
#include "platform/web/web_platform.hpp"

namespace {

constexpr double kFixedFrame = 1.0 / 60.0;
constexpr double kMaxFrameSeconds = 0.1;

// The page's query as "key=value" lines, and what the page learnt about its site.
// clang-format off
EM_JS(char*, pageQuery, (), {
    var lines = [];
    new URLSearchParams(location.search).forEach(function(value, key) {
        lines.push(key + "=" + value);
    });
    var text = lines.join("\n");
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});
// clang-format on
// clang-format off
EM_JS(char*, servingAdServer, (), {
    var origin = Module.mazeServedByAdServer ? location.origin : "";
    var size = lengthBytesUTF8(origin) + 1;
    var buffer = _malloc(size);
    stringToUTF8(origin, buffer, size);
    return buffer;
});
// clang-format on
// clang-format off
EM_JS(void, pageStarted, (int ok), {
    Module.mazeStartedAt = performance.now();
    if (Module.mazeStarted) Module.mazeStarted(ok);
});
EM_JS(void, mainEntered, (), { Module.mazeMainAt = performance.now(); });
// When the first frame was drawn, in ms after the page's navigation began (for benchmarks);
// the page does then what can wait until the game shows.
EM_JS(void, firstFrameDrawn, (), {
    Module.mazeFirstFrame = performance.now();
    if (Module.mazeShown) setTimeout(Module.mazeShown, 0);
});
// clang-format on

std::string takeString(char* text) {
    std::string out(text ? text : "");
    std::free(text);
    return out;
}

// The page's ad server, checked once here; none (logged) when it is refused.
std::optional<engine::ServerEndpoint> checkedAdServer(const std::string& address) {
    engine::Result<engine::ServerEndpoint> checked = engine::ServerEndpoint::parse(address);
    if (checked.ok()) return std::move(checked.value());
    engine::Log::error("ads: off: the ad server " + address + " is refused: " + checked.error());
    return std::nullopt;
}

// The page's query as a command line of the options a page may take.
std::vector<std::string> queryArguments(const std::string& query) {
    static const char* const kAllowed[] = {"level",    "locale",      "autoplay",       "ad-server",
                                           "sdk-fill", "sdk-latency", "analytics-cover"};
    std::vector<std::string> args{"maze3d"};
    std::istringstream lines(query);
    for (std::string line; std::getline(lines, line);) {
        std::size_t eq = line.find('=');
        std::string key = line.substr(0, eq),
                    value = eq == std::string::npos ? "" : line.substr(eq + 1);
        bool allowed = false;
        for (const char* name : kAllowed) allowed = allowed || key == name;
        if (!allowed) continue;  // the page's own (a service worker's version, ...)
        args.push_back("--" + key);
        args.push_back(value);
    }
    return args;
}

struct PageRun {
    std::unique_ptr<web::WebPlatform> platform;
    std::unique_ptr<sdk::LocaleDeviceBridge> bridge;
    std::unique_ptr<sdk::SimulatedSdks> sdks;
    std::unique_ptr<engine::Runtime> rt;
    std::optional<app::AdCloser> closer;
    std::optional<app::AutoplayDriver> autoplay;
    bool fixedStep = false;
    double lastTime = 0;
    bool drawn = false;
};

void frame(PageRun& run, double time);

// What escapes a frame is logged, and the next frame comes all the same.
EM_BOOL onAnimationFrame(double time, void* user) {
    try {
        frame(*static_cast<PageRun*>(user), time);
    } catch (...) {
        engine::Log::error("web: a frame failed: " + engine::describe(std::current_exception()));
    }
    return EM_TRUE;
}

void frame(PageRun& run, double time) {
    double seconds = run.lastTime > 0 ? (time - run.lastTime) / 1000.0 : kFixedFrame;
    run.lastTime = time;
    if (run.fixedStep) {
        // A request on the wire stays out of game time, as headless.
        if (run.rt->httpStarted() && !run.rt->http().waitUntilIdle({})) return;
        seconds = kFixedFrame;
        run.sdks->clock().advance(seconds);
        bool covered = run.closer->beforeFrame(*run.rt);
        if (run.autoplay && !run.autoplay->done()) run.autoplay->beforeFrame(*run.rt, covered);
    } else {
        seconds = std::min(std::max(seconds, 0.0), kMaxFrameSeconds);
        run.sdks->clock().advance(0);
    }
    run.platform->frame(*run.rt, seconds);
    if (!run.drawn) firstFrameDrawn();
    run.drawn = true;
}

}  // namespace

int start();

int main() {
    try {
        return start();
    } catch (...) {
        engine::Log::error("web: the game could not start: " +
                           engine::describe(std::current_exception()));
        return 1;
    }
}

int start() {
    mainEntered();
    engine::Log::toStandardError();
    std::vector<std::string> args = queryArguments(takeString(pageQuery()));
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    app::ParsedOptions parsed = app::parseOptions(int(argv.size()), argv.data());
    if (!parsed.options) {
        engine::Log::error("web: the page's address is not understood (" + parsed.error +
                           "); playing as without it");
        parsed.options = app::Options{};
    }
    app::Options o = *parsed.options;

    std::optional<engine::ServerEndpoint> adServer;
    std::string servedBy = takeString(servingAdServer());
    if (o.adServer == "off") {
        engine::Log::info("ads: off, as the page's address asks");
    } else if (o.adServer != "embedded") {
        adServer = checkedAdServer(o.adServer);
        if (adServer)
            engine::Log::info("ads: from the ad server " + o.adServer +
                              ", as the page's address asks");
    } else if (!servedBy.empty()) {
        adServer = checkedAdServer(servedBy);
        if (adServer)
            engine::Log::info("ads: from the ad server that served this page, " + servedBy);
    } else {
        engine::Log::warning(
            "ads: off: this page was not served by the game's ad server (name one with "
            "?ad-server=URL)");
    }

    // The data folder and the player's preferences live in IndexedDB (page_storage.hpp).
    setenv("XDG_CONFIG_HOME", (std::string(web::kDataFolder) + "/config").c_str(), 1);
    const std::filesystem::path dataDir = std::string(web::kDataFolder) + "/maze3d";
    const std::filesystem::path assetsDir = "/assets";

    static PageRun run;
    run.fixedStep = o.autoplay();
    run.platform = web::WebPlatform::create(
        {.assetsDir = assetsDir, .locale = o.locale, .gameClock = run.fixedStep});
    if (!run.platform) {
        pageStarted(0);
        return 1;
    }
    if (adServer) run.platform->webViews().setTrustedOrigin(adServer->origin());
    run.bridge = std::make_unique<sdk::LocaleDeviceBridge>(run.platform->device(),
                                                           web::PageStorage::deviceId);
    run.sdks = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{
        .clock = run.fixedStep ? sdk::SdkClock::Mode::Virtual : sdk::SdkClock::Mode::Real,
        .simulatedUser = run.fixedStep,
        .settings = o.sdk,
        .analytics = {.server = adServer,
                      .appId = game::build::kAppId,
                      .version = game::build::kVersion,
                      .failsToInitialize = false}});
    run.rt = std::make_unique<engine::Runtime>(run.platform->services(*run.bridge, *run.sdks),
                                               engine::RuntimeOptions{dataDir, assetsDir});
    sdk::AdViews::attach(*run.rt, run.sdks->screen(), run.sdks->clock());
    game::registerScenes(
        *run.rt, {.adServer = adServer, .preferencesFile = game::PlayerPreferences::defaultFile()});
    run.rt->loadSceneNow(game::scenes::First);
    if (o.level > 0) {
        run.rt->frame(kFixedFrame);  // out of the first scene
        run.rt->settings().setInt(game::keys::clevel, o.level);
        run.rt->loadScene(game::scenes::Game);
    }
    if (o.analyticsCover > 0) run.sdks->analytics().coverGame(o.analyticsCover);
    if (o.autoplay()) {
        // As headless: the house pages' simulated user closes them as the SDKs' closes theirs.
        run.closer.emplace(*run.sdks, o.sdk.userCloseSeconds);
        run.autoplay.emplace(o.autoplayFrom, o.autoplayTo);
    }
    pageStarted(1);
    emscripten_request_animation_frame_loop(onAnimationFrame, &run);
    return 0;
}
