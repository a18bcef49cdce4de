// maze3d: the game. A desktop window for people, or --headless on a fixed 60 fps clock for tests,
// scripted replays and the autopilot.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "ads/server_setting/ad_server_connection.hpp"
#include "app/ad_steps.hpp"
#include "app/autoplay.hpp"
#include "app/options.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/locale.hpp"
#include "engine/store/data_paths.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/player_preferences.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "platform/headless/fixed_clock.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/headless/script.hpp"
#include "platform/sdk/ad_views.hpp"
#ifdef MAZE_HAVE_DESKTOP
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/locale_device_bridge.hpp"
#endif

namespace {

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}

// Starts the run in the first scene; with a level asked for, goes from there straight to it.
void boot(engine::Runtime& rt, const app::Options& o, const ads::AdServerConnection& adServer) {
    game::registerScenes(rt, {.adServer = adServer.endpoint(),
                              .preferencesFile = game::PlayerPreferences::defaultFile()});
    rt.loadSceneNow(game::scenes::First);
    if (o.level > 0) {
        rt.frame(headless::kFrameSeconds);  // out of the first scene
        rt.settings().setInt(game::keys::clevel, o.level);
        rt.loadScene(game::scenes::Game);
    }
}

// The analytics SDK's own settings: where activations go and what app they are for.
sdk::AnalyticsConfig analyticsConfig(const ads::AdServerConnection& adServer) {
    return {.serverUrl = adServer.endpoint().url,
            .caFile = adServer.endpoint().caFile,
            .appId = game::build::kAppId,
            .version = game::build::kVersion,
            .failsToInitialize = false};
}

int runHeadless(const app::Options& o, const std::filesystem::path& dataDir,
                const std::filesystem::path& assetsDir, const std::string& locale,
                const ads::AdServerConnection& adServer) {
    headless::HeadlessPlatform platform(
        {.locale = locale, .sdk = o.sdk, .analytics = analyticsConfig(adServer)});
    std::optional<headless::ScriptPlayer> script;
    if (!o.script.empty()) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::file_status status = fs::status(o.script, error);
        if (!fs::is_regular_file(status)) {
            engine::Log::error("cannot read the script " + o.script + ": " +
                               (fs::is_directory(status) ? "it is a folder"
                                : !fs::exists(status)    ? "there is no such file"
                                                         : "it is not a plain file"));
            return 2;
        }
        std::ifstream in(o.script);
        if (!in) {
            engine::Log::error("cannot read the script " + o.script);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::vector<headless::ScriptCommand> commands = app::adSteps(platform.sdks());
        headless::ParsedScript parsed = headless::parseScript(text.str(), commands);
        if (!parsed.error.empty()) {
            engine::Log::error("script " + o.script + ": " + parsed.error);
            return 2;
        }
        script.emplace(std::move(parsed.steps), std::move(commands));
    }
    engine::Runtime rt(platform.services(), {dataDir, assetsDir});
    sdk::AdViews::attach(rt, platform.sdks().screen(), platform.sdks().clock());
    boot(rt, o, adServer);
    if (o.analyticsCover > 0) platform.sdks().analytics().coverGame(o.analyticsCover);

    std::optional<app::AutoplayDriver> autoplay;
    if (o.autoplay()) autoplay.emplace(o.autoplayFrom, o.autoplayTo);
    for (long frame = 0; !gStop; ++frame) {
        if (o.frames >= 0 && frame >= o.frames) break;
        bool scriptRunning = script && script->beforeFrame(rt);
        if (autoplay) autoplay->beforeFrame(rt);
        if (autoplay && autoplay->done()) break;
        if (script && !scriptRunning && o.frames < 0 && !autoplay) break;
        platform.clock().frames(rt);
    }
    if (gStop) engine::Log::info("stopped by a signal");
    return autoplay ? autoplay->exitCode() : 0;
}

// A window was asked for and none can be had (no display, no GL, a build without one): the
// autopilot plays a few levels in the terminal instead, from the level asked for or the first.
// Its wins are not the player's: the progress stays in memory.
int playWithoutWindow(app::Options o, const std::filesystem::path& assetsDir,
                      const std::string& locale, const ads::AdServerConnection& adServer) {
    if (!o.screenshot.empty()) {
        engine::Log::error("no window could be opened, so there is no screenshot to take");
        return 1;
    }
    o.autoplayFrom = o.level > 0 ? o.level : 1;
    o.autoplayTo = std::min(o.autoplayFrom + 2, game::PlayerInteraction::kLastLevel);
    o.level = 0;
    engine::Log::warning("no window could be opened: the autopilot plays levels " +
                         std::to_string(o.autoplayFrom) + " to " + std::to_string(o.autoplayTo) +
                         " instead (progress kept in memory)");
    return runHeadless(o, {}, assetsDir, locale, adServer);
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::toStandardError();
    app::ParsedOptions parsed = app::parseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "maze3d: %s\n%s", parsed.error.c_str(), app::usage());
        return 2;
    }
    const app::Options& o = *parsed.options;
    if (o.help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::filesystem::path dataDir = engine::dataFolder(o.dataDir);
    std::filesystem::path assetsDir =
        engine::assetsFolder(o.assetsDir, argv[0], MAZE_SOURCE_ASSETS);
    if (assetsDir.empty()) {
        engine::Log::error("the game's data folder was not found; give it with --assets-dir");
        return 2;
    }
    std::string locale = o.locale.empty() ? engine::localeFromEnvironment() : o.locale;
    // The ad server of the setting serves the whole run.
    ads::AdServerConnection adServer(assetsDir, {o.adServer, o.adCaFile});

    bool headless = o.headless || o.autoplay() || !o.script.empty();
#ifdef MAZE_HAVE_DESKTOP
    if (!headless) {
        desktop::DesktopOptions d;
        d.fullscreen = o.fullscreen;
        d.frames = o.frames > 0 ? int(o.frames) : 0;
        d.screenshot = o.screenshot;
        d.locale = o.locale;
        d.assetsDir = assetsDir;
        // SIGINT and SIGTERM end the window as closing it does: the run ends normally and the
        // settings are saved on the way out.
        d.stopRequested = &gStop;
        if (auto platform = desktop::DesktopPlatform::create(d)) {
            sdk::LocaleDeviceBridge bridge(platform->device());
            sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real,
                                     .simulatedUser = false,
                                     .settings = o.sdk,
                                     .analytics = analyticsConfig(adServer)});
            engine::Runtime rt(platform->services(bridge, sdks), {dataDir, assetsDir});
            sdk::AdViews::attach(rt, sdks.screen(), sdks.clock());
            boot(rt, o, adServer);
            if (o.analyticsCover > 0) sdks.analytics().coverGame(o.analyticsCover);
            int exitCode = platform->run(rt);
            if (gStop) engine::Log::info("stopped by a signal");
            return exitCode;
        }
    }
#endif
    if (!headless) return playWithoutWindow(o, assetsDir, locale, adServer);
    return runHeadless(o, dataDir, assetsDir, locale, adServer);
}
