// The house network in the real game, headless, against the embedded ad server: what a player
// who waits on the main menu and opens the level menu gets when the other networks have nothing.

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace house_test
