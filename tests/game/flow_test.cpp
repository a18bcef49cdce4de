#include <gtest/gtest.h>

#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

bool interactable(GameHarness& h, const char* name) {
    auto* o = h.find(name);
    return o && o->getComponent<engine::Button>()->interactable;
}

TEST(SceneFlow, LaunchStoresFirstTimeAndOpensTheMainMenu) {
    GameHarness h;
    h.setSetting(game::keys::FirstTime, 1);
    h.boot();
    h.step();
    EXPECT_EQ(h.rt().activeScene(), "Splash");
    EXPECT_EQ(h.setting(game::keys::FirstTime), 0);
    EXPECT_FALSE(h.rt().settings().dirty());  // flushed, not only written
}

TEST(SceneFlow, TheTimedLockRunsOnTheFirstVisitOfEachRunOnly) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene("Splash"));
    h.step();
    EXPECT_FALSE(interactable(h, "btnSettings"));
    h.seconds(2.9);
    EXPECT_FALSE(interactable(h, "btnSettings"));
    h.seconds(0.2);
    EXPECT_TRUE(interactable(h, "btnSettings"));
    EXPECT_EQ(h.setting(game::keys::FirstTime), 1);

    // Back to the menu in the same run: no lock.
    h.click("btnPlay");
    ASSERT_TRUE(h.stepUntilScene("Levels"));
    h.click("btnBack");
    ASSERT_TRUE(h.stepUntilScene("Splash"));
    h.step(2);
    EXPECT_TRUE(interactable(h, "btnSettings"));

    // A new launch locks again.
    h.relaunch();
    ASSERT_TRUE(h.stepUntilScene("Splash"));
    h.step(2);
    EXPECT_FALSE(interactable(h, "btnSettings"));
}

TEST(SceneFlow, PlayOpensTheLevelMenuAndTheSettingsPanelToggles) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene("Splash"));
    h.seconds(3.2);
    EXPECT_EQ(h.find("panelSettings"), nullptr);  // inactive
    h.tapObject("btnSettings");
    EXPECT_NE(h.find("panelSettings"), nullptr);
    h.tapObject("btnClose");
    EXPECT_EQ(h.find("panelSettings"), nullptr);
    h.tapObject("btnPlay");
    EXPECT_TRUE(h.stepUntilScene("Levels", 3));
}

TEST(SceneFlow, ProgressOutlivesTheRunEvenWhenNothingFlushedIt) {
    GameHarness h;
    h.boot();
    h.step();
    h.setSetting(game::keys::LevelPassed, 9);  // written unflushed, as the win sequence does
    h.relaunch();
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 9);
}

}  // namespace
