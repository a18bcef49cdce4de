// The rewarded page: always ready, locked for 15 seconds on the controller's clock, the reward
// once when it is closed after that.

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "tests/house/house_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace house_test {
namespace {

using testing_support::LogCapture;

// The label is rewritten during a frame, so a test that moves the clock must run one before
// reading it.
std::string countdown(HouseRun& run) {
    return run.house().contadorIncentivadoTexto->text;
}

// The label shows the lock time minus the clock. The lock is lifted only once the clock has passed
// that time, so at T + 15 the label reads "0" with the page still locked, and T + 16 is the first
// second at which it can be closed.
TEST(RewardedPage, CountsDownFifteenSecondsAndOpensAfterTheSixteenth) {
    HouseRun run;
    ads::InNuestraController& house = run.house();
    // The text the label holds before a page has been shown.
    EXPECT_EQ(countdown(run), "22");
    const std::int64_t T = run.now;
    house.mostrarIncentivado(0);
    EXPECT_EQ(house.incentivadoBloqueadoHasta, T + 15);
    EXPECT_TRUE(LogCapture::contains("aaa: empezando=> " + std::to_string(T + 15)));
    // Without a server the default address has no host and starts at its path.
    EXPECT_TRUE(
        LogCapture::contains("aaa InNuestraController-411: "
                             "/publi/htmls/defaultIncentivadoAndroid.html?enviar_eventos=true"
                             "&app_origen=1&version_app=1&app_destino=-1&id_ubicacion=PorDefecto-"
                             "Incentivado-720x1080px-1"));
    EXPECT_TRUE(house.contador->activeSelf());
    run.frames();
    EXPECT_EQ(countdown(run), "15");

    run.now = T + 10;  // pressed after 10 seconds: nothing happens
    run.frames();
    house.botonCerrarIncentivado->getComponent<engine::Button>()->click();
    EXPECT_TRUE(house.isIncentivadoOpen());
    EXPECT_EQ(countdown(run), "5");

    run.now = T + 15;
    run.frames();
    EXPECT_EQ(countdown(run), "0");
    EXPECT_EQ(house.incentivadoBloqueadoHasta, T + 15);
    run.now = T + 16;
    run.frames();
    // Zero means that no lock is set.
    EXPECT_EQ(house.incentivadoBloqueadoHasta, 0);
    EXPECT_FALSE(house.contador->activeSelf());
    EXPECT_TRUE(LogCapture::contains("aaa: TIEMPO!!!! "));
    // The end of the countdown gives nothing by itself; the reward comes with closing the page.
    EXPECT_EQ(run.rewards, 0);

    house.botonCerrarIncentivado->getComponent<engine::Button>()->click();
    EXPECT_EQ(run.rewards, 1);
    EXPECT_FALSE(house.isIncentivadoOpen());
    EXPECT_FALSE(house.gameObject().child(2)->activeSelf());
    // With the page already closed, a second close gives no second reward.
    house.clickCerrarIncentivado();
    EXPECT_EQ(run.rewards, 1);
}

TEST(RewardedPage, TheLockIsSixtyFourBitsWide) {
    HouseRun run;
    run.now = std::int64_t(INT32_MAX) - 5;
    run.house().mostrarIncentivado(0);
    // The sum is 2147483657, which a 32-bit signed integer cannot hold.
    EXPECT_EQ(run.house().incentivadoBloqueadoHasta, std::int64_t(INT32_MAX) + 10);
    run.frames();
    EXPECT_EQ(countdown(run), "15");
}

TEST(RewardedPage, TheBackKeyClosesAFullScreenPageButNotTheLockedRewardedPage) {
    HouseRun run;
    ads::InNuestraController& house = run.house();
    house.mostrarURL("pages/laberinto_local.html");
    house.mostrarIncentivado(0);
    run.frames();
    run.rt().input().pressBack();
    run.frames();
    // One press closes one page: the full-screen page goes, while the locked rewarded page stays
    // open.
    EXPECT_EQ(run.closed, 1);
    EXPECT_FALSE(ads::live(house.webViewInter));
    EXPECT_TRUE(house.isIncentivadoOpen());
    // Once open, the back key closes it with the reward.
    run.now += 16;
    // This frame lifts the lock; the back key is pressed only after it.
    run.frames();
    run.rt().input().pressBack();
    run.frames();
    EXPECT_EQ(run.rewards, 1);
    EXPECT_FALSE(house.isIncentivadoOpen());
}

TEST(RewardedPage, AlwaysReadyAndASecondPageReplacesTheFirstWithoutAReward) {
    HouseRun run;
    ads::InNuestraController& house = run.house();
    EXPECT_TRUE(house.isIncentivadoListo(0));
    // The answer does not depend on the placement index.
    EXPECT_TRUE(house.isIncentivadoListo(7));
    for (int i = 0; i < 3; ++i) house.cargarIncentivado();
    EXPECT_EQ(run.loaded, 3);

    house.mostrarIncentivado(0);
    run.frames();
    // Twenty seconds are past the first page's lock, so closing it now would give the reward;
    // replacing it must not.
    run.now += 20;
    run.frames();
    house.mostrarIncentivado(0);
    run.frames();
    EXPECT_EQ(run.rewards, 0);
    EXPECT_EQ(run.platform().webViews().liveViews().size(), 1u);
    // The second page starts a lock of its own from the moved clock.
    EXPECT_EQ(house.incentivadoBloqueadoHasta, run.now + 15);
    house.clickCerrarIncentivado();  // locked again
    EXPECT_TRUE(house.isIncentivadoOpen());
}

TEST(RewardedPage, TheControllersWaterfallReachesItAndTheRewardIsRaised) {
    HouseRun run;
    run.controller().inicializarControladoresRedes();
    // The run's default order for rewarded ads names only "Nuestra", so the controller's search
    // ends at the house adapter.
    run.controller().mostrarIncentivado(0);
    EXPECT_TRUE(LogCapture::contains("aaa: Lanzando Incentivado Nuestra"));
    ASSERT_TRUE(run.house().isIncentivadoOpen());
    run.now += 16;
    run.frames(2);
    run.house().clickCerrarIncentivado();
    EXPECT_EQ(run.rewards, 1);
    EXPECT_TRUE(LogCapture::contains("aaa PubliController-88: Dar recompensa: Nuestra"));
}

}  // namespace
}  // namespace house_test
