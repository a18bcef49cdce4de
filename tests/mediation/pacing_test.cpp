// Interstitial pacing on the controller's clock: fixed and stepped gaps, unpaced placements, the
// more-apps request and times past 2038.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/mediation/publi_controller.hpp"
#include "engine/core/log.hpp"
#include "tests/mediation/mediation_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace mediation_test {
namespace {

using ads::PubliController;

// Journal entries are compared as whole strings, so this matches Admob's placement 0 and no other
// index.
constexpr const char* kShown = "Admob mostrarInterstitial 0";

struct Request {
    std::int64_t at;  // seconds after the start of the case
    bool passes;
};

// steps holds the gaps used up one after another before fixed takes over; without a list, fixed
// applies from the start.
struct PacingCase {
    const char* name;
    std::optional<ads::IntList> steps;
    std::int32_t fixed;
    std::int64_t start;  // the clock at the first request
    std::vector<Request> requests;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

// Gaps count from the last pass, not the last request. In SteppedThenFixed the pass at 0 uses up
// the 30; at 90 the gap equals the step of 90 and is refused, at 91 it passes. From then on 60
// holds: 151 - 91 = 60 is refused, 152 - 91 = 61 passes, and so does 213 - 152 = 61. In
// PastTheYear2038 the request at +30 already reads 2'147'483'667, above the 32-bit maximum of
// 2'147'483'647.
const PacingCase kPacingCases[] = {
    // The test is strict: exactly the gap after the last pass is still too soon.
    {"FixedGap",
     std::nullopt,
     60,
     1'700'000'000,
     {{0, true}, {10, false}, {50, false}, {60, false}, {61, true}, {121, false}, {122, true}}},
    // The first request always passes and uses up the first step; then each step in turn; then
    // the fixed gap.
    {"SteppedThenFixed",
     ads::IntList{30, 90},
     60,
     1'700'000'000,
     {{0, true}, {90, false}, {91, true}, {151, false}, {152, true}, {213, true}}},
    {"FirstStepUsedUpWhateverItsValue",
     ads::IntList{100000, 5},
     60,
     1'700'000'000,
     {{0, true}, {6, true}, {66, false}, {67, true}}},
    // Across the 32-bit end of time: nothing wraps.
    {"PastTheYear2038",
     std::nullopt,
     60,
     2'147'483'647 - 10,
     {{0, true}, {30, false}, {61, true}, {121, false}, {122, true}}},
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, PassesOnlyAfterTheGap) {
    const PacingCase& c = GetParam();
    MediationRun run({[&](PubliController& p) {
                          p.ordenPorDefectoInters = {"Admob"};
                          p.tiempoEntreInterstitials = c.fixed;
                          p.tiempos_entre_inters = c.steps;
                      },
                      {"Admob"}});
    run.controller().inicializarControladoresRedes();
    // The stamp of a new run is zero, so the first request measures its gap from 1970. That is far
    // above any step in the table, which is why even a first step of 100000 lets it pass.
    std::int64_t lastPass = 0;
    for (const Request& r : c.requests) {
        SCOPED_TRACE("request at +" + std::to_string(r.at));
        // Journal and log are emptied per request, so the checks below see the effect of this one
        // alone.
        run.journal().clear();
        testing_support::LogCapture::clear();
        run.now = c.start + r.at;
        PubliController::cargarInter(0);
        // The elapsed time is logged for refused requests too, so this is expected on both paths.
        EXPECT_TRUE(testing_support::LogCapture::contains("aaa Tiempo desde ultimo inter: " +
                                                          std::to_string(run.now - lastPass)));
        bool shown = std::count(run.journal().begin(), run.journal().end(), kShown) == 1;
        EXPECT_EQ(shown, r.passes);
        if (r.passes) lastPass = run.now;
        // A refusal must leave the stamp alone; if it moved, frequent requests would keep pushing
        // the next pass away.
        EXPECT_EQ(PubliController::tiempo_ultimo_inter, lastPass);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Mediation, Pacing, ::testing::ValuesIn(kPacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Placement 0 belongs to Admob and placement 1 to Nuestra. The single step of 30 is used up by the
// first paced request; after it the controller's default fixed gap applies.
class PacingRun : public ::testing::Test {
  protected:
    PacingRun()
        : run({[](PubliController& p) {
                   p.ordenPorDefectoInters = {"Admob", "Nuestra"};
                   p.tiempos_entre_inters = ads::IntList{30};
               },
               {"Admob", "Nuestra"}}) {
        run.controller().inicializarControladoresRedes();
    }
    int shown(const std::string& what) {
        return int(std::count(run.journal().begin(), run.journal().end(), what));
    }
    MediationRun run;
};

// Three requests one second apart would fail any gap, so three shows prove that pacing was
// skipped. The unused step and the zero stamp show that the pacing state was not touched either.
TEST_F(PacingRun, AnUnpacedPlacementIsAskedEveryTimeAndLeavesTheClockAlone) {
    PubliController::ubicacionesInters[0].ignorarTiempos = true;
    for (int i = 0; i < 3; ++i) {
        run.now += 1;
        PubliController::cargarInter(0);
    }
    EXPECT_EQ(shown(kShown), 3);
    EXPECT_EQ(PubliController::tiempo_ultimo_inter, 0);
    EXPECT_EQ(run.controller().indice_tiempos_entre_inters, 0);
}

TEST_F(PacingRun, MoreAppsIsPacedButDoesNotRestartTheClock) {
    std::int64_t t = run.now;
    PubliController::cargarInter(0);  // passes, uses up the only step
    ASSERT_EQ(PubliController::tiempo_ultimo_inter, t);

    // 100 seconds is beyond the fixed gap, so the request passes, yet the stamp stays at t.
    run.now = t + 100;
    run.controller().ClickMoreApps(1);
    EXPECT_EQ(shown("Nuestra mostrarInterstitial 1"), 1);
    EXPECT_EQ(PubliController::tiempo_ultimo_inter, t);

    // The clock is set back to 30 seconds after the pass. The journal is not cleared in between,
    // so a count still at 1 means this click showed nothing.
    run.now = t + 30;
    run.controller().ClickMoreApps(1);  // within the fixed gap of 60
    EXPECT_EQ(shown("Nuestra mostrarInterstitial 1"), 1);
}

// The step index and the time stamp are separate state: this request moves the first and leaves
// the second at zero.
TEST_F(PacingRun, MoreAppsStillUsesUpAStep) {
    run.controller().ClickMoreApps(0);
    EXPECT_EQ(run.controller().indice_tiempos_entre_inters, 1);
    EXPECT_EQ(PubliController::tiempo_ultimo_inter, 0);
}

TEST_F(PacingRun, APassCountsEvenWhenNoNetworkHasAnInterstitial) {
    // An empty registry is not the same as none: with none the request would wait, here it goes
    // ahead and finds no adapter. Pacing is settled before the network is looked up, so the step
    // and the stamp are spent anyway.
    PubliController::manejadoresRedes.emplace();  // a registry without the waterfall's network
    PubliController::cargarInter(0);
    EXPECT_TRUE(testing_support::LogCapture::contains("No hay controlador para la red Admob"));
    EXPECT_EQ(PubliController::tiempo_ultimo_inter, run.now);
    EXPECT_EQ(run.controller().indice_tiempos_entre_inters, 1);
}

TEST(PacingMissing, AnInterstitialBeyondTheTablesTouchesNothing) {
    MediationRun run({nullptr, {"Admob"}});
    run.controller().inicializarControladoresRedes();
    takeLog();
    PubliController::cargarInter(1);
    // The exact list has no elapsed-time line, so the index is checked before pacing begins.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{
                             "aaa11: Cargando Inter 1",
                             "aaa: El inter 1 que estás intentando cargar no existe.",
                         }));
    EXPECT_EQ(PubliController::tiempo_ultimo_inter, 0);
    EXPECT_TRUE(run.journal().size() == 1);  // inicializar only
}

}  // namespace
}  // namespace mediation_test
