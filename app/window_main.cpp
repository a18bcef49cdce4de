// maze3d-window: the game with the desktop backend linked in. maze3d starts it (in its own
// place, same arguments) when a run wants a window, so a headless run never loads SDL, OpenGL
// or the web view's libraries. Run by hand it is the same game as maze3d.

#include <memory>
#include <optional>

#include "ads/server_setting/ad_server_connection.hpp"
#include "app/ad_closer.hpp"
#include "app/autoplay.hpp"
#include "app/game_run.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/desktop/desktop_platform.hpp"
#include "platform/sdk/ad_views.hpp"
#include "platform/sdk/locale_device_bridge.hpp"

namespace {

std::optional<int> playInWindow(const app::Options& o, const app::RunContext& run) {
    desktop::DesktopOptions d;
    d.fullscreen = o.fullscreen;
    d.frames = o.frames > 0 ? int(o.frames) : 0;
    d.screenshot = o.screenshot;
    d.locale = o.locale;
    d.assetsDir = run.assetsDir;
    // SIGINT and SIGTERM end the window as closing it does: the run ends normally and the
    // settings are saved on the way out.
    d.stopRequested = run.stopRequested;
    // The autopilot in the window is the player: it closes the ads it meets itself.
    std::optional<app::AdCloser> closer;
    std::optional<app::AutoplayDriver> autoplay;
    d.beforeFrame = [&](engine::Runtime& rt) {
        if (!autoplay) return true;
        autoplay->beforeFrame(rt, closer->beforeFrame(rt));
        return !autoplay->done();
    };
    std::unique_ptr<desktop::DesktopPlatform> platform = desktop::DesktopPlatform::create(d);
    if (!platform) return std::nullopt;
    sdk::LocaleDeviceBridge bridge(platform->device());
    sdk::SimulatedSdks sdks({.clock = sdk::SdkClock::Mode::Real,
                             .simulatedUser = false,
                             .settings = o.sdk,
                             .analytics = app::analyticsConfig(run.adServer)});
    if (o.autoplay()) {
        closer.emplace(sdks, o.sdk.userCloseSeconds);
        autoplay.emplace(o.autoplayFrom, o.autoplayTo);
    }
    engine::Runtime rt(platform->services(bridge, sdks), {run.dataDir, run.assetsDir});
    sdk::AdViews::attach(rt, sdks.screen(), sdks.clock());
    app::boot(rt, o, run.adServer);
    if (o.analyticsCover > 0) sdks.analytics().coverGame(o.analyticsCover);
    int exitCode = platform->run(rt);
    if (*run.stopRequested) engine::Log::info("stopped by a signal");
    if (autoplay && exitCode == 0) exitCode = autoplay->exitCode();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::toStandardError();
    app::CommandLine line = app::readCommandLine(argc, argv);
    if (!line.options) return line.exitCode;
    return app::runGame(*line.options, argv[0], &playInWindow);
}
