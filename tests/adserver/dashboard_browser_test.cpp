// The dashboard in Debian's headless Chromium, as the maker uses it: the login form refuses a
// wrong password, takes the right one, and the page shows the seeded figures as charts (each bar
// drawn, longer for more) and tables, with nothing written to the console on any page.
// With MAZE_SCREENSHOT_DIR set, the dashboard's picture is written there (README).

#include <cstdlib>

#include "dashboard_fixture.hpp"
#include "devtools_browser.hpp"

namespace adserver_test {
namespace {

using nlohmann::json;

// The chart rows of one section as "label impressions clicks impressionBar clickBar", the bars'
// lengths as drawn (width, or height for the day columns).
const char* kChartRows = R"js(
  (section) => [...document.querySelectorAll('#' + section + ' svg.chart g.row')].map(g => {
    const size = r => { const b = r.getBBox(); return Math.round(section === 'per-day' ? b.height : b.width); };
    return [g.dataset.label, g.dataset.impressions, g.dataset.clicks,
            size(g.querySelector('rect.impressions')), size(g.querySelector('rect.clicks'))].join(' ');
  })
)js";

class DashboardInTheBrowser : public DashboardTest {};

TEST_F(DashboardInTheBrowser, LogsInRefusesAWrongPasswordAndDrawsTheSeededFigures) {
    ASSERT_TRUE(haveTool("chromium")) << "Debian's chromium is needed (scripts/setup.sh)";
    startServer(dashboardOptions());
    seedFigures();
    DevToolsBrowser browser(temp.path() / "profile");
    ASSERT_TRUE(browser.ready()) << browser.whyNot();
    const std::string base = server->baseUrl();

    ASSERT_TRUE(browser.open(base + "/admin"));
    EXPECT_EQ(browser.evaluate("location.pathname"), "/admin/login");
    auto typeAndSubmit = [&](const std::string& password) {
        return browser.evaluateAndWaitForLoad(
            "document.querySelector('#password').value = " + json(password).dump() +
            "; document.querySelector('form button').click();");
    };
    ASSERT_TRUE(typeAndSubmit("correct horse"));
    EXPECT_EQ(browser.evaluate("location.pathname"), "/admin/login");
    EXPECT_EQ(browser.evaluate("document.querySelector('.refused')?.textContent"),
              "Wrong user or password.");
    EXPECT_EQ(browser.evaluate("document.querySelectorAll('svg.chart').length"), 0);

    ASSERT_TRUE(typeAndSubmit(kPassword));
    EXPECT_EQ(browser.evaluate("location.pathname"), "/admin");
    EXPECT_EQ(browser.evaluate("document.cookie"), "") << "the session cookie is HttpOnly";
    auto rows = [&](const char* section) {
        return browser.evaluate("(" + std::string(kChartRows) + ")('" + section + "')");
    };
    // Bars on one scale per chart: 400 px for the campaigns' and placements' largest figure, 156
    // px for the days'.
    EXPECT_EQ(rows("per-day"),
              json({"2026-03-28 3 1 78 26", "2026-03-29 6 1 156 26", "2026-07-02 5 1 130 26"}));
    EXPECT_EQ(rows("per-campaign"),
              json({"CampanyaPorDefecto 3 0 171 0", "crest-carreras-mini 4 1 229 57",
                    "crest-laberinto-3d 0 0 0 0", "crest-torre-bloques 7 2 400 114"}));
    EXPECT_EQ(rows("per-placement"), json({"B-1 7 2 400 114", "I-1 4 1 229 57", "I-2 3 0 171 0"}));
    EXPECT_EQ(browser.evaluate("document.querySelector('.totals').textContent"),
              "14 impressions3 clicksCTR 21.4 %");
    // The stylesheet applied (a page without it would still show the figures).
    EXPECT_EQ(browser.evaluate("getComputedStyle(document.querySelector('header')).display"),
              "flex");

    if (const char* dir = std::getenv("MAZE_SCREENSHOT_DIR")) {
        fs::create_directories(dir);
        writeFile(fs::path(dir) / "adserver-dashboard.png", browser.screenshot());
    }
    for (const std::string& line : browser.console()) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace adserver_test
