// The configuration step end to end: a body served over loopback, the tables, pacing values and
// registry it leaves behind.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "engine/core/log.hpp"
#include "tests/mediation/config_server.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/local_server.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::InUbicacion;
using ads::PubliController;
using testing_support::LogCapture;

// Counts calls of the onRegistryBuilt hook. It sits at namespace scope because the hook is a
// static member that can outlive a test's locals.
int gPopupPrepared = 0;

// One banner, two interstitials, one rewarded and one native placement built in; a fixed gap
// the document's own values are told apart from.
void settings(PubliController& c) {
    // Zeroed with the settings of each run, so a test can expect exactly 0 or 1 whatever ran
    // before it.
    gPopupPrepared = 0;
    PubliController::onRegistryBuilt = [] { ++gPopupPrepared; };
    c.idApp = 7;
    // The space and the ampersand are there for the request test: both must be percent-encoded to
    // survive in a query string.
    c.versionApp = "2.0 beta&x";
    c.ordenPorDefectoBanners = {"Admob-Nuestra"};
    // Two entries make two interstitial slots, so a placement whose id ends in 2 has a slot to
    // land in. The other kinds have one slot each.
    c.ordenPorDefectoInters = {"Admob-Nuestra", "Nuestra"};
    c.ordenPorDefectoIncentivados = {"Admob-Nuestra"};
    c.ordenPorDefectoNativos = {"Admob-Nuestra"};
    // Differs both from the 120 in kTop and from the default of 60, so a check can tell "not
    // touched" from "read" and from "defaulted".
    c.tiempoEntreInterstitials = 77;
}

// Bare members without the enclosing braces, so that wrapped() can append the placement list after
// them.
const std::string kTop =
    R"("id": 1, "tiempo_entre_inter": 120, "nombre": "Laberinto 3D",
       "tiempo_entre_inters": [30, 60, 90], "categories": ["puzzle", "arcade"])";

// Builds one placement object. The arguments are pasted in unescaped, and `rest` follows a comma,
// so it must hold at least one well-formed member. For example, placement("N-1", "NATIVO") gives
// an object with that id, that kind and the waterfall Nuestra, Admob.
std::string placement(const std::string& id, const std::string& kind,
                      const std::string& rest = R"("orden_redes": ["Nuestra", "Admob"])") {
    return R"({"id_ubicacion": ")" + id + R"(", "nombre_ubicacion": ")" + kind + R"(", )" + rest +
           "}";
}
// The id ends in 1, which is index 0, the one banner slot that settings() provides.
const std::string kBanner = placement("L-Banner-320x50px-1", "Banner",
                                      R"("resolucion_ubicacion": "320x50px",
                                         "orden_redes": ["Nuestra", "Admob"],
                                         "descripcion": "Banner", "ignorarTiempos": false)");
// The id ends in 2, so this goes to index 1 of the interstitials and leaves the built-in placement
// at index 0 alone.
const std::string kMoreApps = placement("L-Interstitial-720x1080px-2", "interstitial",
                                        R"("resolucion_ubicacion": "720x1080px",
                                           "orden_redes": ["Nuestra"],
                                           "descripcion": "Más apps", "ignorarTiempos": true)");

// The server's shape: the object inside a one-element array.
std::string wrapped(const std::string& top, const std::string& ubicaciones) {
    // `top` must not be empty, since a comma follows it. An empty `ubicaciones` still gives valid
    // JSON, with an empty list.
    return "[{" + top + R"(, "ubicaciones": [)" + ubicaciones + "]}]";
}
std::string withPlacements(const std::string& ubicaciones) {
    return wrapped(kTop, ubicaciones);
}
// The standard document with its top-level keys replaced by `top`.
std::string withTop(const std::string& top) {
    return wrapped(top, kBanner);
}

// True while a slot still holds its built-in record, which shows that no placement from the
// document replaced it. Searching backwards from position 0 can match only at the start of the id;
// a missing id reads as empty and gives false.
bool builtIn(const InUbicacion& u) {
    return u.id.value_or("").rfind("PorDefecto-", 0) == 0;
}

struct ConfigCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string body;
    bool applied;  // the step reached the registry
    // Extra checks for this body, run after the ones common to all rows. May be null when the
    // common ones say enough.
    std::function<void(const PubliController&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

// These rows copy kTop, kBanner and kMoreApps while statics are being initialized, which goes from
// top to bottom within a source file. The table must therefore stay below those strings, or it
// would be built from strings not yet constructed.
const ConfigCase kConfigCases[] = {
    {"Wrapped", withPlacements(kBanner + "," + kMoreApps), true,
     [](const PubliController& c) {
         // Replaces the 77 from settings(), so the value did come from the document.
         EXPECT_EQ(c.tiempoEntreInterstitials, 120);
         EXPECT_EQ(c.tiempos_entre_inters, (ads::IntList{30, 60, 90}));
         EXPECT_EQ(joined(c.categories), "puzzle-arcade");
         EXPECT_EQ(joined(c.ordenBanners[0]), "Nuestra-Admob");
         const InUbicacion& b = PubliController::ubicacionesBanners[0];
         EXPECT_EQ(b.id, "L-Banner-320x50px-1");
         EXPECT_EQ(b.tipo, "Banner");  // stored as sent; compared in lower case
         // "320x50px" loses its unit and splits at the x into 320 and 50.
         EXPECT_EQ(b.width, 320);
         EXPECT_EQ(b.heigth, 50);
         EXPECT_EQ(joined(b.orden), "Nuestra-Admob");
         // The document names only interstitial 2, so slot 0 keeps its default waterfall and its
         // built-in record, while slot 1 takes both from kMoreApps.
         EXPECT_EQ(joined(c.ordenInters[0]), "Admob-Nuestra");
         EXPECT_TRUE(builtIn(PubliController::ubicacionesInters[0]));
         EXPECT_EQ(joined(c.ordenInters[1]), "Nuestra");
         EXPECT_TRUE(PubliController::ubicacionesInters[1].ignorarTiempos);
         EXPECT_EQ(PubliController::ubicacionesInters[1].descripcion, "Más apps");
         EXPECT_TRUE(builtIn(PubliController::ubicacionesIncentivados[0]));
     }},
    // Without the outer characters the object loses its own braces.
    {"BareObject", "{" + kTop + R"(, "ubicaciones": [)" + kBanner + "]}", false,
     [](const PubliController& c) {
         // Still the value from settings(): the step ended before it read the gap, since what is
         // left after cutting both ends is not a JSON object.
         EXPECT_EQ(c.tiempoEntreInterstitials, 77);
         EXPECT_TRUE(builtIn(PubliController::ubicacionesBanners[0]));
     }},
    {"Empty", "", false,
     [](const PubliController& c) { EXPECT_EQ(c.tiempoEntreInterstitials, 77); }},
    {"OneCharacter", "x", false,
     [](const PubliController& c) { EXPECT_EQ(c.tiempoEntreInterstitials, 77); }},
    {"InvalidJson", "[}]", false,
     [](const PubliController& c) { EXPECT_EQ(c.tiempoEntreInterstitials, 77); }},
    {"UnterminatedString", R"([{"tiempo_entre_inter": "12}])", false,
     [](const PubliController& c) { EXPECT_EQ(c.tiempoEntreInterstitials, 77); }},
    // The gap reads its default before the step stops at the first required key.
    {"NotAnObject", "[[1, 2]]", false,
     [](const PubliController& c) {
         // Cutting the outer brackets leaves [1, 2], which parses but is no object. The 60 in
         // place of 77 shows that the gap had been written by then.
         EXPECT_EQ(c.tiempoEntreInterstitials, 60);
         EXPECT_FALSE(c.tiempos_entre_inters);
     }},
    {"NoSteppedGaps", withTop(R"("tiempo_entre_inter": 120, "categories": ["a"])"), false,
     [](const PubliController& c) {
         // The gap is read first, then the stepped gaps, then the categories. The missing second
         // key ends the step, so the categories stay unset although the document has them.
         EXPECT_EQ(c.tiempoEntreInterstitials, 120);
         EXPECT_FALSE(c.categories);
     }},
    {"NoCategories", withTop(R"("tiempo_entre_inters": [30])"), false,
     [](const PubliController& c) {
         // The stepped gaps were stored before the missing categories ended the step. What was
         // read before a failure is not rolled back.
         EXPECT_EQ(c.tiempos_entre_inters, (ads::IntList{30}));
         EXPECT_FALSE(c.categories);
     }},
    {"NoPlacements", "[{" + kTop + "}]", false,
     [](const PubliController& c) {
         // All the top-level values are in, but without a placement list the waterfalls stay as
         // built.
         EXPECT_EQ(joined(c.categories), "puzzle-arcade");
         EXPECT_EQ(joined(c.ordenBanners[0]), "Admob-Nuestra");
     }},
    {"NullPlacements", "[{" + kTop + R"(, "ubicaciones": null}])", false, nullptr},
    {"NoPlacementInList", withPlacements(""), false, nullptr},
    {"PlacementWithoutWaterfall",
     withPlacements(kBanner + "," + placement("L-Banner-1", "banner", R"("descripcion": "x")")),
     false,
     [](const PubliController& c) { EXPECT_EQ(joined(c.ordenBanners[0]), "Admob-Nuestra"); }},
    // JSON null for these lists is no list, not a failure.
    {"NullLists",
     wrapped(R"("tiempo_entre_inters": null, "categories": null)",
             placement("L-Banner-1", "banner", R"("orden_redes": null)")),
     true,
     [](const PubliController& c) {
         // The gap key is absent from this document, and its default of 60 applies without ending
         // the step.
         EXPECT_EQ(c.tiempoEntreInterstitials, 60);
         EXPECT_FALSE(c.tiempos_entre_inters);
         EXPECT_FALSE(c.categories);
         // A null waterfall replaces the built-in one with no list at all; it does not mean "keep
         // the default".
         EXPECT_EQ(joined(c.ordenBanners[0]), "<none>");
         EXPECT_EQ(joined(PubliController::ubicacionesBanners[0].orden), "<none>");
     }},
    // A null kind stops the first pass at that placement: the waterfalls before it are
    // already in, no placement record is.
    {"NullKind",
     withPlacements(kBanner + R"(, {"id_ubicacion": "L-Interstitial-1", "nombre_ubicacion": null,
                                    "orden_redes": ["Unity"]})"),
     false,
     [](const PubliController& c) {
         EXPECT_EQ(joined(c.ordenBanners[0]), "Nuestra-Admob");
         EXPECT_TRUE(builtIn(PubliController::ubicacionesBanners[0]));
         // The waterfall of the placement with the null kind, Unity, was not stored either.
         EXPECT_EQ(joined(c.ordenInters[0]), "Admob-Nuestra");
     }},
    {"NullResolution",
     withPlacements(kBanner + "," +
                    placement("L-Interstitial-1", "interstitial",
                              R"("resolucion_ubicacion": null, "orden_redes": ["Unity"])")),
     false,
     [](const PubliController& c) { EXPECT_EQ(joined(c.ordenBanners[0]), "Admob-Nuestra"); }},
    {"ResolutionWithSpaces",
     withPlacements(placement("L-Banner-1", "banner",
                              R"("resolucion_ubicacion": " 320 x 50 px", "orden_redes": [])")),
     true,
     [](const PubliController&) {
         // Spaces are dropped along with the unit: " 320 x 50 px" becomes "320x50" before it is
         // split.
         EXPECT_EQ(PubliController::ubicacionesBanners[0].width, 320);
         EXPECT_EQ(PubliController::ubicacionesBanners[0].heigth, 50);
     }},
    {"ResolutionWithCapitalX",
     withPlacements(placement("L-Banner-1", "banner",
                              R"("resolucion_ubicacion": "320X50", "orden_redes": [])")),
     false, nullptr},
    {"ResolutionNotDecimal",
     withPlacements(placement("L-Banner-1", "banner",
                              R"("resolucion_ubicacion": "widex50", "orden_redes": [])")),
     false, nullptr},
    {"ResolutionWithMoreParts",
     withPlacements(placement("L-Banner-1", "banner",
                              R"("resolucion_ubicacion": "300x250x7", "orden_redes": [])")),
     true,
     [](const PubliController&) {
         // Splitting gives 300, 250 and 7; the first two are used and the third is ignored.
         EXPECT_EQ(PubliController::ubicacionesBanners[0].width, 300);
         EXPECT_EQ(PubliController::ubicacionesBanners[0].heigth, 250);
     }},
    {"ResolutionAbsent", withPlacements(placement("L-Banner-1", "banner", R"("orden_redes": [])")),
     true,
     [](const PubliController&) {
         // An absent resolution means 0 by 0, whereas a null one ends the step, as in
         // NullResolution. An absent description and an absent ignorarTiempos have defaults as
         // well.
         EXPECT_EQ(PubliController::ubicacionesBanners[0].width, 0);
         EXPECT_EQ(PubliController::ubicacionesBanners[0].heigth, 0);
         EXPECT_EQ(PubliController::ubicacionesBanners[0].descripcion, "");
         EXPECT_FALSE(PubliController::ubicacionesBanners[0].ignorarTiempos);
     }},
    // Banner 2 when the app knows one banner: the first pass has already taken banner 1's
    // waterfall, the second pass never runs.
    {"IndexOutsideItsTable", withPlacements(kBanner + "," + placement("L-Banner-2", "banner")),
     false,
     [](const PubliController& c) {
         EXPECT_EQ(joined(c.ordenBanners[0]), "Nuestra-Admob");
         EXPECT_TRUE(builtIn(PubliController::ubicacionesBanners[0]));
     }},
    {"KnownKindWithoutNumber", withPlacements(placement("L-Banner", "banner")), false, nullptr},
    {"TwoPlacementsForOneSlot",
     withPlacements(placement("A-1", "interstitial", R"("orden_redes": ["Unity"])") + "," +
                    placement("B-1", "Interstitial", R"("orden_redes": ["Admob", "Unity"])")),
     true,
     [](const PubliController& c) {
         // Both ids end in 1 and both kinds match once in lower case, so they share slot 0. The
         // later placement wins in the waterfall table and in the record table alike.
         EXPECT_EQ(joined(c.ordenInters[0]), "Admob-Unity");
         EXPECT_EQ(PubliController::ubicacionesInters[0].id, "B-1");
     }},
    {"UnknownKindIgnored",
     withPlacements(placement("no number", "video") + "," + placement("N-1", "NATIVO")), true,
     [](const PubliController& c) {
         // The id "no number" does no harm because its kind, video, is unknown and is passed over.
         // With a known kind, an id without a number ends the step, as in KnownKindWithoutNumber.
         EXPECT_EQ(joined(c.ordenNativos[0]), "Nuestra-Admob");
         EXPECT_EQ(PubliController::ubicacionesNativos[0].id, "N-1");
         EXPECT_TRUE(builtIn(PubliController::ubicacionesBanners[0]));
     }},
    {"GapAsFraction", withTop(R"("tiempo_entre_inter": 90.9, "tiempo_entre_inters": [],
                                 "categories": [])"),
     true,
     [](const PubliController& c) {
         // The fraction is cut off, not rounded: 90.9 gives 90.
         EXPECT_EQ(c.tiempoEntreInterstitials, 90);
         // An empty list is stored as no list, and the step carries on.
         EXPECT_FALSE(c.tiempos_entre_inters);
         EXPECT_FALSE(c.categories);
     }},
    {"GapAsText", withTop(R"("tiempo_entre_inter": "90", "tiempo_entre_inters": [0],
                             "categories": [""])"),
     true,
     [](const PubliController& c) {
         // A number sent as text is converted.
         EXPECT_EQ(c.tiempoEntreInterstitials, 90);
         // A list whose single entry is 0, or an empty text for the categories, counts as no list,
         // just like an empty one.
         EXPECT_FALSE(c.tiempos_entre_inters);
         EXPECT_FALSE(c.categories);
     }},
    {"GapAsWord", withTop(R"("tiempo_entre_inter": "soon", "tiempo_entre_inters": [0, 0],
                             "categories": ["", null])"),
     true,
     [](const PubliController& c) {
         // Text that is not a number gives 0, not the default of 60, which is for an absent key.
         EXPECT_EQ(c.tiempoEntreInterstitials, 0);
         // With two entries the list is kept, even though both are zero. Compare the single 0 in
         // GapAsText.
         EXPECT_EQ(c.tiempos_entre_inters, (ads::IntList{0, 0}));
         // An empty text, the separator, then the mark joined() writes for a null entry.
         EXPECT_EQ(joined(c.categories), "-<null>");
     }},
    // A list may come as an object; its member values count in document order.
    {"ListsAsObjects", withTop(R"("tiempo_entre_inters": {"b": 30, "a": "60"},
                                  "categories": {"z": "puzzle"})"),
     true,
     [](const PubliController& c) {
         EXPECT_EQ(c.tiempoEntreInterstitials, 60);
         // The key "b" comes first in the document, so 30 comes first; sorting by key would give
         // 60, 30. The text "60" is converted like any number.
         EXPECT_EQ(c.tiempos_entre_inters, (ads::IntList{30, 60}));
         EXPECT_EQ(joined(c.categories), "puzzle");
     }},
    {"IgnorarTiemposReadings",
     withPlacements(
         placement("I-1", "interstitial", R"("orden_redes": [], "ignorarTiempos": 0)") + "," +
         placement("I-2", "interstitial", R"("orden_redes": [], "ignorarTiempos": "FALSE")") + "," +
         placement("R-1", "incentivado", R"("orden_redes": {"x": "Unity"})")),
     true,
     [](const PubliController& c) {
         // The number 0 reads as true, while the text "FALSE" reads as false despite its capitals.
         // The incentivado placement has no such key and gets false.
         EXPECT_TRUE(PubliController::ubicacionesInters[0].ignorarTiempos);
         EXPECT_FALSE(PubliController::ubicacionesInters[1].ignorarTiempos);
         EXPECT_FALSE(PubliController::ubicacionesIncentivados[0].ignorarTiempos);
         // The waterfall may be an object too: the member's value is the network and its key is
         // dropped.
         EXPECT_EQ(joined(c.ordenIncentivados[0]), "Unity");
     }},
};

// Runs each row of kConfigCases against one server shared by the suite. The rows don't disturb
// each other there because each test sets its own body before its run.
class ConfigBodies : public ::testing::TestWithParam<ConfigCase> {
  protected:
    // Called once before the first row. Holding a pointer puts off starting the server until the
    // suite runs, instead of when the program loads.
    static void SetUpTestSuite() { server_ = new ConfigServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite, null outside
    // them.
    static ConfigServer* server_;
};
ConfigServer* ConfigBodies::server_ = nullptr;

// Serves the row's body, runs the step to its end, checks what must hold for any body, then the
// row's own expectations.
TEST_P(ConfigBodies, LeaveTheTablesTheBodySays) {
    const ConfigCase& c = GetParam();
    server_->setBody(c.body);
    MediationRun run({settings, {"Admob"}, server_->baseUrl()});
    // Waits for either outcome, so a row that ends the wrong way is reported by the checks below
    // and not as a wait that ran out.
    ASSERT_TRUE(run.stepUntil(
        [] { return LogCapture::contains(kApplied) || LogCapture::contains(kFailed); }));

    // Success shows in the log, the registry, the adapter's iac and the popup hook. All of them
    // must agree, so a step that fails halfway can't leave one behind.
    EXPECT_EQ(LogCapture::contains(kApplied), c.applied);
    EXPECT_EQ(LogCapture::contains(kFailed), !c.applied);
    EXPECT_EQ(PubliController::manejadoresRedes.has_value(), c.applied);
    EXPECT_EQ(run.adapter(0)->iac != nullptr, c.applied);
    EXPECT_EQ(gPopupPrepared, c.applied ? 1 : 0);
    // The tables never change size.
    const PubliController& pc = run.controller();
    // One banner and two interstitials, as settings() lists them, whatever number of placements
    // the document holds.
    EXPECT_EQ(pc.ordenBanners.size(), 1u);
    EXPECT_EQ(PubliController::ubicacionesBanners.size(), 1u);
    EXPECT_EQ(pc.ordenInters.size(), 2u);
    EXPECT_EQ(PubliController::ubicacionesInters.size(), 2u);
    if (c.applied) {
        // Both passes agree: every placement record carries its slot's waterfall.
        for (std::size_t i = 0; i < pc.ordenInters.size(); ++i)
            EXPECT_EQ(joined(pc.ordenInters[i]),
                      joined(PubliController::ubicacionesInters[i].orden));
    }
    // Some rows have no check, and calling an empty std::function throws.
    if (c.check) c.check(pc);
}

INSTANTIATE_TEST_SUITE_P(Mediation, ConfigBodies, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- The request itself -----

TEST(ConfigRequest, AsksOnceWithTheAppsIdAndEncodedVersionAndIgnoresTheStatus) {
    ConfigServer server;
    // A good body under a 404: the document must be applied all the same.
    server.setBody(withPlacements(kBanner), 404);
    MediationRun run({settings, {"Admob"}, server.baseUrl()});
    ASSERT_TRUE(run.stepUntil([] { return LogCapture::contains(kApplied); }));
    ASSERT_EQ(server.requests().size(), 1u);
    // Compared as the raw target, because decoded parameters would hide the encoding. The space
    // becomes %20 and the ampersand %26; left as it is, the ampersand would end the version and
    // begin another parameter.
    EXPECT_EQ(server.requests()[0], "/get_app_cliente?id=7&version=2.0%20beta%26x&user=admin");

    // Scene loads, and the first scene coming back with a controller of its own, ask nothing more.
    run.load("Main");
    run.load("Init");
    // A few more steps, so that a second request would have time to show up before the count is
    // taken.
    run.step(3);
    EXPECT_EQ(server.requests().size(), 1u);
    // One message appears once and the other twice: the second controller does reach Start(), but
    // does not log the line that goes with the first one's.
    EXPECT_EQ(LogCapture::count("aaa PubliController-1: Start()"), 1u);
    EXPECT_EQ(LogCapture::count("aaa PubliController-110: Start()"), 2u);
}

// No base address is given, so the failure is already logged when the run is constructed and no
// stepping is needed.
TEST(ConfigRequest, WithAdsOffFailsAtOnceWithoutAsking) {
    MediationRun run({settings, {"Admob"}});
    EXPECT_TRUE(LogCapture::contains(kFailed) && LogCapture::contains("no ad server in this run"));
    EXPECT_FALSE(PubliController::manejadoresRedes);
    EXPECT_EQ(run.adapter(0)->iac, nullptr);
}

TEST(ConfigRequest, ADeadNetworkEndsTheStepWithoutRegistry) {
    // An address with no listener, so the request ends without any answer. That is a failure in
    // itself, unlike an error status that comes with a usable body.
    const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::closedPort());
    MediationRun run({settings, {"Admob"}, closed});
    ASSERT_TRUE(run.stepUntil([] { return LogCapture::contains(kFailed); }));
    EXPECT_TRUE(LogCapture::contains(kFailed) && LogCapture::contains("the request failed"));
    EXPECT_FALSE(PubliController::manejadoresRedes);
}

// The status decides nothing, but a failed step says which one the answer had.
TEST(ConfigRequest, AFailedStepLogsTheAnswersStatus) {
    // Two unusable bodies with different statuses, and a usable one under a 404, which must not
    // log the failure line.
    struct Case {
        std::string body;
        int status;
        bool applied;
    } cases[] = {
        {"[}]", 200, false},
        {"<html>Service Unavailable</html>", 503, false},
        {withPlacements(kBanner), 404, true},
    };
    ConfigServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.setBody(c.body, c.status);
        MediationRun run({settings, {"Admob"}, server.baseUrl()});
        // Relies on the log starting afresh with each run: a failure left over from the row before
        // would end this wait at once.
        ASSERT_TRUE(run.stepUntil(
            [] { return LogCapture::contains(kApplied) || LogCapture::contains(kFailed); }));
        const std::string line = "failed on an answer with HTTP status " + std::to_string(c.status);
        EXPECT_EQ(LogCapture::contains(line), !c.applied);
    }
}

// The request's path goes after the base address: after a query or a fragment it would be lost
// into them. The setting refuses such an address at once, as it does one the HTTP client would
// refuse, and the run has no ads.
TEST(ConfigRequest, TheSettingRefusesABaseAddressTheRequestsCannotFollow) {
    ConfigServer server;
    struct Case {
        std::string address;
        const char* why;
    };
    const Case cases[] = {
        {server.baseUrl() + "/?key=1", "a base address holds no query or fragment"},
        {server.baseUrl() + "/api?", "a base address holds no query or fragment"},
        {server.baseUrl() + "/#top", "a base address holds no query or fragment"},
        {server.baseUrl() + "?a=1#b", "a base address holds no query or fragment"},
        {"http://ads.example.org", "plain http to ads.example.org is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        LogCapture::start();
        ads::AdServerConnection connection("", {.setting = c.address, .caFile = ""});
        EXPECT_FALSE(connection.endpoint());
        EXPECT_TRUE(LogCapture::contains("ad server: " + c.address + " is refused: " + c.why));
    }
    ads::AdServerConnection plain("", {.setting = server.baseUrl() + "/api/", .caFile = ""});
    ASSERT_TRUE(plain.endpoint());
    EXPECT_EQ(plain.endpoint()->base(), server.baseUrl() + "/api/");
}

TEST(ConfigRequest, ABaseAddressWithTrailingSlashOrPathKeepsOneSlash) {
    PubliController c;
    c.idApp = -3;
    EXPECT_EQ(
        engine::ServerEndpoint::parse("https://ads.example.org/api/").value().at(c.appConfigPath()),
        "https://ads.example.org/api/get_app_cliente?id=-3&version=1&user=admin");
}

}  // namespace
}  // namespace mediation_test
