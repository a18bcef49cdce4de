// Waterfall walks with test adapters that fill or hand on, the scene rules and hiding banners.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::PubliController;
using Lines = std::vector<std::string>;

// A run with the registry built, the log and journal cleared.
struct Walk {
    // Building the registry already writes inicializar entries and log lines. Clearing both lets a
    // test compare whole lists against its own action.
    explicit Walk(RunSetup setup) : run(std::move(setup)) {
        run.controller().inicializarControladoresRedes();
        run.journal().clear();
        takeLog();
    }
    MediationRun run;
};

// A scene load works in a fixed order: hide the banners of every adapter, then ask for the scene's
// banner, then for its interstitial. By default Main gets both and Juego neither, but hiding
// happens in either case.
TEST(SceneLoad, WithTheBuiltInSettingsHidesBannersShowsOneAndAsksForAnInterstitial) {
    Walk w({nullptr, {"Admob", "Nuestra"}});
    w.run.load("Main");
    EXPECT_EQ(w.run.journal(), (Lines{"Admob ocultarBanner", "Nuestra ocultarBanner",
                                      "Admob mostrarBanner 0", "Admob mostrarInterstitial 0"}));
    EXPECT_TRUE(
        testing_support::LogCapture::contains("aaa PubliController-290: Cargando Banner 0"));
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa: Lanzando Banner Admob"));
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa11: Cargando Inter 0"));
    EXPECT_TRUE(testing_support::LogCapture::contains("aaa: Lanzando Inter Admob"));

    // Without clearing, the entries left by Main would hide what Juego adds.
    w.run.journal().clear();
    takeLog();
    w.run.load("Juego");
    EXPECT_EQ(w.run.journal(), (Lines{"Admob ocultarBanner", "Nuestra ocultarBanner"}));
    EXPECT_FALSE(testing_support::LogCapture::contains("Cargando"));
}

// The lists are split at commas and blanks are kept, so the third entry is " Scene2" and does not
// match Scene2. Main stands there twice and asks for its banner twice. Both scenes are in
// escenasSinInters, which turns their interstitials off.
TEST(SceneLoad, ListsMatchNamesExactlyAndANameListedTwiceAsksTwice) {
    Walk w({[](PubliController& p) {
                p.escenasConBanners = "Main,Main, Scene2";
                p.escenasSinInters = "Main,Scene2";
            },
            {"Admob"}});
    w.run.load("Scene2");
    EXPECT_EQ(w.run.journal(), (Lines{"Admob ocultarBanner"}));
    w.run.load("Main");
    EXPECT_EQ(testing_support::LogCapture::count("aaa PubliController-290: Cargando Banner 0"), 2u);
    EXPECT_FALSE(testing_support::LogCapture::contains("aaa11: Cargando Inter"));
}

// "Admob-Nuestra" is a single placement whose networks are tried from left to right. Each adapter
// hands on from within its show call, so one cargarInter runs the whole cascade before it returns.
TEST(Waterfall, EachAdapterHandingOnLeadsToTheEndOfTheCascade) {
    Walk w({[](PubliController& p) { p.ordenPorDefectoInters = {"Admob-Nuestra"}; },
            {"Admob", "Nuestra"}});
    w.run.adapter(0)->inter = Act::HandOn;
    w.run.adapter(1)->inter = Act::HandOn;
    PubliController::cargarInter(0);
    // Nothing has passed yet, so the elapsed time is the whole clock value. The line appears once
    // in the list: pacing is checked for the request, not again at each hand-on.
    std::string since = std::to_string(w.run.now);
    EXPECT_EQ(takeLog(),
              (Lines{
                  "aaa11: Cargando Inter 0",
                  "aaa Tiempo desde ultimo inter: " + since,
                  "aaa PubliController-142: Obteniendo el controlador para la red: Admob",
                  "aaa: Lanzando Inter Admob",
                  "aaa PubliController-142: Obteniendo el controlador para la red: Nuestra",
                  "aaa: Lanzando Inter Nuestra",
                  "aaa: La cascada ha terminado sin poder cargar ningún inter",
              }));
    // Every further step past the end says so again.
    PubliController::cargarSiguienteInter(0);
    // This step logs just the closing line: no pacing and no lookup take place once the end is
    // reached.
    EXPECT_EQ(takeLog(), (Lines{"aaa: La cascada ha terminado sin poder cargar ningún inter"}));
}

// A missing adapter is not treated like one that hands on: Admob comes next in the order and is
// not asked. The lookup line is expected twice, once for the banner and once for the interstitial.
TEST(Waterfall, AKeyWithoutAdapterEndsTheWalkThere) {
    Walk w({[](PubliController& p) {
                p.ordenPorDefectoBanners = {"Unity-Admob"};
                p.ordenPorDefectoInters = {"Unity-Admob"};
            },
            {"Admob"}});
    w.run.load("Main");
    EXPECT_EQ(w.run.journal(), (Lines{"Admob ocultarBanner"}));
    Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "aaa PubliController-123: No hay ningún manejador de red para Unity"),
              2);
    EXPECT_NE(std::find(log.begin(), log.end(), "aaa: No hay controlador para la red Unity"),
              log.end());
    // The interstitial's line has no prefix.
    EXPECT_EQ(log.back(), "No hay controlador para la red Unity");
}

// The walk remembers its place across scene loads, so the late hand-on goes on to Nuestra. The
// scene rule is checked again at that moment with Juego as the current scene, and the request ends
// as if Nuestra had no controller.
TEST(Waterfall, ABannerHandedOnAfterLeavingForASceneWithoutBannersEndsThere) {
    Walk w({[](PubliController& p) { p.escenasConBanners = "Main"; }, {"Admob", "Nuestra"}});
    w.run.load("Main");
    w.run.load("Juego");
    takeLog();
    w.run.journal().clear();
    w.run.controller().cargarSiguienteBanner(0);  // Admob found nothing to show, later
    EXPECT_TRUE(w.run.journal().empty());
    Lines log = takeLog();
    // The size is unsigned, so with a shorter log the subtractions below would wrap and index far
    // out of range; ASSERT stops the test first.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "auxConBanner sceneName Juego");
    EXPECT_EQ(log[log.size() - 2], "auxConBanner Main");
    EXPECT_EQ(log.back(), "aaa: No hay controlador para la red Nuestra");
}

TEST(Waterfall, RewardedAdsWalkTheirWaterfallUnpaced) {
    Walk w({nullptr, {"Admob", "Nuestra"}});
    w.run.adapter(0)->incentivado = Act::HandOn;
    // The clock does not move between the two requests, so any pacing would refuse the second. The
    // second walk also starts at Admob again instead of going on from where the first one stopped.
    for (int i = 0; i < 2; ++i) w.run.controller().mostrarIncentivado(0);
    EXPECT_EQ(w.run.journal(),
              (Lines{"Admob mostrarIncentivado 0", "Nuestra mostrarIncentivado 0",
                     "Admob mostrarIncentivado 0", "Nuestra mostrarIncentivado 0"}));
    EXPECT_EQ(testing_support::LogCapture::count("aaa: Lanzando Incentivado Nuestra"), 2u);
    EXPECT_FALSE(testing_support::LogCapture::contains("Tiempo desde ultimo inter"));

    takeLog();
    // Placement 1 is one past the end and -1 lies below the start; both are reported and reach no
    // adapter.
    w.run.controller().mostrarIncentivado(1);
    EXPECT_EQ(takeLog(), (Lines{"aaa: Cargando Incentivado 1",
                                "aaa: El incentivado 1 que estás intentando cargar no existe."}));
    w.run.controller().cargarBanner(-1);
    EXPECT_EQ(takeLog(), (Lines{"aaa PubliController-290: Cargando Banner -1",
                                "aaa: El banner -1 que estás intentando cargar no existe."}));
}

// The exception is caught inside the controller and logged with the network's name. A scene load
// asks for the banner first, so the interstitial in last place shows that the rest of the load
// still ran.
TEST(Waterfall, AFailingAdapterEndsOnlyItsOwnRequest) {
    Walk w({nullptr, {"Admob"}});
    w.run.adapter(0)->banner = Act::Fail;
    w.run.load("Main");
    EXPECT_TRUE(testing_support::LogCapture::contains(
        "PubliController: the network Admob failed: banner view crashed"));
    EXPECT_EQ(w.run.journal().back(), "Admob mostrarInterstitial 0");
}

// B notes its call before it throws, so it is in the journal while C is missing. Unlike a failing
// show, a failure here leaves no log line.
TEST(HidingBanners, StopsSilentlyAtTheFirstFailingAdapter) {
    Walk w({nullptr, {"A", "B", "C"}});
    w.run.adapter(1)->failOcultar = true;
    w.run.controller().OcultarBanners();
    EXPECT_EQ(w.run.journal(), (Lines{"A ocultarBanner", "B ocultarBanner"}));
    EXPECT_TRUE(logLines().empty());
}

TEST(HidingBanners, StopsAtAnEmptySlotAndDoesNothingWithoutRegistry) {
    {
        // The empty slot comes first, so A is not reached at all. The inner scope ends this run
        // before the next one starts, because the controller keeps part of its state in static
        // members.
        Walk w({nullptr, {"", "A"}});
        w.run.controller().OcultarBanners();
        EXPECT_TRUE(w.run.journal().empty());
    }
    // A plain run without inicializarControladoresRedes, so there is no registry to walk.
    MediationRun run({nullptr, {"A"}});
    run.journal().clear();
    run.controller().OcultarBanners();
    EXPECT_TRUE(run.journal().empty());
}

}  // namespace
}  // namespace mediation_test
