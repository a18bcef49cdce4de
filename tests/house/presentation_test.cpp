// The house-ad pages: the campaign search and its one cursor, page addresses, the geometry, and
// the banner, interstitial and address pages in headless web views.

#include <gtest/gtest.h>

#include "ads/house/house_geometry.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/store/settings_store.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "tests/house/house_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace house_test {
namespace {

using ads::InCampanya;
using ads::InNuestraController;
using testing_support::LogCapture;
using SearchEnd = InNuestraController::SearchEnd;

// Two campaigns: A with a banner, B without.
constexpr const char* kAWithBannerBWithout = R"([
    {"_id": "A", "id_app": 2, "recursos": [{"id": "a-banner", "url": "https://x/a.html", "tipo": "Banner"}]},
    {"_id": "B", "id_app": 3, "recursos": [{"id": "b-inter", "url": "https://x/b.html", "tipo": "Interstitial"}]}])";

// A search starts at indiceCampanya, steps the cursor past each campaign it tries, and wraps at
// the end of the list. The cursor therefore ends one position after the campaign that was found,
// whatever kind was asked for.
TEST(CampaignSearch, OneCursorRotatesOverTheCampaignsForEveryKind) {
    HouseRun run;
    InNuestraController& house = run.house();
    house.readCampaigns(kAWithBannerBWithout);
    for (int i = 0; i < 3; ++i) {
        // Without this reset the second round would start at B, because the first one left the
        // cursor at 1.
        house.indiceCampanya = 0;
        auto r = house.searchCatalogue(&InCampanya::getBanner);
        ASSERT_EQ(r.end, SearchEnd::Found);
        EXPECT_EQ(r.campanya->id, "A");
        EXPECT_EQ(house.indiceCampanya, 1);
    }
    // Starting at B: B is tried, then A, whose banner is shown; the cursor stands on B again.
    auto fromB = house.searchCatalogue(&InCampanya::getBanner);
    // The cursor starts at 1: B has no banner, so it wraps to 0, where A matches, and the step
    // past A brings it back to 1.
    ASSERT_EQ(fromB.end, SearchEnd::Found);
    EXPECT_EQ(fromB.recurso->id, "a-banner");
    EXPECT_EQ(house.indiceCampanya, 1);
    // An interstitial search moves the same cursor.
    EXPECT_EQ(house.searchCatalogue(&InCampanya::getInter).campanya->id, "B");
    // B was at position 1, the last of two, so the step past it wraps to 0.
    EXPECT_EQ(house.indiceCampanya, 0);
}

// A search gives up after one try more than there are campaigns. With three campaigns and the
// cursor at 0 it tries 0, 1, 2 and 0 again, which leaves the cursor at 1. The opened report comes
// before the search has a result, so it is counted even though no page follows.
TEST(CampaignSearch, WithoutAnInterstitialAnywhereNothingIsShownAndOnlyOpenedIsReported) {
    HouseRun run;
    InNuestraController& house = run.house();
    house.readCampaigns(R"([{"_id": "1", "recursos": [{"url": "https://x", "tipo": "Banner"}]},
                            {"_id": "2", "recursos": [{"url": "https://x", "tipo": "Banner"}]},
                            {"_id": "3", "recursos": [{"url": "https://x", "tipo": "Banner"}]}])");
    // Count the draws: an empty kind list draws nothing, so count the campaigns asked instead.
    int created = run.platform().webViews().created();
    house.mostrarInterstitial(0);
    run.frames();
    EXPECT_EQ(house.indiceCampanya, 1);  // four campaigns tried, the first twice
    EXPECT_EQ(run.opened, 1);
    EXPECT_EQ(run.closed, 0);
    // The total of views ever created is compared, not the live ones, so a view made and destroyed
    // within the call would be noticed too.
    EXPECT_EQ(run.platform().webViews().created(), created);
    EXPECT_FALSE(ads::live(house.webViewInter));
    // An empty position under the cursor faults at once, without moving it.
    house.readCampaigns(
        R"([{"_id": "1", "recursos": [{"url": "https://x", "tipo": "Banner"}]}, {"_id": "2"}])");
    // The second campaign has no recursos entry, unlike those above, whose lists merely lack the
    // wanted kind. A list without a match is passed over; this one ends the search with Fault.
    house.indiceCampanya = 1;
    EXPECT_EQ(house.searchCatalogue(&InCampanya::getBanner).end, SearchEnd::Fault);
    EXPECT_EQ(house.indiceCampanya, 1);
}

// Every page shown gets an impression id of its own, after the tracking parameters; the rest of
// the address is compared without it.
std::string withoutImpressionId(const std::string& address, std::string* id = nullptr) {
    // The impression id has to stay the last parameter: everything after the key is taken as the
    // id, so a parameter added behind it would make looksLikeImpressionId fail. An address without
    // the key comes back whole and leaves the caller's id string untouched.
    const std::string key = "&id_impresion=";
    const auto at = address.rfind(key);
    if (at == std::string::npos) return address;
    if (id) *id = address.substr(at + key.size());
    return address.substr(0, at);
}

// The id is 32 lowercase hexadecimal digits. The length test also turns down the empty string that
// is left when an address had no id.
bool looksLikeImpressionId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(PageAddresses, TheFlagAndTheTrackingParametersFollowTheUrl) {
    HouseRun run;
    InNuestraController& house = run.house();
    // This is a static member and not part of the run, so the test sets its own value instead of
    // relying on what an earlier test left there.
    privacy::InAnaliticaController::id_telefono = "0123456789abcdef";
    const auto& banners = ads::PubliController::ubicacionesBanners;
    const std::string tracking =
        "&app_origen=1&version_app=1&app_destino=7&id_ubicacion=PorDefecto-Banner-728x90px-1"
        "&id_recurso=r1&id_campanya=c1&idioma=en&pais=US&plataforma=Android"
        "&id_dispositivo=0123456789abcdef";
    ads::InRecurso plain("r1", "https://h/p.html", "Banner", "Android");
    std::string first, second;
    EXPECT_EQ(
        withoutImpressionId(house.pageAddress(plain, 7, banners, 0, std::string("c1")), &first),
        "https://h/p.html?enviar_eventos=true" + tracking);
    // The url already has a query, so the flag is joined with an ampersand; a second question mark
    // would become part of the value of a.
    ads::InRecurso withQuery("r1", "https://h/p.html?a=1", "Banner", "Android");
    EXPECT_EQ(withoutImpressionId(house.pageAddress(withQuery, 7, banners, 0, std::string("c1")),
                                  &second),
              "https://h/p.html?a=1&enviar_eventos=true" + tracking);
    EXPECT_TRUE(looksLikeImpressionId(first)) << first;
    EXPECT_TRUE(looksLikeImpressionId(second)) << second;
    EXPECT_NE(first, second) << "each page shown is an impression of its own";
    // No placement 3: the flag alone.
    EXPECT_EQ(house.pageAddress(plain, 7, banners, 3, std::string("c1")),
              "https://h/p.html?enviar_eventos=true");
    // Values are encoded; they never add or change a parameter.
    ads::InRecurso odd("r&x=1", "https://h/p.html", "Banner", "Android");
    // A raw ampersand in the resource id would end its value and start a parameter named x, hence
    // r%26x%3D1. The letter ñ is encoded byte by byte from UTF-8, giving %C3%B1.
    EXPECT_NE(house.pageAddress(odd, 7, banners, 0, std::string("c #ñ"))
                  .find("&id_recurso=r%26x%3D1&id_campanya=c%20%23%C3%B1&"),
              std::string::npos);
    // Here the impression id is passed in by the caller, which makes the end of the string
    // predictable: the space becomes %20 and the ampersand %26.
    EXPECT_TRUE(ads::trackingParameters(house.trackingContext(), 7, std::string("u"),
                                        std::string("r"), std::string("c"), std::string("i d&x"))
                    .ends_with("&id_dispositivo=0123456789abcdef&id_impresion=i%20d%26x"));

    std::string defaultId;
    // The default page belongs to no campaign in the catalogue, so it carries app_destino -1 and
    // fixed resource and campaign names, while the placement name is the one handed in.
    EXPECT_EQ(withoutImpressionId(
                  ads::defaultFullScreenAddress("https://s/publi/htmls/defaultInterAndroid.html",
                                                house.trackingContext(), std::string("I-1")),
                  &defaultId),
              "https://s/publi/htmls/defaultInterAndroid.html?enviar_eventos=true&app_origen=1"
              "&version_app=1&app_destino=-1&id_ubicacion=I-1&id_recurso=interPorDefecto"
              "&id_campanya=CampanyaPorDefecto&idioma=en&pais=US&plataforma=Android"
              "&id_dispositivo=0123456789abcdef");
    EXPECT_TRUE(looksLikeImpressionId(defaultId)) << defaultId;
}

// The locale decides what a missing answer means. With en_US the id is sent unless the stored
// answer is 2; with de_DE it is sent only when the answer is 1, so both no answer and a stored 0
// hold it back.
TEST(PageAddresses, TheDeviceIdGoesOnlyWithConsent) {
    struct Case {
        const char* locale;
        int answer;  // -1: none stored
        bool sent;
    } cases[] = {
        {"en_US", -1, true}, {"en_US", 1, true}, {"en_US", 2, false}, {"de_DE", -1, false},
        {"de_DE", 0, false}, {"de_DE", 1, true}, {"de_DE", 2, false},
    };
    for (const Case& c : cases) {
        // A new run for each case starts in a fresh data folder, so an answer stored for one case
        // cannot decide the next.
        HouseRun run({.locale = c.locale});
        privacy::InAnaliticaController::id_telefono = "0123456789abcdef";
        // For -1 nothing is written, which keeps a missing setting apart from a stored 0.
        if (c.answer >= 0) run.rt().settings().setInt("GDPR_Aceptado", c.answer);
        EXPECT_EQ(run.house().trackingContext().deviceId, c.sent ? "0123456789abcdef" : "")
            << c.locale << " " << c.answer;
    }
}

// Sizes scale with H / 960. At 1366x768 the factor is 0.8, so the banner is 256 by 40: side
// margins (1366 - 256) / 2 = 555 and top 768 - 40 = 728. At 360x640 the width is about 213, and
// the odd pixel left over goes to the right margin, 73 against 74. The close size is H / 16, its
// centre half of that and the font H / 60, all cut to whole numbers: 1080 gives 67, 33 and 18.
TEST(Geometry, TheBannerIsLaidOutInCanvasUnitsAndTheRestFollowsTheHeight) {
    struct Case {
        int W, H;
        engine::WebViewMargins banner;  // 320 x 50 canvas units at the bottom centre
        int fullTop, close, at, font;
    } cases[] = {{1080, 1920, {220, 1820, 220, 0}, 120, 120, 60, 32},
                 {540, 960, {110, 910, 110, 0}, 60, 60, 30, 16},
                 {360, 640, {73, 607, 74, 0}, 40, 40, 20, 10},
                 {1920, 1080, {780, 1024, 780, 0}, 67, 67, 33, 18},
                 {1366, 768, {555, 728, 555, 0}, 48, 48, 24, 12}};
    for (const Case& c : cases) {
        ads::HouseGeometry g = ads::houseGeometry(c.W, c.H);
        EXPECT_EQ(g.banner, c.banner) << c.W << "x" << c.H;
        // Inside the bottom 7 % the menus keep free.
        EXPECT_GE(g.banner.top, int(float(c.H) * 0.93f)) << c.W << "x" << c.H;
        // The top margin equals the close button's size, so the page starts just below the button
        // and does not cover it.
        EXPECT_EQ(g.fullScreen, (engine::WebViewMargins{0, c.fullTop, 0, 0})) << c.H;
        EXPECT_EQ(g.closeSize, c.close);
        EXPECT_EQ(g.closeX, c.at);
        EXPECT_EQ(g.closeY, c.at);
        EXPECT_EQ(g.countdownFontSize, c.font);
    }
    // The buttons follow: at 1920 pixels the close button is 120 square around (60, 60).
    HouseRun run({.screenHeight = 1920});
    // No page has been shown in this run, so the layout is asked for directly.
    run.house().ajustarBotonCerrar();
    engine::GameObject* close = run.house().botonCerrarInterstitial.get();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->position(), (engine::Vec3{60, 60, 0}));
    EXPECT_EQ(close->getComponent<engine::OverlayRect>()->size, (engine::Vec2{120, 120}));
    EXPECT_EQ(run.house().contadorIncentivadoTexto->fontSize, 32);
}

TEST(HousePages, ABannerFromTheEmbeddedServerLoadsAndAReplacedOneIsDestroyed) {
    HouseRun run({.embeddedServer = true});
    // The catalogue arrives from the server while frames run, so the loop stops as soon as it is
    // there. The limit of 600 frames turns a server that never answers into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 600 && !run.house().campanyas; ++i) run.frames();
    ASSERT_TRUE(run.house().campanyas);
    InNuestraController& house = run.house();
    house.mostrarBanner(0);
    run.frames(3);
    EXPECT_TRUE(
        LogCapture::contains("aaa InNuestraController-207: CallOnLoaded[http://127.0.0.1:"));
    EXPECT_TRUE(LogCapture::contains(
        "/publi/campanyas/torre-bloques/banner.html?enviar_eventos=true&app_origen=1"));
    EXPECT_TRUE(LogCapture::contains(std::string("aaa InNuestraController-193: CallFromJS[ua=") +
                                     headless::HeadlessWebViews::kUserAgent + "]"));
    auto views = run.platform().webViews().liveViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0].visible);
    // At the default height of 960 one canvas unit is one pixel, so 320 by 50 leaves 110 on each
    // side of a 540 pixel wide screen and 910 above.
    EXPECT_EQ(views[0].margins, (engine::WebViewMargins{110, 910, 110, 0}));
    // Each call puts up a new page and must destroy the one before; otherwise six views would be
    // alive here.
    for (int i = 0; i < 5; ++i) house.mostrarBanner(0);
    run.frames(3);
    EXPECT_EQ(run.platform().webViews().liveViews().size(), 1u);
    house.ocultarBanner();
    // Hiding keeps the view alive, which is why it can still be read at index 0.
    EXPECT_FALSE(run.platform().webViews().liveViews()[0].visible);
    // A scene load takes the banner's page with its scene.
    run.rt().loadScene("Menu");
    run.frames(2);
    EXPECT_TRUE(run.platform().webViews().liveViews().empty());
}

// Opened is reported for interstitials only, but closed is reported for every full-screen page
// that goes away, address pages included. The two counts therefore drift apart here: opened stays
// at 1 while closed climbs to 3.
TEST(HousePages, FullScreenPagesCloseWithTheirButtonTheBackKeyOrTheNextPage) {
    HouseRun run({.embeddedServer = true});
    for (int i = 0; i < 600 && !run.house().campanyas; ++i) run.frames();
    InNuestraController& house = run.house();
    house.mostrarInterstitial(0);
    run.frames(3);
    EXPECT_EQ(run.opened, 1);
    EXPECT_TRUE(LogCapture::contains("aaa InNuestraController-357: http://127.0.0.1:"));
    EXPECT_TRUE(LogCapture::contains("aaa InNuestraController-387: CallOnLoaded["));
    EXPECT_TRUE(house.gameObject().child(0)->activeSelf());
    // The top margin of 60 is 960 / 16, the strip kept for the close button.
    EXPECT_EQ(run.platform().webViews().liveViews().back().margins,
              (engine::WebViewMargins{0, 60, 0, 0}));
    // An address page replaces it: one closed report, and a second when it closes.
    house.mostrarURL(house.linkPoliticas);
    run.frames(3);
    EXPECT_EQ(run.closed, 1);
    EXPECT_EQ(run.opened, 1);
    EXPECT_TRUE(LogCapture::contains("/crestpicks_gdpr.html]"));
    // The key press is only queued here and acted on in the next frame, so the check needs a frame
    // in between. The close button's click further down runs its handler at once and needs none.
    run.rt().input().pressBack();
    run.frames();
    EXPECT_EQ(run.closed, 2);
    EXPECT_FALSE(house.gameObject().child(0)->activeSelf());
    EXPECT_TRUE(run.platform().webViews().liveViews().empty());
    // The back key with nothing open: nothing is reported.
    run.rt().input().pressBack();
    run.frames();
    EXPECT_EQ(run.closed, 2);
    // The close button.
    house.mostrarURL(house.linkPoliticas);
    house.botonCerrarInterstitial->getComponent<engine::Button>()->click();
    EXPECT_EQ(run.closed, 3);
}

// The address is checked before any view is made. A refused page leaves no view, no recorded load
// and no frame, while a page that passes the check and then fails on the server keeps its view and
// only logs the error.
TEST(HousePages, OnlyHttpsOrLoopbackIsLoadedAndErrorsAreOnlyLogged) {
    HouseRun run({.embeddedServer = true});
    for (int i = 0; i < 600 && !run.house().campanyas; ++i) run.frames();
    InNuestraController& house = run.house();
    house.mostrarURL("http://example.org/page.html");
    run.frames(2);
    EXPECT_TRUE(LogCapture::contains("house ads: refused to load http://example.org/page.html"));
    EXPECT_TRUE(run.platform().webViews().loads().empty());
    // No empty frame goes up for what cannot be shown, and nothing is left open.
    EXPECT_FALSE(ads::live(house.webViewInter));
    EXPECT_FALSE(house.gameObject().child(0)->activeSelf());
    EXPECT_TRUE(run.platform().webViews().liveViews().empty());
    // The refused address page never counted as open, so there is nothing to report as closed.
    EXPECT_EQ(run.closed, 0);
    // An interstitial whose page cannot be shown is closed as soon as it opened.
    house.readCampaigns(
        R"([{"_id": "x", "recursos": [{"url": "ftp://x/i.html", "tipo": "Interstitial"}]}])");
    // Opened is reported before the address is looked at, so a refusal must be followed by closed,
    // or the controller would go on waiting for an interstitial that is not there. Both reports
    // arrive within the call, before any frame runs.
    house.mostrarInterstitial(0);
    EXPECT_EQ(run.opened, 1);
    EXPECT_EQ(run.closed, 1);
    EXPECT_FALSE(house.gameObject().child(0)->activeSelf());
    const std::string missing = house.staticAddress("publi/no such page.html");
    house.mostrarURL(missing);
    run.frames(3);
    // Exactly one load is recorded, since the two refused addresses above never reached a web
    // view. Its space has been encoded as %20.
    ASSERT_EQ(run.platform().webViews().loads().size(), 1u);
    EXPECT_EQ(run.platform().webViews().loads()[0].url,
              house.staticAddress("publi/no%20such%20page.html"));
    EXPECT_TRUE(LogCapture::contains("aaa InNuestraController-379:2 CallOnError[HTTP 404]"));
    EXPECT_TRUE(ads::live(house.webViewInter));  // the page stays until it is closed
}

}  // namespace
}  // namespace house_test
