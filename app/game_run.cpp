/*
 * Turns the parsed options into one finished run and its exit code. runGame settles the folders,
 * the locale and the ad server, then chooses between headless play, the window callback and, when
 * that callback is null or answers nothing, the autopilot in the terminal. Both terminal ways end
 * in runHeadless, whose loop steps the runtime until a signal, the frame limit, the end of the
 * autopilot's levels or the end of the script. The flag raised by signals is shared with a window
 * run through a pointer in its context.
 */
#include "app/game_run.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ads/server_setting/ad_server_connection.hpp"
#include "app/ad_closer.hpp"
#include "app/ad_steps.hpp"
#include "app/autoplay.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/input/locale.hpp"
#include "engine/runtime/runtime.hpp"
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

namespace app {
namespace {

// A signal handler may do very little, so it only raises this flag and the loop looks at it once a
// frame. Nothing lowers it: a signal during set-up ends the run before its first loop frame.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}

// Answers 2 when the script cannot be read or parsed, the autopilot's code when it plays, and
// otherwise 0, even after a signal. An autopilot stopped early by a signal or --frames gives 1
// unless its levels were all won by then.
int runHeadless(const Options& o, const std::filesystem::path& dataDir,
                const std::filesystem::path& assetsDir, const std::string& locale,
                const ads::AdServerConnection& adServer) {
    headless::HeadlessPlatform platform(
        {.locale = locale, .sdk = o.sdk, .analytics = analyticsConfig(adServer)});
    std::optional<headless::ScriptPlayer> script;
    if (!o.script.empty()) {
        namespace fs = std::filesystem;
        std::error_code error;
        // The kind of file is checked before opening, because on some systems a folder opens like
        // a file and then yields no text, which could pass for an empty script. The error_code
        // form keeps a missing file from throwing.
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
        // The parser needs these commands first and the player takes them over afterwards, so the
        // move below must stay behind the parse.
        std::vector<headless::ScriptCommand> commands = adSteps(platform.sdks());
        engine::Result<std::vector<headless::ScriptStep>> parsed =
            headless::parseScript(text.str(), commands);
        if (!parsed.ok()) {
            engine::Log::error("script " + o.script + ": " + parsed.error());
            return 2;
        }
        script.emplace(std::move(parsed.value()), std::move(commands));
    }
    // Declared after the platform whose services it uses, so it is destroyed before it.
    engine::Runtime rt(platform.services(), {dataDir, assetsDir});
    sdk::AdViews::attach(rt, platform.sdks().screen(), platform.sdks().clock());
    boot(rt, o, adServer);
    if (o.analyticsCover > 0) platform.sdks().analytics().coverGame(o.analyticsCover);

    // Nobody sits at a headless screen: this closes the house pages as the SDKs' simulated user
    // closes theirs, for a script and for the autopilot alike.
    AdCloser closer(platform.sdks(), o.sdk.userCloseSeconds);
    std::optional<AutoplayDriver> autoplay;
    if (o.autoplay()) autoplay.emplace(o.autoplayFrom, o.autoplayTo);
    for (long frame = 0; !gStop; ++frame) {
        // With --frames 3, frames 0, 1 and 2 run and the check at 3 leaves; 0 runs none. The frame
        // that boot spends on --level is not counted.
        if (o.frames >= 0 && frame >= o.frames) break;
        bool scriptRunning = script && script->beforeFrame(rt);
        // Comes before the autopilot, which needs to know whether an ad covers the game in this
        // same frame.
        bool covered = closer.beforeFrame(rt);
        if (autoplay) autoplay->beforeFrame(rt, covered);
        if (autoplay && autoplay->done()) break;
        // A finished script ends the run only when nothing else sets its length: --frames runs on
        // to its count and the autopilot to its last level.
        if (script && !scriptRunning && o.frames < 0 && !autoplay) break;
        platform.clock().frames(rt);
    }
    if (gStop) engine::Log::info("stopped by a signal");
    return autoplay ? autoplay->exitCode() : 0;
}

// A window was asked for and none can be had (no display, no GL, a build without one): the
// autopilot plays in the terminal instead, the levels asked for (--autoplay) or a few from the
// level asked for or the first. Its wins are not the player's: the progress stays in memory.
int playWithoutWindow(Options o, const std::filesystem::path& assetsDir, const std::string& locale,
                      const ads::AdServerConnection& adServer) {
    if (!o.screenshot.empty()) {
        engine::Log::error("no window could be opened, so there is no screenshot to take");
        return 1;
    }
    if (!o.autoplay()) {
        // Level 4 gives 4 to 6 and no level gives 1 to 3; the minimum stops the range at the last
        // level.
        o.autoplayFrom = o.level > 0 ? o.level : 1;
        o.autoplayTo = std::min(o.autoplayFrom + 2, game::PlayerInteraction::kLastLevel);
    }
    // The level has become the start of the range, or gives way to --autoplay. Left set, it would
    // make boot jump into the game scene instead of leaving the menus to the autopilot.
    o.level = 0;
    engine::Log::warning("no window could be opened: the autopilot plays levels " +
                         std::to_string(o.autoplayFrom) + " to " + std::to_string(o.autoplayTo) +
                         " instead (progress kept in memory)");
    return runHeadless(o, {}, assetsDir, locale, adServer);
}

}  // namespace

// Help and version go to standard output, so they can be piped, and a mistake goes to standard
// error. The options are empty in these three cases, which tells the caller to leave with
// exitCode.
CommandLine readCommandLine(int argc, const char* const* argv) {
    ParsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "maze3d: %s\n%s", parsed.error.c_str(), usage().c_str());
        return {.options = std::nullopt, .exitCode = 2};
    }
    if (parsed.options->help) {
        std::fputs(usage().c_str(), stdout);
        return {.options = std::nullopt, .exitCode = 0};
    }
    if (parsed.options->version) {
        std::printf("%s\n", engine::versionLine("maze3d").c_str());
        return {.options = std::nullopt, .exitCode = 0};
    }
    return {.options = std::move(parsed.options)};
}

bool wantsWindow(const Options& o) {
    return !(o.headless || !o.script.empty());
}

void boot(engine::Runtime& rt, const Options& o, const ads::AdServerConnection& adServer) {
    game::registerScenes(rt, {.adServer = adServer.endpoint(),
                              .preferencesFile = game::PlayerPreferences::defaultFile()});
    rt.loadSceneNow(game::scenes::First);
    if (o.level > 0) {
        rt.frame(headless::kFrameSeconds);  // out of the first scene
        // Stored before the game scene is requested, so that the scene can find its level in the
        // settings.
        rt.settings().setInt(game::keys::clevel, o.level);
        rt.loadScene(game::scenes::Game);
    }
}

sdk::AnalyticsConfig analyticsConfig(const ads::AdServerConnection& adServer) {
    return {.server = adServer.endpoint(),
            .appId = game::build::kAppId,
            .version = game::build::kVersion,
            .failsToInitialize = false};
}

int runGame(const Options& o, const char* argv0, WindowRun window) {
    // Installed before the set-up, so that an early signal raises the flag instead of killing the
    // process.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::filesystem::path dataDir = engine::dataFolder(o.dataDir);
    std::filesystem::path assetsDir = engine::assetsFolder(o.assetsDir, argv0, MAZE_SOURCE_ASSETS);
    if (assetsDir.empty()) {
        engine::Log::error("the game's data folder was not found; give it with --assets-dir");
        return 2;
    }
    std::string locale = o.locale.empty() ? engine::localeFromEnvironment() : o.locale;
    // The ad server of the setting serves the whole run.
    ads::AdServerConnection adServer(assetsDir, {o.adServer, o.adCaFile});

    if (!wantsWindow(o)) return runHeadless(o, dataDir, assetsDir, locale, adServer);
    if (window) {
        // The context refers to the local adServer and must not be kept after the call. Any exit
        // code, 0 included, ends the run here; only an empty answer goes on to the fallback.
        std::optional<int> exitCode = window(o, {dataDir, assetsDir, locale, adServer, &gStop});
        if (exitCode) return *exitCode;
    }
    return playWithoutWindow(o, assetsDir, locale, adServer);
}

}  // namespace app
