// The real game with its ad-server setting: the embedded server in process, and the maze3d binary
// with the server embedded and off.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/mediation/config_server.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/command.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace mediation_test {
namespace {

using ads::PubliController;

// Steps the game in real time until `done`; the configuration arrives from another thread.
bool stepUntil(testing_support::GameHarness& h, const std::function<bool()>& done) {
    // Uses runUntil's default limit of ten seconds and gives false when it runs out, so callers
    // wrap it in ASSERT_TRUE instead of going on with a game that is not ready.
    return runUntil([&] { h.step(); }, done);
}

// Finds the first entry at or after `from` whose whole text equals `text`. A miss gives
// log.size(), one past the last index, so "found" is written as index < size. A missed result can
// be passed on as `from`: the loop does not run and the next search misses too.
std::size_t indexOf(const std::vector<engine::LogEntry>& log, const std::string& text,
                    std::size_t from = 0) {
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].text == text) return i;
    return log.size();
}

ads::AdServerSettingOptions serverSetting(std::string setting) {
    ads::AdServerSettingOptions options;
    options.setting = std::move(setting);
    return options;
}

TEST(GameAds, TheEmbeddedServerConfiguresTheRunAndTheNextSceneLoadAsksForAds) {
    ads::AdServerConnection connection(testing_support::GameHarness::assetsDir(),
                                       serverSetting("embedded"));
    ASSERT_TRUE(connection.endpoint());
    testing_support::GameHarness h({.adServer = connection.endpoint()});
    h.boot();
    ASSERT_TRUE(stepUntil(h, [&] { return h.logged(kApplied); }));

    // The sample data of the maze game replaced the built-in values.
    PubliController* pc = PubliController::publiController;
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->tiempoEntreInterstitials, 120);
    EXPECT_EQ(pc->tiempos_entre_inters, (ads::IntList{30, 60, 90}));
    EXPECT_EQ(PubliController::ubicacionesBanners[0].id, "Laberinto3D-Banner-320x50px-1");
    EXPECT_TRUE(PubliController::ubicacionesInters[1].ignorarTiempos);
    EXPECT_TRUE(PubliController::manejadoresRedes.has_value());

    testing_support::LogCapture::clear();
    ASSERT_TRUE(h.click("btnPlay"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Levels));
    std::vector<engine::LogEntry> log = testing_support::LogCapture::entries();
    std::size_t banner = indexOf(log, "aaa PubliController-290: Cargando Banner 0");
    std::size_t inter = indexOf(log, "aaa11: Cargando Inter 0", banner);
    ASSERT_LT(banner, log.size());
    ASSERT_LT(inter, log.size());
    // Both walks reach the first network of their waterfall, AdMob.
    EXPECT_LT(indexOf(log, "aaa: Lanzando Banner Admob", banner), inter);
    EXPECT_LT(indexOf(log, "aaa: Lanzando Inter Admob", inter), log.size());
}

TEST(GameAds, AnAddressSettingSendsTheGameToThatServerAndOnlyOverHttpsOrLoopback) {
    ConfigServer server;
    server.setBody(R"([{"tiempo_entre_inter": 45, "tiempo_entre_inters": [], "categories": [],
                        "ubicaciones": [{"id_ubicacion": "X-1", "nombre_ubicacion": "banner",
                                         "orden_redes": ["Nuestra"]}]}])");
    {
        ads::AdServerConnection connection(testing_support::GameHarness::assetsDir(),
                                           serverSetting(server.baseUrl() + "/"));
        testing_support::GameHarness h({.adServer = connection.endpoint()});
        h.boot();
        ASSERT_TRUE(stepUntil(h, [&] { return h.logged(kApplied); }));
        EXPECT_EQ(server.requests(),
                  std::vector<std::string>{"/get_app_cliente?id=1&version=1&user=admin"});
        EXPECT_EQ(PubliController::publiController->tiempoEntreInterstitials, 45);
    }
    // Plain http to another machine is refused by the setting itself: nothing is ever sent.
    ads::AdServerConnection connection(testing_support::GameHarness::assetsDir(),
                                       serverSetting("http://example.org"));
    EXPECT_FALSE(connection.endpoint());
    testing_support::GameHarness h({.adServer = connection.endpoint()});
    h.boot();
    ASSERT_TRUE(stepUntil(h, [&] { return h.logged(kFailed); }));
    EXPECT_TRUE(h.logged("no ad server in this run"));
    EXPECT_FALSE(PubliController::manejadoresRedes);
}

// Runs the maze3d binary on a fresh data folder and gives its exit status and everything it wrote.
testing_support::CommandResult runGame(const std::string& arguments) {
    testing_support::TempFolder data;
    return testing_support::runCommand(
        std::string(MAZE_BIN_DIR) + "/maze3d --headless --data-dir " + data.path().string() +
        " --assets-dir " + MAZE_SOURCE_ASSETS + " " + arguments + " 2>&1");
}

TEST(GameAds, TheBinaryWithAdsOffLogsTheFailureAndPlaysOn) {
    testing_support::CommandResult out = runGame("--ad-server off --autoplay 1-1");
    // Having no ad server must not change the exit status or keep the level from being won. The
    // output is attached to the checks because the binary runs in another process.
    EXPECT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("no ad server in this run"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("won 1 of 1 levels"), std::string::npos) << out.output;
}

TEST(GameAds, TheBinaryEmbedsTheServerByDefault) {
    // The headless clock waits for the answer over loopback; then on to the level menu.
    testing_support::TempFolder folder;
    const std::filesystem::path script = folder.path() / "ads.script";
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // written before the binary opens it.
    std::ofstream(script) << "wait 60\nclick btnPlay\nwait 120\n";
    testing_support::CommandResult out = runGame("--script " + script.string());
    EXPECT_EQ(out.exitCode, 0) << out.output;
    std::size_t applied = out.output.find(kApplied);
    ASSERT_NE(applied, std::string::npos) << out.output;
    EXPECT_NE(out.output.find("get_app_cliente?id=1&version=1&user=admin"), std::string::npos);
    // Each search starts where the previous one matched: configuration applied, then banner
    // request, then interstitial request.
    std::size_t banner = out.output.find("aaa PubliController-290: Cargando Banner 0", applied);
    ASSERT_NE(banner, std::string::npos) << out.output;
    EXPECT_NE(out.output.find("aaa11: Cargando Inter 0", banner), std::string::npos) << out.output;
}

// A player who waits on the main menu, opens the level menu and closes the interstitial there.
std::string playerWhoOpensTheLevelMenu(const std::string& arguments,
                                       const std::string& settings = "") {
    testing_support::TempFolder folder;
    const std::filesystem::path script = folder.path() / "player.script";
    std::ofstream(script) << "wait 3.5s\nclick btnPlay\nwait 3s\nad close\n";
    testing_support::TempFolder data;
    // Written before the binary starts, so it reads these as the player's stored settings. Without
    // `settings` the data folder stays empty, as for a first start.
    if (!settings.empty()) std::ofstream(data.path() / "settings.txt") << settings;
    testing_support::CommandResult out =
        testing_support::runCommand(std::string(MAZE_BIN_DIR) + "/maze3d --headless --data-dir " +
                                    data.path().string() + " --assets-dir " + MAZE_SOURCE_ASSETS +
                                    " --script " + script.string() + " " + arguments + " 2>&1");
    // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function
    // that gives a string.
    EXPECT_EQ(out.exitCode, 0) << out.output;
    return out.output;
}

TEST(GameAds, AWaterfallOfRealAdaptersFillsTheLevelMenuAndHandsOnWhenANetworkHasNothing) {
    std::string out = playerWhoOpensTheLevelMenu("");
    std::size_t loaded = out.find("aaa: Inter Admob-> HandleAdLoaded event received");
    // Both the banner and the interstitial are searched for after this line, but not in relation
    // to each other. If it is missing, the searches starting from npos miss as well.
    std::size_t banner = out.find("auxConBanner mostrarBanner 0", loaded);
    std::size_t shown = out.find("aaa InAdmobController-122: Mostrando inter Admob", loaded);
    EXPECT_NE(loaded, std::string::npos) << out;
    EXPECT_NE(banner, std::string::npos) << out;
    EXPECT_NE(shown, std::string::npos) << out;
    EXPECT_NE(out.find("aaa PubliController-94: Interstitial Abierto: Admob", shown),
              std::string::npos);

    // With Admob's fill set to 0 the request is handed on, so Unity shows the interstitial and
    // Admob's line must not appear anywhere in the output.
    out = playerWhoOpensTheLevelMenu("--sdk-fill admob=0");
    EXPECT_NE(out.find("aaa:  UnityAds MostrarInterstitial"), std::string::npos) << out;
    EXPECT_EQ(out.find("Mostrando inter Admob"), std::string::npos) << out;
}

TEST(GameAds, ARejectedAnswerMakesEveryAdmobRequestNonPersonalised) {
    std::string out = playerWhoOpensTheLevelMenu("", "maze3d-settings 1\nGDPR_Aceptado 2\n");
    std::size_t requests = 0;
    // Visits each Admob load line. Going on from at + 1 steps past the current match, which would
    // otherwise be found again without end.
    for (std::size_t at = out.find("admob sdk: load "); at != std::string::npos;
         at = out.find("admob sdk: load ", at + 1)) {
        ++requests;
        // Cuts out the single line, so an npa=1 belonging to another request cannot satisfy the
        // check.
        std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(line.find(" npa=1"), std::string::npos) << line;
    }
    // The loop above passes when it finds no line at all, so this lower bound makes sure that
    // requests were really examined.
    EXPECT_GE(requests, 3u) << out;  // interstitials and the level menu's banner
    // The same stored answer reaches the other network too, as a missing consent at its
    // initialisation.
    EXPECT_NE(out.find("unity sdk: initialize 5712345 test=true consent=false"), std::string::npos);
}

// Headless, every timed rule of the ad layer reads game time: one script, run three times (the
// third paused for five seconds in the middle), meets the same ads in the same frames. It asks
// for an interstitial every 20 s, 21 times over 400 s; the sample app's gaps (30, 60 and 90 s,
// then 120 s, the first one used up by the first request) let through the requests at 0, 80,
// 180 and 320 s, in the very frames they were asked in.
TEST(GameAds, OneScriptMeetsTheSameAdsInTheSameFramesPausedOrNot) {
    testing_support::TempFolder folder;
    const std::string script = (folder.path() / "pacing.txt").string();
    {
        std::ofstream out(script);
        out << "wait 3s\n";
        for (int request = 0; request < 21; ++request) {
            out << "ad interstitial 0\n";
            for (int frame = 0; frame < 1200; ++frame) out << "wait 1\nlog .\n";
        }
    }
    // The game's log without what differs between runs on purpose: the embedded server's port
    // and the impression ids. The server's own lines come from its threads, when it answers. The
    // paused run is stopped once it has asked for five interstitials, for five seconds of the
    // machine's time.
    auto run = [&](bool pause) {
        testing_support::TempFolder data;
        const std::string log = (data.path() / "log.txt").string();
        std::string command = testing_support::shellQuote(std::string(MAZE_BIN_DIR) + "/maze3d") +
                              " --headless --data-dir " +
                              testing_support::shellQuote((data.path() / "data").string()) +
                              " --assets-dir " + testing_support::shellQuote(MAZE_SOURCE_ASSETS) +
                              " --script " + testing_support::shellQuote(script) + " 2>" +
                              testing_support::shellQuote(log);
        // The paused game ignores SIGHUP: a stopped process whose process group is left without
        // a parent outside it (as under some test runners) is sent SIGHUP by the kernel.
        if (pause)
            command = "(trap '' HUP; exec " + command +
                      ") & game=$!; until [ \"$(grep -c 'Cargando Inter' " +
                      testing_support::shellQuote(log) +
                      ")\" -ge 5 ]; do sleep 0.001; done; kill -STOP $game; "
                      // Stopped in the middle of the run, not after it.
                      "grep -q 'adserver: stopped' " +
                      testing_support::shellQuote(log) +
                      " && exit 3; sleep 5; kill -CONT $game; wait $game";
        EXPECT_EQ(testing_support::runCommand(command).exitCode, 0);
        std::ifstream in(log);
        std::vector<std::string> lines;
        static const std::regex port("127\\.0\\.0\\.1:[0-9]+"),
            impression("id_impresion=[0-9a-f]+");
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("INFO  adserver: "))
                lines.push_back(std::regex_replace(std::regex_replace(line, port, "HOST"),
                                                   impression, "id_impresion=ID"));
        return lines;
    };
    // The first line where two logs part, or none.
    auto parting = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i])
                return "line " + std::to_string(i + 1) + ": " + (i < a.size() ? a[i] : "<end>") +
                       " | " + (i < b.size() ? b[i] : "<end>");
        return std::string();
    };
    const std::vector<std::string> first = run(false);
    EXPECT_EQ(parting(first, run(false)), "");
    EXPECT_EQ(parting(first, run(true)), "");

    std::vector<long> passedAt;  // frames into the requests, counted by the script's marks
    long frame = 0;
    for (const std::string& line : first) {
        if (line == "INFO  .") ++frame;
        if (line == "INFO  aaa: Lanzando Inter Admob") passedAt.push_back(frame);
    }
    EXPECT_EQ(frame, 21 * 1200);
    EXPECT_EQ(passedAt, (std::vector<long>{0, 80 * 60, 180 * 60, 320 * 60}));
}

}  // namespace
}  // namespace mediation_test
