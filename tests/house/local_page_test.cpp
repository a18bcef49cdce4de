// Pages packaged with the app: copied into the data folder with their picture and script, and
// never read or written outside those two folders.

#include <gtest/gtest.h>

#include <fstream>

#include "ads/house/local_page_copy.hpp"
#include "tests/house/house_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace house_test {
namespace {

namespace fs = std::filesystem;

// Each name is judged after its percent escapes are undone, including nested ones:
// "%252e%252e/x.html" decodes to "%2e%2e/x.html" and only then to "../x.html", so a single
// decoding would let it through. Dots count only as a whole path segment, which is why "a..b.html"
// stays allowed, while a backslash separates segments just as a slash does.
TEST(LocalPage, NamesThatLeaveTheirFolderAreRefusedInEveryForm) {
    struct Case {
        const char* name;
        bool confined;
    } cases[] = {
        {"pages/laberinto_local.html", true},
        {"x.html", true},
        {"a..b.html", true},
        {"/etc/passwd.html", false},
        {"../x.html", false},
        {"pages/../../x.html", false},
        {"..", false},
        {"%2e%2e/x.html", false},
        {"%2E%2E%2Fx.html", false},
        {"%252e%252e/x.html", false},
        {"%2fetc/x.html", false},
        {"a\\..\\x.html", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ads::confinedName(c.name), c.confined) << c.name;
}

// The query is split off before the file is looked up and put back on the file address, so the
// page's script can still read its parameters. The picture and script are found by the page's own
// base name.
TEST(LocalPage, ThePageGoesWithItsPictureAndScriptAndKeepsItsQuery) {
    testing_support::TempFolder data;
    ads::LocalPage page = ads::copyLocalPage("pages/laberinto_local.html?enviar_eventos=true&a=1",
                                             MAZE_SOURCE_ASSETS, data.path());
    ASSERT_TRUE(page.address) << page.problem;
    EXPECT_EQ(*page.address, "file://" + (data.path() / "pages/laberinto_local.html").string() +
                                 "?enviar_eventos=true&a=1");
    for (const char* file : {"laberinto_local.html", "laberinto_local.jpg", "laberinto_local.js"}) {
        std::ifstream copy(data.path() / "pages" / file, std::ios::binary),
            original(fs::path(MAZE_SOURCE_ASSETS) / "pages" / file, std::ios::binary);
        std::string a((std::istreambuf_iterator<char>(copy)), {}),
            b((std::istreambuf_iterator<char>(original)), {});
        // Two files that cannot be opened would both read as empty strings and compare equal, so
        // the packaged original has to have content before the comparison means anything.
        EXPECT_FALSE(b.empty()) << file;
        EXPECT_EQ(a, b) << file;
    }
    // Nothing is written for a refused name, nor for a page that is not packaged.
    EXPECT_FALSE(
        ads::copyLocalPage("../pages/laberinto_local.html", MAZE_SOURCE_ASSETS, data.path() / "sub")
            .address);
    EXPECT_FALSE(ads::copyLocalPage("pages/none.html", MAZE_SOURCE_ASSETS, data.path()).address);
    // The refused copy was aimed at a folder that did not exist yet, so its absence shows that the
    // name is checked before any directory is created.
    EXPECT_FALSE(fs::exists(data.path() / "sub"));
    EXPECT_FALSE(fs::exists(data.path() / "pages" / "none.jpg"));
}

// The relative url is neither https nor loopback, yet the page loads because it is first copied
// and its address replaced by the copy's file address. The flag and tracking parameters are then
// added as for a remote page.
TEST(LocalPage, ACampaignResourceNamingAPackagedPageIsShownFromItsCopy) {
    HouseRun run;
    run.house().readCampaigns(R"([{"_id": "local", "id_app": 2, "recursos": [
        {"id": "l-inter", "url": "pages/laberinto_local.html", "tipo": "Interstitial"}]}])");
    run.house().mostrarInterstitial(0);
    run.frames(3);
    auto loads = run.platform().webViews().loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].loaded) << loads[0].error;
    EXPECT_TRUE(
        loads[0].url.starts_with("file://" + run.dataDir().string() +
                                 "/pages/laberinto_local.html?enviar_eventos=true&app_origen=1"))
        << loads[0].url;
    EXPECT_TRUE(
        testing_support::LogCapture::contains("aaa InNuestraController-387: CallOnLoaded[file://"));
}

}  // namespace
}  // namespace house_test
