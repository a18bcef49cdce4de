// The main menu's coin counter and rewarded loading in the real game: a reward is one stored
// coin, a counter that is gone gets no more events, and the main menu's first request, made
// before the configuration has arrived, is made again once the registry is built.

#include <gtest/gtest.h>

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/server_setting/ad_server_connection.hpp"
#include "app/ad_closer.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "rewards/controlador_incentivado.hpp"
#include "tests/support/harness.hpp"

namespace {

using ads::PubliController;
using testing_support::GameHarness;
using testing_support::LogCapture;

std::string textOf(GameHarness& h, const char* name) {
    engine::GameObject* o = h.find(name);
    auto* t = o ? o->getComponentInChildren<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

std::size_t indexOf(const std::vector<engine::LogEntry>& log, std::string_view text,
                    std::size_t from = 0) {
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].text.find(text) != std::string::npos) return i;
    return log.size();
}

TEST(Coins, ARewardOnTheMainMenuIsOneStoredCoinAndNoneReachesTheCounterOnceItsSceneIsGone) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.step();
    EXPECT_EQ(textOf(h, "txtCoins"), "Coins: 0");
    PubliController* live = PubliController::publiController;
    ASSERT_NE(live, nullptr);
    live->RecompensaIncentivado("Unity");
    EXPECT_EQ(h.setting(game::keys::Coins), 1);
    EXPECT_FALSE(h.rt().settings().dirty());
    EXPECT_EQ(textOf(h, "txtCoins"), "Coins: 1");

    const std::size_t withCounter = live->DarRecompensaIncentivado.handlers()->size();
    ASSERT_TRUE(h.click("btnPlay"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Levels));
    EXPECT_EQ(live->DarRecompensaIncentivado.handlers()->size(), withCounter - 1);
    live->RecompensaIncentivado("Admob");
    EXPECT_EQ(h.setting(game::keys::Coins), 1);

    // Back on the main menu a new counter reads the stored balance.
    ASSERT_TRUE(h.click("btnBack"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.step();
    EXPECT_EQ(textOf(h, "txtCoins"), "Coins: 1");
    EXPECT_EQ(live->DarRecompensaIncentivado.handlers()->size(), withCounter);
}

TEST(RewardedFlow, TheMainMenusEarlyRequestIsMadeAgainAndItsRewardButtonPaysACoin) {
    ads::AdServerSettingOptions setting;
    setting.setting = "embedded";
    ads::AdServerConnection connection(GameHarness::assetsDir(), setting);
    GameHarness h({.adServer = connection.endpoint()});
    h.boot();
    // AdMob's rewarded ad loads on the repeated request: the reward button shows (the house
    // network's, always ready, is there first).
    ASSERT_TRUE(h.stepUntil(
        [&] { return h.find("btnRecompensa") && h.logged("Incentivado Cargado: Admob"); }, 600));
    std::vector<engine::LogEntry> log = LogCapture::entries();
    std::size_t early = indexOf(log, "aaa PubliController-82: cargarIncentivado() ");
    std::size_t waits =
        indexOf(log, "the rewarded ads load once the adapter registry is built", early);
    std::size_t applied = indexOf(log, "the app configuration is applied", waits);
    std::size_t again = indexOf(log, "loading the rewarded ads asked for before it", applied);
    std::size_t asked = indexOf(log, "aaa InAdmobController-218: cargarIncentivado(); ", again);
    EXPECT_LT(asked, log.size());
    EXPECT_EQ(LogCapture::count("loading the rewarded ads asked for before it"), 1u);
    EXPECT_GE(ui::ControladorIncentivado::_Instance->getIncentivadosCargados(), 1);
    const std::string label = textOf(h, "btnRecompensa");
    EXPECT_EQ(label.rfind("Mostrar Incentivado Admob (+1 Coin)", 0), 0u) << label;
    EXPECT_NE(label.find("Admob Lista! "), std::string::npos) << label;
    EXPECT_NE(label.find("Nuestra Lista! "), std::string::npos) << label;

    // The simulated player watches the video to its end: one coin, the button hidden again.
    ASSERT_TRUE(h.click("btnRecompensa"));
    ASSERT_TRUE(h.stepUntil([&] { return h.setting(game::keys::Coins, 0) == 1; }, 1200));
    EXPECT_EQ(h.find("btnRecompensa"), nullptr);
    EXPECT_EQ(textOf(h, "txtCoins"), "Coins: 1");

    // A later visit of the main menu finds the registry: nothing is asked for twice.
    ASSERT_TRUE(h.click("btnPlay"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Levels));
    ASSERT_TRUE(h.click("btnBack"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.step(2);
    EXPECT_EQ(LogCapture::count("loading the rewarded ads asked for before it"), 1u);
}

// The map of a level through the whole rewarded flow: the main menu's preload, AdMob's video
// watched to its end by the simulated player, and the reward that opens the map.
TEST(RewardedFlow, ALevelsMapButtonShowsTheCountdownOnceTheVideoHasPlayed) {
    ads::AdServerSettingOptions setting;
    setting.setting = "embedded";
    ads::AdServerConnection connection(GameHarness::assetsDir(), setting);
    GameHarness h({.adServer = connection.endpoint()});
    h.boot();
    ASSERT_TRUE(h.stepUntil([&] { return h.logged("Incentivado Cargado: Admob"); }, 600));
    ASSERT_TRUE(h.click("btnPlay"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Levels));
    h.step();
    ASSERT_TRUE(h.click("btnContinue"));
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Game));
    h.step();
    ASSERT_TRUE(h.click("btnMapa"));
    ASSERT_TRUE(h.stepUntil([&] { return h.find("textoTiempo") != nullptr; }, 60 * 15));
    EXPECT_EQ(textOf(h, "textoTiempo"), "05:00");
    EXPECT_TRUE(h.logged("aaa PubliController-88: Dar recompensa: Admob"));
}

// The house rewarded page, headless: its lock counts down in game time (fifteen seconds, shown
// second by second), and the simulated user closes it two seconds after it unlocks, for the
// reward. However long the process takes, the frames are the same.
TEST(RewardedFlow, TheHouseRewardedPageUnlocksInGameTimeAndTheSimulatedUserTakesTheReward) {
    ads::AdServerSettingOptions setting;
    setting.setting = "embedded";
    ads::AdServerConnection connection(GameHarness::assetsDir(), setting);
    GameHarness h({.adServer = connection.endpoint()});
    h.boot();
    ASSERT_TRUE(h.stepUntil([] { return PubliController::manejadoresRedes.has_value(); }, 600));
    PubliController* live = PubliController::publiController;
    live->ordenIncentivados[0] = ads::StringList{"Nuestra"};
    live->mostrarIncentivado(0);
    ads::InNuestraController* house = ads::InNuestraController::esta;
    ASSERT_TRUE(house && house->isIncentivadoOpen());

    app::AdCloser user(h.platform().sdks(), 2);
    std::vector<std::string> shown;  // the countdown's texts, as they change
    long unlockedAt = -1, rewardedAt = -1;
    for (long frame = 1; frame <= 60 * 30 && rewardedAt < 0; ++frame) {
        user.beforeFrame(h.rt());
        h.step();
        const std::string text = textOf(h, "Contador");
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        if (unlockedAt < 0 && house->incentivadoBloqueadoHasta == 0) unlockedAt = frame;
        if (h.logged("aaa PubliController-88: Dar recompensa: Nuestra")) rewardedAt = frame;
    }
    // Whole seconds of game time: the lock opens once the clock is past its 15 s.
    EXPECT_GE(unlockedAt, 15 * 60);
    EXPECT_LE(unlockedAt, 16 * 60 + 1);
    EXPECT_EQ(shown.front(), "15");
    EXPECT_EQ(shown.size(), 17u);  // 15 to 0, then -1 as it opens
    EXPECT_GE(rewardedAt - unlockedAt, 2 * 60);
    EXPECT_LE(rewardedAt - unlockedAt, 2 * 60 + 3);
    EXPECT_FALSE(house->isIncentivadoOpen());
}

}  // namespace
