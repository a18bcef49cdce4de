// The maker's console in Debian's headless Chromium, as editors and viewers use it, on SQLite and
// on PostgreSQL: an editor moves a network up a waterfall, sees what the game will get, saves,
// and a headless game against the server then hands on in the new order; undoing the change
// brings the old answer back byte for byte. A viewer gets no form; a change the game would
// refuse is shown with its reason and leaves the database as it was; of two editors saving the
// same app one wins and the other gets the conflict; uploads with a parent-folder name or of the
// wrong type are refused, a good page is previewed in a sandboxed frame, and its script cannot act
// through the editor's session. With
// MAZE_SCREENSHOT_DIR set, the console's app and campaign pages are written there (README).

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "console_fixture.hpp"
#include "devtools_browser.hpp"

namespace adserver_test {
namespace {

using nlohmann::json;

class ConsoleInTheBrowser : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(haveTool("chromium")) << "Debian's chromium is needed (scripts/setup.sh)";
        startServer();
    }

    std::unique_ptr<DevToolsBrowser> browserAs(const std::string& user,
                                               const std::string& password) {
        auto browser =
            std::make_unique<DevToolsBrowser>(temp.path() / ("profile-" + user), 1200, 1500);
        EXPECT_TRUE(browser->ready()) << browser->whyNot();
        if (!browser->ready()) return browser;
        EXPECT_TRUE(browser->open(base() + "/admin/login"));
        EXPECT_TRUE(browser->evaluateAndWaitForLoad(
            "document.querySelector('#username').value = " + json(user).dump() +
            "; document.querySelector('#password').value = " + json(password).dump() +
            "; document.querySelector('form button').click();"));
        EXPECT_EQ(browser->evaluate("location.pathname"), "/admin") << user;
        return browser;
    }

    // Clicks what `selector` names and waits for the page it leads to.
    static bool click(DevToolsBrowser& browser, const std::string& selector) {
        const json found =
            browser.evaluate("!!document.querySelector(" + json(selector).dump() + ")");
        if (found != true) {
            ADD_FAILURE() << "nothing on the page is " << selector;
            return false;
        }
        return browser.evaluateAndWaitForLoad("document.querySelector(" + json(selector).dump() +
                                              ").click();");
    }
    // The status the page was answered with.
    static json status(DevToolsBrowser& browser) {
        return browser.evaluate("performance.getEntriesByType('navigation')[0].responseStatus");
    }
    static json text(DevToolsBrowser& browser, const std::string& selector) {
        return browser.evaluate("document.querySelector(" + json(selector).dump() +
                                ")?.textContent ?? null");
    }
    // Whether the text of what `selector` names holds `part`.
    static bool shows(DevToolsBrowser& browser, const std::string& selector,
                      const std::string& part) {
        const json t = text(browser, selector);
        return t.is_string() && t.get<std::string>().find(part) != std::string::npos;
    }
    // The networks in the form's waterfall of a placement ("interstitial 1"), in order.
    static json formWaterfall(DevToolsBrowser& browser, const std::string& placement) {
        return browser.evaluate("[...document.querySelectorAll('fieldset[data-placement=\"" +
                                placement +
                                "\"] ol.waterfall select')].map(s => s.value).filter(v => v)");
    }
    void screenshot(DevToolsBrowser& browser, const std::string& name) {
        const char* dir = std::getenv("MAZE_SCREENSHOT_DIR");
        if (!dir || GetParam() != Storage::SQLite) return;
        fs::create_directories(dir);
        writeFile(fs::path(dir) / name, browser.screenshot());
    }
    // Nothing in the browser's console but the refusals the test asked for (a page answered 409
    // or 422 is logged as a failed load).
    static void expectCleanConsole(const DevToolsBrowser& browser,
                                   std::initializer_list<int> expected = {}) {
        for (const std::string& line : browser.console()) {
            bool asked = false;
            for (int status : expected)
                asked = asked || line.find("responded with a status of " +
                                           std::to_string(status)) != std::string::npos;
            if (!asked) ADD_FAILURE() << line;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Storages, ConsoleInTheBrowser,
                         ::testing::Values(Storage::SQLite, Storage::PostgreSQL), storageName);

// The networks a headless game of app 1 tries for the level menu's interstitial, in order, when
// no network fills (so each hands on to the next).
std::vector<std::string> interstitialWaterfallPlayed(const TempFolder& temp,
                                                     const std::string& server) {
    std::ofstream(temp.path() / "script.txt") << "wait 3.5s\nclick btnPlay\nwait 2s\n";
    const auto run =
        runCommand(shellQuote(std::string(MAZE_BIN_DIR) + "/maze3d") + " --headless --data-dir " +
                   shellQuote((temp.path() / "game").string()) + " --script " +
                   shellQuote((temp.path() / "script.txt").string()) + " --ad-server " +
                   shellQuote(server) + " --sdk-fill admob=0,unity=0 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> tried;
    const std::string mark = "aaa: Lanzando Inter ";
    for (std::size_t at = run.output.find(mark); at != std::string::npos;
         at = run.output.find(mark, at + 1)) {
        const std::size_t end = run.output.find('\n', at);
        tried.push_back(run.output.substr(at + mark.size(), end - at - mark.size()));
    }
    return tried;
}

TEST_P(ConsoleInTheBrowser, AnEditorsNewOrderIsWhatTheGameTriesAndUndoingItBringsTheOldAnswerBack) {
    const std::string before = configuration();
    EXPECT_EQ(interstitialWaterfallPlayed(temp, base()),
              (std::vector<std::string>{"Admob", "Unity", "Nuestra"}));
    auto browser = browserAs("alice", kEditorPassword);
    ASSERT_TRUE(browser->ready());
    ASSERT_TRUE(browser->open(base() + "/admin/apps/1"));
    EXPECT_EQ(formWaterfall(*browser, "interstitial 1"), json({"Admob", "Unity", "Nuestra"}));

    // Unity one place up: the draft, and what the game will get from it, read by its reader.
    ASSERT_TRUE(click(*browser,
                      "fieldset[data-placement=\"interstitial 1\"] li[data-network=\"Unity\"] "
                      "button[value$=\":up\"]"));
    EXPECT_EQ(status(*browser), 200);
    EXPECT_EQ(formWaterfall(*browser, "interstitial 1"), json({"Unity", "Admob", "Nuestra"}));
    EXPECT_EQ(text(*browser, "#game h2"), "What the game will get");
    EXPECT_EQ(text(*browser, "#game table.read tr[data-placement=\"interstitial 1\"] .waterfall"),
              "Unity, Admob, Nuestra");
    const json answer = text(*browser, "#game pre.answer");
    ASSERT_TRUE(answer.is_string());
    EXPECT_NE(answer.get<std::string>().find(R"("orden_redes":["Unity","Admob","Nuestra"])"),
              std::string::npos)
        << answer;
    EXPECT_EQ(configuration(), before) << "a preview saves nothing";
    screenshot(*browser, "adserver-console-app.png");

    ASSERT_TRUE(click(*browser, "#edit button.save"));
    EXPECT_EQ(browser->evaluate("location.pathname + location.search"), "/admin/apps/1?saved=2");
    EXPECT_TRUE(shows(*browser, ".notice.saved", "revision 2"));
    EXPECT_EQ(text(*browser, "#changes tr[data-change] td.who"), "alice");
    const std::string saved = configuration();
    EXPECT_NE(saved.find(R"("orden_redes":["Unity","Admob","Nuestra"])"), std::string::npos);
    // This server answers the change at once; the game reads it and hands on in the new order.
    EXPECT_EQ(interstitialWaterfallPlayed(temp, base()),
              (std::vector<std::string>{"Unity", "Admob", "Nuestra"}));

    // Undone from the history with one click: the answer the game got before, byte for byte.
    ASSERT_TRUE(browser->open(base() + "/admin/history"));
    ASSERT_TRUE(click(*browser, "tr[data-change=\"1\"] form.revert button"));
    EXPECT_EQ(browser->evaluate("location.pathname + location.search"), "/admin/apps/1?reverted=1");
    EXPECT_EQ(configuration(), before);
    EXPECT_EQ(formWaterfall(*browser, "interstitial 1"), json({"Admob", "Unity", "Nuestra"}));
    EXPECT_TRUE(shows(*browser, "#changes tr[data-change=\"2\"] td.summary", "undoes #1"));
    // Undoing #1 again would also undo #2, which came after it: refused, nothing changed.
    ASSERT_TRUE(browser->open(base() + "/admin/history"));
    ASSERT_TRUE(click(*browser, "tr[data-change=\"1\"] form.revert button"));
    EXPECT_EQ(status(*browser), 409);
    EXPECT_TRUE(shows(*browser, ".notice.conflict", "the newest is #2, by alice"))
        << text(*browser, ".notice.conflict");
    EXPECT_EQ(configuration(), before);
    EXPECT_EQ(count("SELECT count(*) FROM changes WHERE user_name = 'alice';"), 2);
    expectCleanConsole(*browser, {409});
}

TEST_P(ConsoleInTheBrowser, AViewerSeesEverythingAndNoForm) {
    auto browser = browserAs("victor", kViewerPassword);
    ASSERT_TRUE(browser->ready());
    for (const char* page : {"/admin/apps/1", "/admin/campaigns/crest-torre-bloques",
                             "/admin/campaigns", "/admin/history"}) {
        ASSERT_TRUE(browser->open(base() + page));
        EXPECT_EQ(status(*browser), 200) << page;
        // The logout button is the one form a viewer has.
        EXPECT_EQ(browser->evaluate("document.querySelectorAll('form:not(.logout)').length"), 0)
            << page;
        EXPECT_EQ(browser->evaluate("document.querySelectorAll('main input, main select, main "
                                    "button').length"),
                  0)
            << page;
    }
    ASSERT_TRUE(browser->open(base() + "/admin/apps/1"));
    EXPECT_EQ(text(*browser, "#settings tr[data-placement=\"interstitial 1\"] .waterfall"),
              "Admob, Unity, Nuestra");
    EXPECT_EQ(text(*browser, "#game table.read tr[data-placement=\"interstitial 1\"] .waterfall"),
              "Admob, Unity, Nuestra");
    EXPECT_EQ(text(*browser, "header .who"), "victor (viewer)");
    expectCleanConsole(*browser);
}

TEST_P(ConsoleInTheBrowser, AChangeTheGameWouldRefuseShowsWhyAndLeavesTheDatabaseAsItWas) {
    const std::string before = configuration();
    auto browser = browserAs("alice", kEditorPassword);
    ASSERT_TRUE(browser->ready());
    struct Case {
        const char* what;
        const char* edit;  // a script that changes the form
        const char* reason;
    } cases[] = {
        {"the more-apps interstitial without a network",
         "document.querySelectorAll('fieldset[data-placement=\"interstitial 2\"] ol.waterfall "
         "select').forEach(s => s.value = '');",
         "Placement \"Laberinto3D-Interstitial-720x1080px-2\": no network in its waterfall"},
        {"room for one interstitial in the release, which has two",
         "document.querySelector('#f-slots-interstitial').value = '1';",
         "placement \"Laberinto3D-Interstitial-720x1080px-2\" names interstitial slot 1, but this "
         "app has 1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(browser->open(base() + "/admin/apps/1"));
        browser->evaluate(c.edit);
        ASSERT_TRUE(click(*browser, "#edit .actions button[value=\"preview\"]")) << c.what;
        EXPECT_EQ(status(*browser), 422) << c.what;
        EXPECT_TRUE(shows(*browser, ".notice.refused", c.reason))
            << c.what << ": " << text(*browser, ".notice.refused");
        EXPECT_EQ(browser->evaluate("document.querySelector('#edit button.save')"), nullptr)
            << c.what << ": a refused draft cannot be saved";
        EXPECT_EQ(configuration(), before) << c.what;
    }
    EXPECT_EQ(count("SELECT count(*) FROM changes;"), 0);
    EXPECT_EQ(count("SELECT revision FROM apps WHERE id = 1;"), 1);
    expectCleanConsole(*browser, {422});
}

TEST_P(ConsoleInTheBrowser, OfTwoEditorsSavingTheSameAppOneWinsAndTheOtherGetsTheConflict) {
    auto alice = browserAs("alice", kEditorPassword);
    auto bob = browserAs("bob", kOtherEditorPassword);
    ASSERT_TRUE(alice->ready() && bob->ready());
    for (auto* b : {alice.get(), bob.get()}) ASSERT_TRUE(b->open(base() + "/admin/apps/1"));
    ASSERT_TRUE(click(*alice,
                      "fieldset[data-placement=\"interstitial 1\"] li[data-network=\"Unity\"] "
                      "button[value$=\":up\"]"));
    ASSERT_TRUE(click(*bob,
                      "fieldset[data-placement=\"banner 1\"] li[data-network=\"Nuestra\"] "
                      "button[value$=\":up\"]"));
    ASSERT_TRUE(click(*alice, "#edit button.save"));
    EXPECT_EQ(alice->evaluate("location.search"), "?saved=2");
    ASSERT_TRUE(click(*bob, "#edit button.save"));
    EXPECT_EQ(status(*bob), 409);
    EXPECT_TRUE(shows(*bob, ".notice.conflict", "revision 2 (saved by alice"))
        << text(*bob, ".notice.conflict");
    EXPECT_TRUE(shows(*bob, ".notice.conflict",
                      "Your change was: banner 1 networks: Admob, Nuestra → Nuestra, Admob"))
        << text(*bob, ".notice.conflict");
    // Bob's form now shows the app as it is, alice's change in it.
    EXPECT_EQ(formWaterfall(*bob, "interstitial 1"), json({"Unity", "Admob", "Nuestra"}));
    EXPECT_EQ(formWaterfall(*bob, "banner 1"), json({"Admob", "Nuestra"}));
    const std::string now = configuration();
    EXPECT_NE(now.find(R"("orden_redes":["Unity","Admob","Nuestra"])"), std::string::npos);
    EXPECT_NE(now.find(R"("orden_redes":["Admob","Nuestra"])"), std::string::npos);
    EXPECT_EQ(count("SELECT count(*) FROM changes;"), 1);
    expectCleanConsole(*alice);
    expectCleanConsole(*bob, {409});
}

// The campaign ids and banner pages app 1 gets asking from `country`.
std::string campaignsFor(const std::string& base, const std::string& country) {
    auto r = TestClient(base).get("/get_campanas_cliente?pais=" + country +
                                  "&idioma=es&categorias[]=puzzle&plataforma=Android&user=admin&"
                                  "id=1&version=1");
    if (!r || r->status != 200) return "no answer";
    std::string out;
    for (const json& c : json::parse(r->body, nullptr, false)) {
        out += c.value("_id", "") + ":";
        for (const json& res : c.value("recursos", json::array()))
            if (res.value("tipo", "") == "Banner") out += " " + res.value("url", "");
        out += "\n";
    }
    return out;
}

TEST_P(ConsoleInTheBrowser, AnEditorsCampaignChangeIsWhatTheGameIsSent) {
    const std::string page = "/publi/campanyas/torre-bloques/";
    const std::string site = base();
    ASSERT_NE(campaignsFor(site, "ES").find("crest-torre-bloques: " + site + page + "banner.html"),
              std::string::npos)
        << campaignsFor(site, "ES");
    auto browser = browserAs("alice", kEditorPassword);
    ASSERT_TRUE(browser->ready());
    ASSERT_TRUE(browser->open(base() + "/admin/campaigns/crest-torre-bloques"));
    // France only, and the Android banner on another page of the campaign; shown as app 1 asking
    // from France gets it.
    browser->evaluate(
        "document.querySelector('#f-countries').value = 'FR';"
        "document.querySelector('#f-as-country').value = 'FR';"
        "document.querySelector('tr[data-resource=\"tb-banner\"] input.url').value = " +
        json(page + "inter.html").dump());
    ASSERT_TRUE(click(*browser, "#edit .actions button[value=\"preview\"]"));
    EXPECT_EQ(status(*browser), 200) << text(*browser, ".notice.refused");
    EXPECT_TRUE(shows(*browser, "#game p.asked", "asking from FR"));
    EXPECT_TRUE(shows(*browser, "#game pre.answer", page + "inter.html"));
    EXPECT_TRUE(shows(*browser, "#game table.catalogue", "crest-torre-bloques"));
    EXPECT_NE(campaignsFor(site, "ES").find("crest-torre-bloques"), std::string::npos)
        << "a preview saves nothing";

    ASSERT_TRUE(click(*browser, "#edit button.save"));
    EXPECT_EQ(browser->evaluate("location.search"), "?saved=2");
    EXPECT_EQ(campaignsFor(site, "ES").find("crest-torre-bloques"), std::string::npos)
        << campaignsFor(site, "ES");
    EXPECT_NE(campaignsFor(site, "FR").find("crest-torre-bloques: " + site + page + "inter.html"),
              std::string::npos)
        << campaignsFor(site, "FR");
    EXPECT_EQ(count("SELECT count(*) FROM changes WHERE subject = 'campaign' AND user_name = "
                    "'alice';"),
              1);
    expectCleanConsole(*browser);
}

// Servers behind one database: a change saved on one is answered by the other once the other's
// cached answer has expired, with no restart.
TEST_P(ConsoleInTheBrowser, AChangeReachesEveryServerOnTheSameDatabaseWithinTheCacheTime) {
    adserver::Server::Options o = options();
    o.cacheMilliseconds = 1000;
    adserver::Server other(o);
    ASSERT_TRUE(other.start().ok());
    const std::string before = configuration(other.baseUrl());
    ASSERT_EQ(before, configuration());

    auto browser = browserAs("alice", kEditorPassword);
    ASSERT_TRUE(browser->ready());
    ASSERT_TRUE(browser->open(base() + "/admin/apps/1"));
    ASSERT_TRUE(click(*browser,
                      "fieldset[data-placement=\"interstitial 1\"] li[data-network=\"Unity\"] "
                      "button[value$=\":up\"]"));
    ASSERT_TRUE(click(*browser, "#edit button.save"));
    const std::string saved = configuration();
    ASSERT_NE(saved, before);
    std::this_thread::sleep_for(std::chrono::milliseconds(o.cacheMilliseconds + 200));
    EXPECT_EQ(configuration(other.baseUrl()), saved);
    other.stop();
    expectCleanConsole(*browser);
}

TEST_P(ConsoleInTheBrowser, UploadsWithAParentFolderNameOrOfAWrongTypeAreRefused) {
    const fs::path files = temp.path() / "files";
    fs::create_directories(files);
    writeFile(
        files / "promo.html",
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<link rel=\"stylesheet\" href=\"/publi/crest.css\"><script src=\"promo.js\"></script>"
        "</head><body class=\"page theme-torre\"><div class=\"brand\">Crest Picks</div>"
        "<img class=\"mark\" src=\"promo.png\" alt=\"\"><h1>Torre de Bloques</h1>"
        "<p>New towers every week.</p><a class=\"cta\" href=\"#\">I want it</a></body></html>");
    writeFile(files / "promo.js", "document.title = 'Torre de Bloques';\n");
    // A picture of one orange pixel.
    writeFile(files / "promo.png",
              std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
                          "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53"
                          "\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x78\xd0\xa5\x07"
                          "\x00\x03\xe6\x01\x99\xeb\xc5\x0f\x18\x00\x00\x00\x00\x49\x45\x4e"
                          "\x44\xae\x42\x60\x82",
                          69));
    writeFile(files / "tool.exe", "MZ\x90");
    writeFile(files / "fake.png", "<html>not a picture</html>");
    const fs::path folder = staticDir_ / "publi/campanyas/torre-bloques";
    auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(staticDir_))
            names.insert(fs::relative(e.path(), staticDir_).string());
        return names;
    };
    const auto untouched = listing();

    auto browser = browserAs("alice", kEditorPassword);
    ASSERT_TRUE(browser->ready());
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* saveAs;
        const char* reason;
    } refused[] = {
        {"a parent-folder name",
         {(files / "promo.html").string()},
         "../../../escape.html",
         "steps out of the campaign's folder"},
        {"a program", {(files / "tool.exe").string()}, "", "is none of the types taken"},
        {"a page named as a picture",
         {(files / "fake.png").string()},
         "",
         "\"fake.png\" is not a PNG picture"},
        {"one bad file among good ones",
         {(files / "promo.html").string(), (files / "tool.exe").string()},
         "",
         "is none of the types taken"},
    };
    for (const Case& c : refused) {
        ASSERT_TRUE(browser->open(base() + "/admin/campaigns/crest-torre-bloques"));
        ASSERT_TRUE(browser->chooseFiles("#f-files", c.files)) << browser->lastError();
        browser->evaluate("document.querySelector('form.upload #f-name').value = " +
                          json(c.saveAs).dump());
        ASSERT_TRUE(click(*browser, "form.upload button")) << c.what;
        EXPECT_EQ(status(*browser), 422) << c.what;
        EXPECT_TRUE(shows(*browser, ".notice.refused", c.reason))
            << c.what << ": " << text(*browser, ".notice.refused");
        EXPECT_EQ(listing(), untouched) << c.what << ": nothing is written";
    }

    // A page with its script and picture: written into the campaign's folder, previewed in a
    // sandboxed frame, and served as every other page is.
    ASSERT_TRUE(browser->open(base() + "/admin/campaigns/crest-torre-bloques"));
    ASSERT_TRUE(browser->chooseFiles(
        "#f-files", {(files / "promo.html").string(), (files / "promo.js").string(),
                     (files / "promo.png").string()}));
    ASSERT_TRUE(click(*browser, "form.upload button"));
    EXPECT_EQ(status(*browser), 200);
    EXPECT_EQ(readFile(folder / "promo.js"), readFile(files / "promo.js"));
    EXPECT_EQ(readFile(folder / "promo.png"), readFile(files / "promo.png"));
    EXPECT_EQ(
        browser->evaluate("document.querySelector('#preview iframe').getAttribute('sandbox')"),
        "allow-scripts");
    EXPECT_EQ(browser->evaluate("document.querySelector('#preview iframe').getAttribute('src')"),
              "/publi/campanyas/torre-bloques/promo.html");
    auto served = TestClient(base()).get("/publi/campanyas/torre-bloques/promo.html");
    auto existing = TestClient(base()).get("/publi/campanyas/torre-bloques/banner.html");
    ASSERT_TRUE(served && existing);
    EXPECT_EQ(served->body, readFile(files / "promo.html"));
    for (const char* header : {"Content-Type", "Cache-Control", "X-Content-Type-Options",
                               "Accept-Ranges", "Content-Security-Policy", "X-Frame-Options"})
        EXPECT_EQ(served->header(header), existing->header(header)) << header;
    EXPECT_EQ(count("SELECT count(*) FROM changes WHERE subject = 'creative' AND user_name = "
                    "'alice';"),
              3);
    screenshot(*browser, "adserver-console-campaign.png");

    // Opened on its own, the page runs on the console's origin, but its script can neither read
    // a console page (nor its form token) nor send it a form as the editor reading it.
    ASSERT_TRUE(browser->open(base() + "/publi/campanyas/torre-bloques/promo.html"));
    EXPECT_EQ(browser->evaluate("fetch('/admin/apps/1').then(r => r.status)"), 403);
    EXPECT_EQ(browser->evaluate("fetch('/admin/apps/1', {method: 'POST', headers: {'Content-Type': "
                                "'application/x-www-form-urlencoded'}, body: 'action=save'})"
                                ".then(r => r.status)"),
              403);

    // A page uploaded again is a change of its own; undoing the first upload over it is refused.
    writeFile(files / "promo.js", "document.title = 'Torre de Bloques 2';\n");
    ASSERT_TRUE(browser->open(base() + "/admin/campaigns/crest-torre-bloques"));
    ASSERT_TRUE(browser->chooseFiles("#f-files", {(files / "promo.js").string()}));
    ASSERT_TRUE(click(*browser, "form.upload button"));
    ASSERT_TRUE(browser->open(base() + "/admin/history"));
    ASSERT_TRUE(shows(*browser, "tr[data-change=\"2\"] td.summary", "promo.js"));
    ASSERT_TRUE(click(*browser, "tr[data-change=\"2\"] form.revert button"));
    EXPECT_EQ(status(*browser), 409);
    EXPECT_EQ(readFile(folder / "promo.js"), readFile(files / "promo.js"));
    expectCleanConsole(*browser, {422, 403, 404, 409});  // 404: the page has no favicon
}

}  // namespace
}  // namespace adserver_test
