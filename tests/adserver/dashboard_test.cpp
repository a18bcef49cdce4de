// The dashboard over plain HTTP: who gets in, what the session cookie says, that every server
// knows every session, and that the figures are the report's. Days are the maker's.

#include <chrono>
#include <regex>

#include "adserver/storage/time_zone.hpp"
#include "dashboard_fixture.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;
// The steps build on one another: the token from the one good login is used for the page, then
// altered, then refused a logout and at last logged out, so the order matters.
TEST_F(DashboardTest, OnlyTheRightPasswordGetsInAndTheCookieKeepsToTheDashboard) {
    startServer(dashboardOptions());
    const std::string base = server->baseUrl();
    auto before = TestClient(base).get("/admin");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->status, 303);
    EXPECT_EQ(before->header("Location"), "/admin/login");
    auto form = TestClient(base).get("/admin/login");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->header("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    EXPECT_EQ(form->header("Cache-Control"), "no-store");

    // The empty string, a first word alone, the whole phrase short of its last letter (a plus sign
    // is a space in a form body), and an x followed by an encoded zero byte. A comparison by
    // prefix would let some of these in.
    for (const std::string wrong : {"", "correct", "correct+horse+batter", "x%00"}) {
        // Taken before the request, so the 900 ms covers the whole round trip. With four wrong
        // passwords this loop alone lasts at least 3.6 seconds.
        const auto start = std::chrono::steady_clock::now();
        auto refused = login(base, wrong);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 303) << wrong;
        EXPECT_EQ(refused->header("Location"), "/admin/login?refused") << wrong;
        EXPECT_FALSE(refused->hasHeader("Set-Cookie")) << wrong;
        // A refusal is slow on purpose: it is what a guesser pays per guess.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms) << wrong;
    }

    EXPECT_NE(TestClient(base).get("/admin/login?refused")->body.find("Wrong user or password"),
              std::string::npos);
    auto in = login(base, "correct+horse+battery");  // as a browser writes the form
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 303);
    EXPECT_EQ(in->header("Location"), "/admin");
    const std::string cookie = in->header("Set-Cookie");
    for (const char* part : {"; Path=/admin", "; HttpOnly", "; SameSite=Strict", "; Max-Age="})
        EXPECT_NE(cookie.find(part), std::string::npos) << cookie;
    // These options set no publicUrl and the client speaks plain HTTP; the https case is in the
    // next test.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain http has no secure cookie";
    const std::string token = sessionCookie(in);
    // sessionCookie gives an empty string when the header holds no 64 hex digits. Stopping here
    // keeps the write to altered[0] below from touching an empty string.
    ASSERT_EQ(token.size(), 64u) << cookie;
    auto page = dashboard(base, token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<svg class=\"chart\""), std::string::npos);
    // A made-up or altered token is no session.
    std::string altered = token;
    // The replacement is another hex digit, so the altered token keeps the shape of a real one and
    // can be refused only because no session has it.
    altered[0] = altered[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(dashboard(base, altered)->status, 303);

    // Logging out takes the session's form token, like every form, and ends the session for good.
    auto withoutToken =
        TestClient(base).post("/admin/logout", "", "application/x-www-form-urlencoded",
                              {{"Cookie", "maze_admin=" + token}, {"Origin", base}});
    // Cookie and origin are both right here, so the missing form token alone causes the 403. The
    // 200 that follows shows the refused logout left the session alive.
    EXPECT_EQ(withoutToken->status, 403);
    EXPECT_EQ(dashboard(base, token)->status, 200);
    // csrfToken works the form token out from the session token, so the page need not be searched
    // for it. The logout's own answer is not looked at; the 303 below is the proof that it worked.
    TestClient(base).post("/admin/logout", "csrf=" + adserver::csrfToken(token),
                          "application/x-www-form-urlencoded",
                          {{"Cookie", "maze_admin=" + token}, {"Origin", base}});
    EXPECT_EQ(dashboard(base, token)->status, 303);
    // Other forms are still refused.
    EXPECT_EQ(TestClient(base).post("/admin", "x=1", "text/plain")->status, 405);
}

TEST_F(DashboardTest, EveryServerKnowsEverySessionAndHttpsMakesTheCookieSecure) {
    auto options = dashboardOptions();
    startServer(options);
    // The first server is already running, so these settings are for the second one, which shares
    // its database path.
    options.host = "127.0.0.1";
    options.publicUrl = "https://ads.example.org";  // behind a proxy that speaks https
    adserver::Server second(options);
    ASSERT_TRUE(second.start().ok());
    auto in = login(second.baseUrl(), kPassword);
    ASSERT_TRUE(in);
    EXPECT_NE(in->header("Set-Cookie").find("; Secure"), std::string::npos);
    const std::string token = sessionCookie(in);
    // The session was opened on the second server and is shown to the first. The test carries the
    // token by hand, so the Secure attribute does not hold it back over plain HTTP.
    EXPECT_EQ(dashboard(server->baseUrl(), token)->status, 200) << "a session is in the database";
}

// Two outcomes are told apart: with an empty hash the server runs and the dashboard's paths answer
// 404, while a malformed hash or an unusable zone stops the server from starting at all.
TEST_F(DashboardTest, WithoutAGoodHashOrZoneThereIsNoDashboard) {
    auto off = dashboardOptions();
    off.adminPasswordHash.clear();
    startServer(off);
    EXPECT_EQ(get("/admin")->status, 404);
    EXPECT_EQ(TestClient(server->baseUrl()).post("/admin/login", "password=", "text/plain")->status,
              404);
    server->stop();

    // Each case spoils one setting only. The bad hashes come with a valid zone, and the bad zones
    // with an empty hash, so a zone is checked even when the dashboard is off.
    struct Case {
        const char* what;
        std::string hash;
        std::string zone;
    } cases[] = {
        {"a password instead of a hash", "secret", "UTC"},
        {"a hash of an unknown method", "$9$abc$defghijklmnop", "UTC"},
        {"an unknown zone", "", "Nowhere/Town"},
        {"a path for a zone", "", "../../etc/passwd"},
    };
    for (const Case& c : cases) {
        auto o = dashboardOptions();
        o.adminPasswordHash = c.hash;
        o.timeZone = c.zone;
        adserver::Server s(o);
        EXPECT_FALSE(s.start().ok()) << c.what;
    }
}

// The rows of one of the dashboard's tables, "label impressions clicks" each.
std::vector<std::string> tableRows(const std::string& html, const std::string& section) {
    std::vector<std::string> rows;
    // Cuts out one section so that rows of the other tables cannot match. If the section is
    // absent, from is npos and substr throws std::out_of_range, so the test fails instead of
    // comparing an empty list.
    const auto from = html.find("<section id=\"" + section + "\"");
    const auto to = html.find("</section>", from);
    const std::string part = html.substr(from, to - from);
    // The optional group skips one plain cell between the label and the two numbers, and cells
    // after them are ignored. A row with cells B-1, 7 and 2 becomes "B-1 7 2".
    const std::regex row(
        "<tr><td>([^<]*)</td>(?:<td>[^<]*</td>)?<td class=\"n\">([0-9]+)</td><td class=\"n\">"
        "([0-9]+)</td>");
    for (std::sregex_iterator it(part.begin(), part.end(), row), end; it != end; ++it)
        rows.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    return rows;
}

TEST_F(DashboardTest, TheFiguresAreTheReportsWithTheMakersDays) {
    startServer(dashboardOptions());
    seedFigures();
    const std::string token = sessionCookie(login(server->baseUrl(), kPassword));
    auto page = dashboard(server->baseUrl(), token);
    ASSERT_TRUE(page);
    const std::string& html = page->body;
    // The 29th adds 2 and 4 impressions from 23:30 UTC on the 28th. Days cut at UTC midnight would
    // give 9 and 2 on 28 March, and 1 July in place of the 2nd.
    EXPECT_EQ(tableRows(html, "per-day"),
              (std::vector<std::string>{"2026-03-28 3 1", "2026-03-29 6 1", "2026-07-02 5 1"}));
    // A campaign without events still has its row, with zeros. For crest-torre-bloques, 3 + 2 + 2
    // impressions make 7 and 1 + 1 clicks make 2.
    EXPECT_EQ(tableRows(html, "per-campaign"),
              (std::vector<std::string>{"CampanyaPorDefecto 3 0", "crest-carreras-mini 4 1",
                                        "crest-laberinto-3d 0 0", "crest-torre-bloques 7 2"}));
    EXPECT_EQ(tableRows(html, "per-placement"),
              (std::vector<std::string>{"B-1 7 2", "I-1 4 1", "I-2 3 0"}));
    EXPECT_NE(html.find("14 impressions"), std::string::npos);
    // 3 clicks in 14 impressions are 21.43 %, shown with one decimal.
    EXPECT_NE(html.find("CTR 21.4 %"), std::string::npos);

    // The report reads the same figures, on the same days.
    const std::string report = server->report();
    // The line breaks at both ends make each match a whole line, so the column widths are checked
    // too.
    for (const char* line : {"\n2026-03-28                     3       1\n",
                             "\n2026-03-29                     6       1\n",
                             "\n2026-07-02                     5       1\n"})
        EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(report.find("day (Europe/Madrid)"), std::string::npos) << report;
}

TEST(TimeZone, DaysBeginAtTheZonesMidnightSummerTimeIncluded) {
    auto madrid = adserver::TimeZone::load("Europe/Madrid");
    ASSERT_TRUE(madrid.ok()) << madrid.error();
    auto kolkata = adserver::TimeZone::load("Asia/Kolkata");
    ASSERT_TRUE(kolkata.ok()) << kolkata.error();
    const adserver::TimeZone utc;
    // The cases point into madrid and kolkata, which must outlive them. Between the third and
    // fourth rows one real hour passes, yet the local clock goes from 01:30 to 03:30.
    struct Case {
        const adserver::TimeZone* zone;
        std::int64_t utcSeconds;
        const char* local;
    } cases[] = {
        {&utc, 0, "1970-01-01 00:00"},
        {&madrid.value(), 1774737000, "2026-03-28 23:30"},  // winter, UTC+1
        {&madrid.value(), 1774744200, "2026-03-29 01:30"},  // 00:30 UTC: still UTC+1
        {&madrid.value(), 1774747800, "2026-03-29 03:30"},  // 01:30 UTC: summer time, UTC+2
        {&madrid.value(), 1782945000, "2026-07-02 00:30"},
        {&kolkata.value(), 1782945000, "2026-07-02 04:00"},  // UTC+5:30
        {&utc, -86400, "1969-12-31 00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.zone->dateTime(c.utcSeconds), c.local) << c.zone->name() << " " << c.utcSeconds;
    EXPECT_EQ(madrid.value().date(1774744200), "2026-03-29");
}

}  // namespace
}  // namespace adserver_test
