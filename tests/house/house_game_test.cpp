// The house network in the real game, headless, against the embedded ad server: what a player
// who waits on the main menu and opens the level menu gets when the other networks have nothing;
// and what the ad server counts of the pages the game really shows.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "server_process.hpp"
#include "tests/support/chromium.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace house_test {
namespace {

using testing_support::shellQuote;

std::string runGame(const testing_support::TempFolder& folder, const std::string& script,
                    const std::string& extra = "") {
    std::ofstream(folder.path() / "script.txt") << script;
    std::string command =
        shellQuote(std::string(MAZE_BIN_DIR) + "/maze3d") + " --headless --data-dir " +
        shellQuote((folder.path() / "data").string()) + " --script " +
        shellQuote((folder.path() / "script.txt").string()) + " " + extra + " 2>&1";
    testing_support::CommandResult r = testing_support::runCommand(command);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

TEST(HouseInTheGame, TheLevelMenuGetsAHouseBannerWhenNoOtherNetworkFills) {
    testing_support::TempFolder folder;
    std::string log =
        runGame(folder, "wait 3.5s\nclick btnPlay\nwait 2s\n", "--sdk-fill admob=0,unity=0");
    const std::size_t request = log.find("aaa InNuestraController-70: http://127.0.0.1:");
    ASSERT_NE(request, std::string::npos) << log;
    EXPECT_NE(log.find("/get_campanas_cliente?pais=US&idioma=en&categorias[]=puzzle"
                       "&categorias[]=arcade&plataforma=Android&user=admin&id=1&version=1",
                       request),
              std::string::npos);
    const std::size_t banner =
        log.find("aaa InNuestraController-207: CallOnLoaded[http://127.0.0.1:");
    ASSERT_NE(banner, std::string::npos) << log;
    EXPECT_GT(banner, request);
    EXPECT_NE(log.find("/publi/campanyas/torre-bloques/banner.html?enviar_eventos=true", banner),
              std::string::npos);
}

TEST(HouseInTheGame, TheUrlStepShowsAnAddressFullScreen) {
    testing_support::TempFolder folder;
    // A name that is no address is a page packaged with the game, shown from its copy.
    std::string log = runGame(folder, "wait 1s\nad url pages/laberinto_local.html\nwait 0.2s\n",
                              "--ad-server off --locale en_US");
    const std::string copy =
        "file://" + (folder.path() / "data/pages/laberinto_local.html").string();
    EXPECT_NE(log.find("aaa InNuestraController-387: CallOnLoaded[" + copy + "]"),
              std::string::npos)
        << log;
}

// The pages a headless game shows (the addresses it builds itself, tracking parameters and all)
// opened in a real browser, where their scripts report each impression: the ad server counts
// every one, the default banner's under the default pages' campaign. The server's campaigns have
// no Android banner here, so both menus show the default one.
TEST(HouseInTheGame, TheServerCountsTheImpressionOfEveryPageTheGameShows) {
    if (testing_support::runCommand("command -v chromium").exitCode != 0)
        GTEST_SKIP() << "Debian's chromium is needed (scripts/setup.sh)";
    testing_support::TempFolder folder;
    const std::string db = (folder.path() / "ads.db").string();
    const std::string seed = (folder.path() / "seed.sql").string();
    {
        std::ifstream in(std::string(MAZE_SOURCE_ASSETS) + "/adserver/seed.sql");
        std::ofstream out(seed);
        // Every campaign's banner is for the other platform.
        for (std::string line; std::getline(in, line);) {
            if (line.find("'Banner',") != std::string::npos)
                line = std::regex_replace(line, std::regex("'Android'"), "'iOS'");
            out << line << "\n";
        }
    }
    adserver_test::ServerProcess server(
        {adserver_test::adserverBinary(), "--db", db, "--seed", seed});
    const int port = server.listeningPort();
    ASSERT_GT(port, 0);
    const std::string log = runGame(
        folder, "wait 3.5s\nclick btnPlay\nwait 3s\n",
        "--ad-server http://127.0.0.1:" + std::to_string(port) + " --sdk-fill admob=0,unity=0");

    std::vector<std::string> pages;
    static const std::regex loaded(R"(CallOnLoaded\[(http[^\]]*enviar_eventos=true[^\]]*)\])");
    for (std::sregex_iterator it(log.begin(), log.end(), loaded), end; it != end; ++it)
        pages.push_back((*it)[1]);
    ASSERT_EQ(pages.size(), 3u) << log;  // two banners and the level menu's interstitial
    int defaults = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].find("&id_campanya=defecto&") != std::string::npos) ++defaults;
        std::vector<std::string> console = testing_support::pageConsole(
            pages[i], folder.path() / ("profile-" + std::to_string(i)));
        EXPECT_TRUE(console.empty()) << pages[i] << ":\n" << console.front();
    }
    EXPECT_EQ(defaults, 2);
    EXPECT_EQ(server.stopWith(SIGTERM), 0);

    // The report: one line per campaign, its impressions and clicks last.
    testing_support::CommandResult report = testing_support::runCommand(
        shellQuote(adserver_test::adserverBinary()) + " --db " + shellQuote(db) + " --report");
    auto counted = [&](const std::string& campaign) {
        std::istringstream lines(report.output);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with(campaign + " ")) continue;
            std::istringstream words(line);
            std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
            return w.size() >= 2 ? w[w.size() - 2] + " " + w.back() : line;
        }
        return std::string("<no line>");
    };
    EXPECT_EQ(counted("CampanyaPorDefecto"), "2 0") << report.output;
    EXPECT_EQ(counted("crest-torre-bloques"), "1 0") << report.output;
}

}  // namespace
}  // namespace house_test
