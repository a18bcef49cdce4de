// The consent popup in the real game, with the embedded ad server: where it opens by itself once
// the configuration has built the registry, its texts, its policy links, and what an answer does.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "consent_popup/gdpr_popup_panel.hpp"
#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/support/command.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using privacy::InGDPRPopup;
using testing_support::GameHarness;
using testing_support::LogCapture;

constexpr const char* kSpanishText =
    "Nos tomamos muy en serio tu derecho a la privacidad y queremos informarte de la manera en "
    "que utilizamos tus datos. Puedes modificar tus preferencias desde el menú de ajustes en el "
    "momento que quieras. \n Recopilamos tus datos para mejorar la experiencia de uso dentro de "
    "la aplicación.Los datos que se comparten con terceros(como los controladores de anuncios y "
    "anunciantes) se utilizan para asegurarnos que recibes un contenido de calidad y relevante "
    "para ti. A continuación puedes ver como nuestros socios utilizan tu información.";

// A part of the popup's window, open or not ("btnAceptar", "ContenedorLinks/Link0").
engine::GameObject* popupPart(GameHarness& h, const std::string& path) {
    engine::GameObject* popup = h.find("InGDPRPopup");
    return popup ? popup->findChild("PanelGDPR/Window/" + path) : nullptr;
}

std::string labelOf(engine::GameObject* o) {
    auto* t = o ? o->getComponentInChildren<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

class ConsentPopup : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<ads::AdServerConnection>(GameHarness::assetsDir(),
                                                            ads::AdServerSettingOptions{});
    }
    static void TearDownTestSuite() { server_.reset(); }

    // A first run on a device of `locale`, up to the popup's preparation.
    std::unique_ptr<GameHarness> firstRun(const std::string& locale,
                                          std::optional<int> storedAnswer = std::nullopt) {
        auto h = std::make_unique<GameHarness>(
            testing_support::HarnessOptions{.locale = locale, .adServer = server_->endpoint()});
        if (storedAnswer) h->setSetting(game::keys::GDPR_Aceptado, *storedAnswer);
        h->boot();
        EXPECT_TRUE(h->stepUntil([] { return LogCapture::contains("YOQUESE: Aceptado"); }, 600))
            << locale;
        return h;
    }
    static bool panelOpen(GameHarness& h) {
        engine::GameObject* panel = h.find("PanelGDPR");
        return panel && panel->activeInHierarchy();
    }
    // Opens the settings panel and presses one of its side actions.
    static void pressSideAction(GameHarness& h, const char* name) {
        h.seconds(3.2);  // past the first visit's lock of the side controls
        if (!h.find("panelSettings")) {
            ASSERT_TRUE(h.click("btnSettings"));
        }
        h.step();
        ASSERT_TRUE(h.click(name));
        h.step();
    }

    static std::unique_ptr<ads::AdServerConnection> server_;
};

std::unique_ptr<ads::AdServerConnection> ConsentPopup::server_;

// ISO codes with a whole-code match: Greece, the United Kingdom and Ireland are asked like the
// rest of the list; a locale without a country is asked (the safe side); an answered user is not
// asked again, but gets the policy links all the same.
TEST_F(ConsentPopup, OpensByItselfWhereConsentIsRequiredAndNoAnswerIsStored) {
    struct Case {
        const char* locale;
        std::optional<int> stored;
        bool opens;
    } cases[] = {
        {"de_DE", {}, true},  {"el_GR", {}, true}, {"en_GB", {}, true}, {"ga_IE", {}, true},
        {"nb_NO", {}, true},  {"de_CH", {}, true}, {"fr", {}, true},    {"en_US", {}, false},
        {"es_MX", {}, false}, {"de_DE", 1, false}, {"de_DE", 2, false}, {"de_DE", 0, true},
        {"en_US", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " stored " +
                     (c.stored ? std::to_string(*c.stored) : "none"));
        LogCapture::start();
        auto h = firstRun(c.locale, c.stored);
        h->step();
        EXPECT_EQ(panelOpen(*h), c.opens);
        EXPECT_EQ(LogCapture::count("YOQUESE: EU"), c.opens ? 1u : 0u);
        EXPECT_TRUE(
            LogCapture::contains("YOQUESE: Aceptado " + std::to_string(c.stored.value_or(0))));
        // One entry per adapter, in registry order, whatever the decision.
        EXPECT_EQ(labelOf(popupPart(*h, "ContenedorLinks/Link0")), "Google Admob Ads Policy");
        EXPECT_EQ(labelOf(popupPart(*h, "ContenedorLinks/Link1")), "Unity Ads Ads Policy");
        EXPECT_EQ(labelOf(popupPart(*h, "ContenedorLinks/Link2")), "Crest Picks Ads Policy");
        // The menu under it is the main menu; the popup is the one the menu reaches.
        EXPECT_EQ(h->rt().activeScene(), game::scenes::Splash);
        EXPECT_EQ(InGDPRPopup::esta, h->find("InGDPRPopup")->getComponent<InGDPRPopup>());
    }
}

// The country as the analytics bootstrap read it, any letter case; "00" (not read) is not asked.
TEST_F(ConsentPopup, TheCountryTestMatchesWholeCodesOnly) {
    struct Case {
        const char* pais;
        bool europe;
    } cases[] = {{"GR", true},  {"gb", true},    {"Ie", true},  {"", true},
                 {"00", false}, {"EL", false},   {"UK", false}, {"IO", false},
                 {"E", false},  {"DEAT", false}, {"US", false}};
    for (const Case& c : cases) {
        privacy::InAnaliticaController::pais = c.pais;
        EXPECT_EQ(InGDPRPopup::isEurope(), c.europe) << '"' << c.pais << '"';
    }
}

// A Spanish system language gets the Spanish texts whether or not the panel opened, so a user
// outside the list finds them when the menu opens the panel.
TEST_F(ConsentPopup, SpanishTextsAreSetForASpanishSystemLanguage) {
    struct Case {
        const char* locale;
        bool opens;
        bool spanish;
    } cases[] = {{"es_ES", true, true},
                 {"es_MX", false, true},
                 {"ca_ES", true, false},
                 {"pt_PT", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LogCapture::start();
        auto h = firstRun(c.locale);
        EXPECT_EQ(panelOpen(*h), c.opens);
        EXPECT_EQ(LogCapture::contains("YOQUESE: ESPANA"), c.spanish);
        const std::string general = labelOf(popupPart(*h, "TextoGeneral"));
        if (c.spanish)
            EXPECT_EQ(general, kSpanishText);
        else
            EXPECT_EQ(general.rfind("We take your right to privacy seriously", 0), 0u) << general;
        EXPECT_EQ(labelOf(popupPart(*h, "Pregunta")),
                  c.spanish ? "¿Continuar viendo anuncios relevantes para ti?"
                            : "Keep seeing ads that are relevant to you?");
        EXPECT_EQ(labelOf(popupPart(*h, "btnAceptar")), c.spanish ? "Aceptar" : "Accept");
        EXPECT_EQ(labelOf(popupPart(*h, "btnRechazar")), c.spanish ? "Rechazar" : "Reject");
        if (!c.opens) {
            pressSideAction(*h, "btnAdSettings");
            EXPECT_TRUE(panelOpen(*h));
        }
    }
}

// Rejecting stores 2 and saves it at once; the menu's ad settings open the panel again for the
// answered user, and accepting then stores 1. Unity Ads, which keeps the answer in its SDK, is
// told in the same frame; the next run does not ask.
TEST_F(ConsentPopup, AnAnswerIsStoredSavedAndToldToUnityAtOnce) {
    auto h = firstRun("de_DE");
    h->step(30);  // the SDKs have started
    ASSERT_TRUE(panelOpen(*h));
    EXPECT_EQ(LogCapture::count("unity sdk: consent=false"), 1u);  // not answered: no consent

    // The back key does not close it, nor reach the menu under it.
    h->back();
    h->step();
    EXPECT_TRUE(panelOpen(*h));

    ASSERT_TRUE(h->click("btnRechazar"));
    EXPECT_EQ(h->setting(game::keys::GDPR_Aceptado), 2);
    EXPECT_FALSE(h->rt().settings().dirty());
    EXPECT_FALSE(panelOpen(*h));
    EXPECT_EQ(LogCapture::count("unity sdk: consent="), 1u);  // still no consent: nothing to tell

    pressSideAction(*h, "btnAdSettings");
    ASSERT_TRUE(panelOpen(*h));
    ASSERT_TRUE(h->click("btnAceptar"));
    EXPECT_EQ(h->setting(game::keys::GDPR_Aceptado), 1);
    EXPECT_FALSE(h->rt().settings().dirty());
    EXPECT_FALSE(panelOpen(*h));
    EXPECT_EQ(LogCapture::count("unity sdk: consent=true"), 1u);  // before any frame or request

    LogCapture::clear();
    h->relaunch();
    ASSERT_TRUE(h->stepUntil([] { return LogCapture::contains("YOQUESE: Aceptado 1"); }, 600));
    h->step();
    EXPECT_FALSE(panelOpen(*h));
    EXPECT_FALSE(LogCapture::contains("YOQUESE: EU"));
}

// Each entry opens its network's policy page full-screen in the house-ad web view, from the ad
// server's static host; closing the page leaves the panel open under it.
TEST_F(ConsentPopup, EachPolicyLinkOpensItsNetworksPage) {
    auto h = firstRun("it_IT");
    ASSERT_TRUE(panelOpen(*h));
    const std::string host = server_->endpoint()->base();
    const char* pages[] = {"/admob_gdpr.html", "/unity_gdpr.html", "/crestpicks_gdpr.html"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pages[i]);
        ASSERT_TRUE(h->click("Link" + std::to_string(i)));
        h->step(2);
        std::vector<headless::WebViewLoad> loads = h->platform().webViews().loads();
        ASSERT_FALSE(loads.empty());
        EXPECT_EQ(loads.back().url, host + pages[i]);
        EXPECT_TRUE(loads.back().loaded);
        EXPECT_EQ(loads.back().status, 200);
        h->back();  // closes the page
        h->step();
        EXPECT_TRUE(panelOpen(*h));
    }
    EXPECT_TRUE(h->platform().webViews().liveViews().empty());
}

// With more entries than adapters, the rest stay as designed; without a live popup when the
// registry is built, nobody is asked and the menu works on.
TEST_F(ConsentPopup, SparesStayAsDesignedAndNoPopupAsksNoOne) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    InGDPRPopup* popup = privacy::buildGDPRPopup(h.world(), 4);
    h.step();
    ASSERT_EQ(InGDPRPopup::esta, popup);
    InGDPRPopup::inicializarPopup();
    engine::GameObject* links = popup->contenedorLinks.get();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(links->child(i)->activeSelf()) << i;
    EXPECT_EQ(labelOf(links->child(2)), "Crest Picks Ads Policy");
    EXPECT_FALSE(links->child(3)->activeSelf());
    EXPECT_EQ(labelOf(links->child(3)), "Ads Policy");

    LogCapture::start();
    GameHarness again({.locale = "de_DE", .adServer = server_->endpoint()});
    again.boot();
    again.world().destroy(again.find("InGDPRPopup"));
    ASSERT_TRUE(again.stepUntil(
        [] { return LogCapture::contains("the app configuration is applied"); }, 600));
    again.step();
    EXPECT_EQ(InGDPRPopup::esta, nullptr);
    EXPECT_FALSE(LogCapture::contains("YOQUESE"));
    pressSideAction(again, "btnAdSettings");
    EXPECT_TRUE(LogCapture::contains("splashController: no consent popup"));
    ASSERT_TRUE(again.click("btnClose"));
    again.step();
    ASSERT_TRUE(again.click("btnPlay"));
    EXPECT_TRUE(again.stepUntilScene(game::scenes::Levels));
}

// One decision everywhere: for every stored answer (none, 0, 1, 2, and values that are no answer),
// in a country where consent is asked and one where it is not, with the device id readable or
// not, AdMob's requests, what Unity Ads is told, the house banner's device id and the popup all
// agree. Personalised only with an accepted answer, or with none where consent is not asked.
TEST_F(ConsentPopup, EveryNetworkAndThePopupMakeTheSameDecision) {
    const std::optional<int> answers[] = {std::nullopt, 0, 1, 2, 3, -1};
    for (const char* locale : {"de_DE", "en_US"}) {
        for (std::optional<int> answer : answers) {
            for (bool idReadable : {true, false}) {
                const bool asked = std::string(locale) == "de_DE";
                const bool personalised = answer == 1 || (!answer && !asked);
                const bool opens = asked && answer != 1 && answer != 2;
                SCOPED_TRACE(std::string(locale) + " stored " +
                             (answer ? std::to_string(*answer) : "none") +
                             (idReadable ? ", id readable" : ", no id"));
                LogCapture::start();
                GameHarness h({.locale = locale,
                               .adServer = server_->endpoint(),
                               .sdk = {.admobFill = 0, .unityFill = 0},
                               .machineIdReadable = idReadable});
                if (answer) h.setSetting(game::keys::GDPR_Aceptado, *answer);
                h.boot();
                ASSERT_TRUE(
                    h.stepUntil([&] { return !h.platform().webViews().loads().empty(); }, 600));
                h.seconds(1);  // every network has made its requests
                EXPECT_EQ(panelOpen(h), opens);

                std::size_t admob = 0, unity = 0;
                for (const engine::LogEntry& e : LogCapture::entries()) {
                    if (e.text.starts_with("admob sdk: load ")) {
                        ++admob;
                        EXPECT_EQ(e.text.ends_with(" npa=1"), !personalised) << e.text;
                    } else if (e.text.starts_with("unity sdk: load ")) {
                        ++unity;
                        EXPECT_TRUE(
                            e.text.ends_with(personalised ? " consent=true" : " consent=false"))
                            << e.text;
                    }
                }
                EXPECT_GT(admob, 0u);
                EXPECT_GT(unity, 0u);
                const std::string banner = h.platform().webViews().loads().front().url;
                const auto id = banner.find("&id_dispositivo=");
                ASSERT_NE(id, std::string::npos) << banner;
                const bool carriesId = banner.compare(id, 17, "&id_dispositivo=&") != 0;
                EXPECT_EQ(carriesId, personalised && idReadable) << banner;
            }
        }
    }
}

// The game's binary as a person runs it, headless, with its embedded ad server and a fresh data
// folder: in Germany the popup opens (its panel in the scene's dump), in the United States not.
TEST(ConsentPopupRun, AHeadlessFirstRunInGermanyShowsThePopupAndInTheUnitedStatesDoesNot) {
    using testing_support::shellQuote;
    struct Case {
        const char* locale;
        bool opens;
    } cases[] = {{"de_DE", true}, {"en_US", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        testing_support::TempFolder folder;
        const std::string script = (folder.path() / "dump.txt").string();
        std::ofstream(script) << "wait 2s\ndump\n";
        testing_support::CommandResult out = testing_support::runCommand(
            std::string(MAZE_BIN_DIR) + "/maze3d --headless --assets-dir " +
            shellQuote(MAZE_SOURCE_ASSETS) + " --data-dir " +
            shellQuote((folder.path() / "data").string()) + " --locale " + c.locale + " --script " +
            shellQuote(script) + " 2>&1");
        EXPECT_EQ(out.exitCode, 0) << out.output;
        EXPECT_NE(out.output.find("YOQUESE: Aceptado 0"), std::string::npos) << out.output;
        EXPECT_EQ(out.output.find("YOQUESE: EU") != std::string::npos, c.opens);
        EXPECT_NE(out.output.find("INFO  InGDPRPopup\n"), std::string::npos);
        EXPECT_EQ(out.output.find("INFO    PanelGDPR [inactive]") == std::string::npos, c.opens);
        EXPECT_NE(out.output.find("Text text=\"Google Admob Ads Policy\""), std::string::npos);
    }
}

}  // namespace
