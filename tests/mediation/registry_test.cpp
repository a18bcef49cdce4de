// The adapter registry: building it, and looking adapters up by key.

#include <gtest/gtest.h>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::PubliController;
using Lines = std::vector<std::string>;

// Both constants are prefixes: the reason follows, either the text of the adapter's exception or a
// description of the slot or key.
constexpr const char* kBuildError =
    "aaa PubliController-110: Error en Controladores Redes, no se puede cargar el "
    "InControladorRed. ";
constexpr const char* kLookupError =
    "aaa PubliController-153: Error obteniendo el controlador para la red: ";

TEST(Registry, AnObjectWithoutAdapterIsLoggedAndTheOthersStillServe) {
    MediationRun run({nullptr, {"Admob", "", "Nuestra"}});
    int prepared = 0;
    // Set before the build because the hook runs inside inicializarControladoresRedes. It captures
    // a local by reference, so it must not be called after the test ends.
    PubliController::onRegistryBuilt = [&] { ++prepared; };
    run.controller().inicializarControladoresRedes();

    EXPECT_EQ(run.journal(), (Lines{"Admob inicializar", "Nuestra inicializar"}));
    EXPECT_EQ(testing_support::LogCapture::count(kBuildError), 1u);
    EXPECT_TRUE(testing_support::LogCapture::contains("\"NoAdapter\" carries no adapter"));
    EXPECT_EQ(prepared, 1);
    // adapter(1) is Nuestra, since the run's own list skips the object without an adapter. It was
    // started although it comes after the empty slot.
    EXPECT_EQ(run.adapter(1)->iac, &run.controller());

    // A lookup goes through the slots in order. Admob in slot 0 is found before the gap; Nuestra
    // in slot 2 is not reached, because the walk fails at the empty slot 1.
    EXPECT_EQ(PubliController::getControladorRed("Admob"), run.adapter(0));
    takeLog();
    // The empty slot stands before the third adapter.
    EXPECT_EQ(PubliController::getControladorRed("Nuestra"), nullptr);
    EXPECT_EQ(takeLog(),
              (Lines{"aaa PubliController-142: Obteniendo el controlador para la red: Nuestra",
                     std::string(kLookupError) + "registry slot 1 is empty"}));
}

// A throwing inicializar is caught per adapter: Unity still gets its controller, the hook still
// runs, and Admob can still be looked up although it did not start.
TEST(Registry, AnAdapterFailingToStartIsLoggedAndKeepsItsSlot) {
    MediationRun run({nullptr, {"Admob", "Unity"}});
    run.adapter(0)->failInicializar = true;
    bool prepared = false;
    PubliController::onRegistryBuilt = [&] { prepared = true; };
    run.controller().inicializarControladoresRedes();
    EXPECT_TRUE(testing_support::LogCapture::contains(std::string(kBuildError) +
                                                      "the SDK refused to start"));
    EXPECT_EQ(run.adapter(1)->iac, &run.controller());
    EXPECT_TRUE(prepared);
    EXPECT_EQ(PubliController::getControladorRed("Admob"), run.adapter(0));
}

// "Admob" and "ADMOB" count as the same key here, so slot 0 answers for every spelling and slot 1
// cannot be reached by key. Unity in slot 2 is still found.
TEST(Registry, KeysMatchWithoutRegardToCaseAndTheEarlierAdapterWins) {
    MediationRun run({nullptr, {"Admob", "ADMOB", "Unity"}});
    run.controller().inicializarControladoresRedes();
    for (const char* key : {"Admob", "admob", "ADMOB", "aDmOb"})
        EXPECT_EQ(PubliController::getControladorRed(key), run.adapter(0)) << key;
    EXPECT_EQ(PubliController::getControladorRed("unity"), run.adapter(2));
}

TEST(Registry, UnknownEmptyAndMissingKeysFindNothing) {
    MediationRun run({nullptr, {"Admob"}});
    run.controller().inicializarControladoresRedes();
    takeLog();
    EXPECT_EQ(PubliController::getControladorRed("Chartboost"), nullptr);
    EXPECT_EQ(takeLog().back(),
              "aaa PubliController-123: No hay ningún manejador de red para Chartboost");
    // An empty key is an ordinary key that matches nothing, so it logs the same line as an unknown
    // network, ending in a blank. A missing key takes the error path instead.
    EXPECT_EQ(PubliController::getControladorRed(""), nullptr);
    EXPECT_EQ(takeLog().back(), "aaa PubliController-123: No hay ningún manejador de red para ");
    EXPECT_EQ(PubliController::getControladorRed(std::nullopt), nullptr);
    EXPECT_EQ(takeLog().back(), std::string(kLookupError) + "no network key");
}

TEST(Registry, ALookupBeforeTheRegistryFindsNothing) {
    MediationRun run({nullptr, {"Admob"}});
    takeLog();
    // The registry is built by inicializarControladoresRedes, which this test leaves out; starting
    // the controller alone does not build it.
    EXPECT_EQ(PubliController::getControladorRed("Admob"), nullptr);
    Lines log = takeLog();
    EXPECT_EQ(log.back(), std::string(kLookupError) + "no adapter registry yet");
}

// A scene's banner and interstitial asked for before the registry exists (the first main menu's,
// before the configuration has arrived) wait for it, each once, and run as soon as it is built:
// nothing is lost and no error is logged.
TEST(Registry, RequestsBeforeTheRegistryRunOnceItIsBuilt) {
    MediationRun run({nullptr, {"Admob"}});
    // Each load of Main asks for banner 0 and interstitial 0. The second load repeats requests
    // that already wait, and each kind is still queued and logged once. The journal stays empty
    // because hiding banners also does nothing without a registry.
    run.load("Main");
    run.load("Main");
    EXPECT_EQ(run.journal(), Lines{});
    EXPECT_EQ(testing_support::LogCapture::count("banner request 0 waits for the adapter registry"),
              1u);
    EXPECT_EQ(
        testing_support::LogCapture::count("interstitial request 0 waits for the adapter registry"),
        1u);
    // The waiting requests run inside this call, after the adapters have started: first the
    // banner, then the interstitial.
    run.controller().inicializarControladoresRedes();
    EXPECT_EQ(run.journal(),
              (Lines{"Admob inicializar", "Admob mostrarBanner 0", "Admob mostrarInterstitial 0"}));
    // The log has not been cleared since the run began, so this covers the early requests as well
    // as the build.
    for (const engine::LogEntry& e : testing_support::LogCapture::entries())
        EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}

}  // namespace
}  // namespace mediation_test
