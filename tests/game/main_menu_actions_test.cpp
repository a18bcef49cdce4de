// The main menu's side actions on the settings panel: share (the store link on the clipboard, an
// OK dialog and the notice), rate, the privacy page, more apps and the ad settings, and a menu
// that works on when a long-lived object it calls is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/link_copied.hpp"
#include "game/flow/splash_controller.hpp"
#include "game/flow/stored_settings.hpp"
#include "platform/headless/script.hpp"
#include "tests/support/harness.hpp"
#include "ui/dialog_controller.hpp"

namespace {

using testing_support::GameHarness;
using testing_support::LogCapture;
using ui::DialogController;

const std::string kStoreLink =
    "https://play.google.com/store/apps/details?id=org.crestpicks.laberinto3d";

std::string dialogText(engine::GameObject* root, const char* path) {
    engine::GameObject* o = root ? root->findChild(path) : nullptr;
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// The main menu with its settings panel open, past the first visit's lock of its controls.
void openSettingsPanel(GameHarness& h) {
    h.boot();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.seconds(3.2);
    ASSERT_TRUE(h.click("btnSettings"));
    h.step();
}

// Runs a script against the harness's runtime until its last step.
void playScript(GameHarness& h, const std::string& script) {
    auto parsed = headless::parseScript(script);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    headless::ScriptPlayer player(parsed.value());
    for (int i = 0; i < 2000 && player.beforeFrame(h.rt()); ++i) h.step();
}

bool sceneHasLine(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A player's script: open the settings, press share. The store's web page for the app is on the
// clipboard, and an OK dialog says so.
TEST(MainMenuActions, AScriptThatPressesShareLeavesTheStoreLinkAndALinkCopiedDialog) {
    GameHarness h;
    h.boot();
    playScript(h, "wait 3.5s\nclick btnSettings\nwait 2\nclick btnShare\nwait 30\n");
    EXPECT_EQ(h.device().text(), kStoreLink);
    EXPECT_EQ(kStoreLink, std::string(game::build::kStoreWebHost) +
                              "/store/apps/details?id=" + game::build::kStorePackageId);
    std::vector<std::string> scene = headless::dumpScene(h.rt());
    EXPECT_TRUE(sceneHasLine(scene, "Title text=\"Link Copied\""));
    EXPECT_TRUE(sceneHasLine(scene, "Message text=\"Link copied to clipboard.\""));
    ASSERT_TRUE(DialogController::instance->IsDialogShowing(ui::DialogType::Ok));

    // Its OK closes it and nothing else happens.
    ASSERT_TRUE(h.click("btnOk"));
    h.step(30);
    EXPECT_FALSE(DialogController::instance->IsDialogShowing());
    EXPECT_EQ(h.rt().activeScene(), game::scenes::Splash);
}

// Only Spanish selects the Spanish texts; Catalan, Basque and Portuguese get the English ones.
TEST(MainMenuActions, TheShareDialogSpeaksSpanishOrEnglish) {
    struct Case {
        const char *locale, *title, *message;
    } cases[] = {
        {"es_ES", "Link copiado", "El link se ha copiado al portapapeles."},
        {"es_MX", "Link copiado", "El link se ha copiado al portapapeles."},
        {"ca_ES", "Link Copied", "Link copied to clipboard."},
        {"eu_ES", "Link Copied", "Link copied to clipboard."},
        {"pt_PT", "Link Copied", "Link copied to clipboard."},
        {"en_GB", "Link Copied", "Link copied to clipboard."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        GameHarness h({.locale = c.locale});
        openSettingsPanel(h);
        ASSERT_TRUE(h.click("btnShare"));
        h.step(20);
        EXPECT_EQ(h.device().text(), kStoreLink);
        ASSERT_TRUE(DialogController::instance->IsDialogShowing(ui::DialogType::Ok));
        engine::GameObject* dialog = &DialogController::instance->current->gameObject();
        EXPECT_EQ(dialogText(dialog, "Window/Title"), c.title);
        EXPECT_EQ(dialogText(dialog, "Window/Message"), c.message);
    }
}

// Share replaces a dialog that is on screen; the notice under the grid shows, and ends itself
// when its clip has played.
TEST(MainMenuActions, ShareReplacesTheDialogOnScreenAndTheNoticeEndsItself) {
    GameHarness h;
    openSettingsPanel(h);
    ASSERT_TRUE(h.click("btnAbout"));
    h.step(20);
    ui::Dialog* about = DialogController::instance->current.get();
    ASSERT_NE(about, nullptr);
    auto* controller = h.find("CanvasSplash")->getComponent<game::splashController>();
    controller->shareApp();
    h.step(20);
    EXPECT_EQ(DialogController::instance->current->dialogType, ui::DialogType::Ok);
    EXPECT_NE(DialogController::instance->current.get(), about);
    EXPECT_EQ(DialogController::instance->dialogs.size(), 1u);
    ASSERT_TRUE(h.click("btnOk"));
    h.step(20);

    auto* notice = h.find("linkCopiado")->getComponent<game::LinkCopied>();
    auto* text = notice->linkCopiado->getComponent<engine::Text>();
    EXPECT_FALSE(text->enabled());
    ASSERT_TRUE(h.click("btnShare"));
    h.step(10);
    EXPECT_TRUE(text->enabled());
    EXPECT_TRUE(notice->animLink->getBool("Click"));
    EXPECT_EQ(notice->animLink->currentState().name, "Shown");
    h.seconds(game::LinkCopied::kSeconds);
    EXPECT_FALSE(text->enabled());
    EXPECT_FALSE(notice->animLink->getBool("Click"));
}

// Rate hands the store app's address to the platform; the ad settings open the consent panel
// for a user outside the list who has answered.
TEST(MainMenuActions, RateOpensTheStoreAndAdSettingsOpenTheConsentPanelForAnyone) {
    GameHarness h({.locale = "en_US"});
    h.setSetting(game::keys::GDPR_Aceptado, 1);
    openSettingsPanel(h);
    ASSERT_TRUE(h.click("btnRate"));
    ASSERT_EQ(h.device().openedUrls().size(), 1u);
    EXPECT_EQ(h.device().openedUrls()[0], "market://details?id=org.crestpicks.laberinto3d");

    ASSERT_TRUE(h.click("btnAdSettings"));
    h.step();
    engine::GameObject* panel = h.find("PanelGDPR");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
}

// The privacy page is a page of the ad server's static host, shown full-screen in the house-ad
// web view; more apps asks for an interstitial of placement 1, paced like any other. A run
// without an ad server has no page to show, and says so.
TEST(MainMenuActions, PolicyShowsThePrivacyPageAndMoreAppsAPacedInterstitial) {
    ads::AdServerConnection server(GameHarness::assetsDir(), {});
    GameHarness h({.adServer = server.endpoint()});
    openSettingsPanel(h);
    ASSERT_TRUE(
        h.stepUntil([] { return LogCapture::contains("the app configuration is applied"); }));
    ASSERT_TRUE(h.click("btnPolicy"));
    h.step(2);
    std::vector<headless::WebViewLoad> loads = h.platform().webViews().loads();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().url, server.endpoint()->at("privacy.html"));
    EXPECT_TRUE(loads.back().loaded);
    EXPECT_EQ(loads.back().status, 200);
    EXPECT_GT(loads.back().bytes, 4000u);
    h.back();
    h.step();

    // The sample configuration lets "more apps" ignore the pacing; a placement that does not is
    // refused a second interstitial at once.
    ads::PubliController::ubicacionesInters.at(1).ignorarTiempos = false;
    LogCapture::clear();
    ASSERT_TRUE(h.click("btnMoreApps"));
    h.step(2);
    EXPECT_TRUE(LogCapture::contains("aaa11: Cargando Inter 1"));
    const std::size_t pages = h.platform().webViews().loads().size();
    EXPECT_GT(pages, loads.size());  // the house network's interstitial
    h.back();
    h.step();
    ASSERT_TRUE(h.click("btnMoreApps"));
    h.step(2);
    EXPECT_EQ(LogCapture::count("aaa11: Cargando Inter 1"), 2u);
    EXPECT_EQ(h.platform().webViews().loads().size(), pages);

    GameHarness offline;
    openSettingsPanel(offline);
    LogCapture::clear();
    ASSERT_TRUE(offline.click("btnPolicy"));
    offline.step(2);
    EXPECT_TRUE(LogCapture::contains("this run has no ad server"));
    EXPECT_EQ(offline.platform().webViews().created(), 0);
}

// Each side action with the long-lived object it calls gone: a log line, nothing else, and the
// menu goes on.
TEST(MainMenuActions, TheMenuWorksOnWhenALongLivedObjectIsGone) {
    GameHarness h;
    openSettingsPanel(h);
    for (const char* name : {"DialogController", "InGDPRPopup", "InNuestraController"})
        h.world().destroy(h.find(name));
    h.step();
    struct Case {
        const char *control, *line;
    } cases[] = {
        {"btnShare", "no dialog manager"},
        {"btnAdSettings", "no consent popup"},
        {"btnPolicy", "no house-ad network"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        LogCapture::clear();
        ASSERT_TRUE(h.click(c.control));
        h.step();
        EXPECT_TRUE(LogCapture::contains(c.line));
        EXPECT_FALSE(LogCapture::contains("missing reference"));
    }
    EXPECT_EQ(h.device().text(), kStoreLink);  // share still copied the link

    h.world().destroy(h.find("PubliController"));
    h.step();
    LogCapture::clear();
    ASSERT_TRUE(h.click("btnMoreApps"));
    EXPECT_TRUE(LogCapture::contains("there is no live mediation controller"));
    ASSERT_TRUE(h.click("btnClose"));
    h.step();
    ASSERT_TRUE(h.click("btnPlay"));
    EXPECT_TRUE(h.stepUntilScene(game::scenes::Levels));
}

}  // namespace
