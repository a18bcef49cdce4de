// The coin counter and the rewarded-ad readiness count on the mediation controller's events.

#include <gtest/gtest.h>

#include <limits>

#include "ads/mediation/publi_controller.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/store/settings_store.hpp"
#include "rewards/coins_controller.hpp"
#include "rewards/controlador_incentivado.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

namespace ov = engine::overlay;
using testing_support::LogCapture;

// A mediation controller with no ad server, a coin text and its reward button, as the main
// menu has them.
class CoinsTest : public ::testing::Test {
  protected:
    // The controller is made before a counter exists, so the counter can find it when it starts.
    // With false, `publi` stays null and neither it nor rewardHandlers() may be used.
    explicit CoinsTest(bool withController = true) {
        if (withController)
            publi =
                run.world().createObject("PubliController")->addComponent<ads::PubliController>();
    }
    // Builds the counter and runs the frame in which it starts, so settings a test wants it to
    // read must be stored before this call.
    ui::CoinsController* counter(bool withButton = true) {
        engine::GameObject* text = ov::text({.parent = run.canvas(), .name = "txtCoins"});
        auto* c = text->addComponent<ui::CoinsController>();
        if (withButton) {
            button = ov::button({.parent = run.canvas(),
                                 .name = "btnRecompensa",
                                 .text = ui::CoinsController::kRewardLabel});
            // Starts hidden, so a test that finds it active knows a load showed it.
            button->setActive(false);
            c->botonRecompensa = button;
        }
        run.frames(1);  // it starts
        return c;
    }
    std::string shown(ui::CoinsController* c) {
        return c->gameObject().getComponent<engine::Text>()->text;
    }
    std::string label() { return button->getComponentInChildren<engine::Text>()->text; }
    // The handlers subscribed to the reward event, used to see the counter join and leave it.
    std::size_t rewardHandlers() { return publi->DarRecompensaIncentivado.handlers()->size(); }

    // Declared before `run`, which takes its path, and so destroyed after it: the folder outlasts
    // the run that stores settings there.
    testing_support::TempFolder data;
    UiRun run{"en_US", data.path()};
    ads::PubliController* publi = nullptr;
    engine::GameObject* button = nullptr;
};

TEST_F(CoinsTest, OneRewardIsOneStoredCoinWhateverTheNetworkAndTheButtonFollowsTheLoads) {
    ui::CoinsController* c = counter();
    EXPECT_EQ(shown(c), "Coins: 0");  // first run, nothing stored

    // A reward with no load before it: the coin still comes, the button stays hidden.
    publi->RecompensaIncentivado("Unity");
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(run.rt().settings().getInt("Coins", -1), 1);
    EXPECT_FALSE(run.rt().settings().dirty());  // saved, before the next frame
    EXPECT_EQ(shown(c), "Coins: 1");
    EXPECT_FALSE(button->activeSelf());

    // Every load shows the button and appends to its label; the reward resets the label.
    publi->IncentivadoCargado("Admob");
    publi->IncentivadoCargado("Admob");
    EXPECT_TRUE(button->activeSelf());
    EXPECT_EQ(label(),
              std::string(ui::CoinsController::kRewardLabel) + "Admob Lista! Admob Lista! ");
    // Two more rewards take the balance from 1 to 3; the second comes with the button already
    // hidden again and still counts.
    for (const char* network : {"Admob", "Nuestra"}) publi->RecompensaIncentivado(network);
    EXPECT_EQ(run.rt().settings().getInt("Coins", -1), 3);
    EXPECT_EQ(shown(c), "Coins: 3");
    EXPECT_EQ(label(), ui::CoinsController::kRewardLabel);
    EXPECT_FALSE(button->activeSelf());

    // The interstitial events are checked by their log lines alone.
    publi->InterstitialOpened("Unity");
    publi->InterstitialCerrado("Admob");
    EXPECT_TRUE(LogCapture::contains("bbb: Inter abierto: Unity"));
    EXPECT_TRUE(LogCapture::contains("bbb: Inter cerrado: Admob"));
}

// Another game on the same data folder earned coins while this counter was on screen: the next
// reward adds to what was saved, and no coin of either game is lost.
TEST_F(CoinsTest, ARewardAddsToCoinsAnotherGameSavedMeanwhile) {
    // The counter starts while nothing is stored, so adding to a balance remembered from then
    // would give 1, not the expected 6.
    ui::CoinsController* c = counter();
    {
        engine::SettingsStore other(data.path() / "settings.txt");
        other.setInt("Coins", 5);
        // Without the 5 in the file the rest would test nothing, so a failed write ends the test.
        ASSERT_TRUE(other.flush());
    }
    publi->RecompensaIncentivado("Admob");
    // A new store reads the file itself, which shows that 5 + 1 was written and not just held in
    // the run's memory.
    EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("Coins", 0), 6);
    EXPECT_EQ(shown(c), "Coins: 6");
}

TEST_F(CoinsTest, TheBalanceStopsAtTheLargest32BitValue) {
    // Stored before the counter starts. One more coin would overflow 32 bits, so the reward must
    // leave 2147483647 in both the settings and the text.
    run.rt().settings().setInt("Coins", std::numeric_limits<std::int32_t>::max());
    ui::CoinsController* c = counter();
    publi->RecompensaIncentivado("Admob");
    EXPECT_EQ(run.rt().settings().getInt("Coins", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(shown(c), "Coins: 2147483647");
}

TEST_F(CoinsTest, AGoneCounterLeavesTheEventsAndGetsNoneOfThem) {
    // Taken before the counter exists, so the later checks compare with whatever else listens to
    // the event.
    const std::size_t before = rewardHandlers();
    ui::CoinsController* c = counter();
    EXPECT_EQ(rewardHandlers(), before + 1);
    // `c` must not be used after this. The checks follow a frame later, and then the reward event
    // is back to its first count and the other three have no handler left.
    run.world().destroy(&c->gameObject());
    run.frames(1);
    EXPECT_EQ(rewardHandlers(), before);
    EXPECT_EQ(publi->OnIncentivadoCargado.handlers()->size(), 0u);
    EXPECT_EQ(publi->OnInterstitialOpened.handlers()->size(), 0u);
    EXPECT_EQ(publi->OnInterstitialClosed.handlers()->size(), 0u);
    // With the counter gone nobody stores the coin, so the read falls back to 0.
    publi->RecompensaIncentivado("Admob");
    EXPECT_EQ(run.rt().settings().getInt("Coins", 0), 0);
}

TEST_F(CoinsTest, WithoutItsButtonARewardAddsNoCoinAndSaysWhy) {
    ui::CoinsController* c = counter(false);
    // The load and the reward each need the button: each logs its own line once, and the reward
    // stops before it stores or shows a coin.
    publi->IncentivadoCargado("Admob");
    publi->RecompensaIncentivado("Admob");
    EXPECT_EQ(run.rt().settings().getInt("Coins", 0), 0);
    EXPECT_EQ(shown(c), "Coins: 0");
    EXPECT_EQ(LogCapture::count("CoinsController.activarBotonRecomensa: no reward button"), 1u);
    EXPECT_EQ(LogCapture::count("CoinsController.sumarMonedasPorRecompensa: no reward button"), 1u);
}

// The same fixture with no mediation controller in the world, to see how the counter starts alone.
class CoinsWithoutController : public CoinsTest {
  protected:
    CoinsWithoutController() : CoinsTest(false) {}
};

TEST_F(CoinsWithoutController, TheTextIsSetAndTheMissingControllerLogged) {
    // A balance of 7 differs from the first-run text, so the check shows that the stored value is
    // read even though no controller is found.
    run.rt().settings().setInt("Coins", 7);
    ui::CoinsController* c = counter();
    EXPECT_EQ(shown(c), "Coins: 7");
    EXPECT_TRUE(LogCapture::contains("CoinsController: no mediation controller"));
}

TEST_F(CoinsTest, TheTrackerCountsEveryLoadFromEveryNetworkAndReloadsFromZero) {
    auto* tracker = run.world()
                        .createObject("ControladorIncentivado")
                        ->addComponent<ui::ControladorIncentivado>();
    run.frames(1);
    ASSERT_EQ(ui::ControladorIncentivado::_Instance, tracker);
    EXPECT_EQ(tracker->getIncentivadosCargados(), 0);
    // Admob loads twice and counts twice, so the four loads give 4: the tracker adds up loads, not
    // distinct networks.
    for (const char* network : {"Admob", "Unity", "Nuestra", "Admob"})
        publi->IncentivadoCargado(network);
    publi->RecompensaIncentivado("Admob");  // a reward lowers nothing
    EXPECT_EQ(tracker->getIncentivadosCargados(), 4);

    // Forgets the lines logged so far, so the two found below come from the reload.
    LogCapture::clear();
    ui::ControladorIncentivado::recargarIncentivados();
    EXPECT_EQ(tracker->getIncentivadosCargados(), 0);
    EXPECT_TRUE(LogCapture::contains("aaa PubliController-82: cargarIncentivado() "));
    EXPECT_TRUE(LogCapture::contains("aaab: Recargando Incentivados"));

    // _Instance is static and would outlive this test's world, so the tracker must clear it on its
    // way out, along with its handler on the load event.
    run.world().destroy(&tracker->gameObject());
    run.frames(1);
    EXPECT_EQ(ui::ControladorIncentivado::_Instance, nullptr);
    EXPECT_EQ(publi->OnIncentivadoCargado.handlers()->size(), 0u);
}

}  // namespace
}  // namespace ui_test
