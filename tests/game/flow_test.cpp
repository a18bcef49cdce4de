#include <gtest/gtest.h>

#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/rect.hpp"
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

// The open settings panel is modal: a touch over the menu's buttons behind it reaches none of
// them, and the back key closes it, leaving the menu where it was.
TEST(SceneFlow, TheSettingsPanelTakesTouchesAndTheBackKey) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene("Splash"));
    h.seconds(3.2);
    engine::GameObject* play = h.find("btnPlay");
    engine::GameObject* settings = h.find("btnSettings");
    h.tapObject("btnSettings");
    ASSERT_NE(h.find("panelSettings"), nullptr);
    for (engine::GameObject* hidden : {play, settings}) {
        engine::Vec2 c = hidden->getComponent<engine::OverlayRect>()->screenCenter();
        h.tap(c.x, c.y);
        h.step(2);
        EXPECT_EQ(h.rt().activeScene(), "Splash") << hidden->name();
        EXPECT_NE(h.find("panelSettings"), nullptr) << hidden->name();
    }
    h.back();
    h.step();
    EXPECT_EQ(h.find("panelSettings"), nullptr);
    EXPECT_EQ(h.rt().activeScene(), "Splash");
    h.back();  // nothing on top now, and the main menu has no back rule
    h.step(2);
    EXPECT_EQ(h.rt().activeScene(), "Splash");
    h.tapObject("btnPlay");
    EXPECT_TRUE(h.stepUntilScene("Levels", 3));
}

// A stand-in for a dialog over the screen: it answers the back key by closing itself.
engine::GameObject* openDialog(GameHarness& h) {
    namespace ov = engine::overlay;
    engine::GameObject* canvas = ov::canvas(h.world(), {.name = "Dialog", .sortOrder = 10});
    engine::GameObject* box = ov::image({.parent = canvas, .name = "Box", .blocksTouches = true});
    box->addComponent<engine::BackKeyTarget>()->action = [canvas] { canvas->setActive(false); };
    return canvas;
}

// The back key goes to what is on top first: a dialog over the level menu or over a level
// closes and the screen stays; the next press takes the screen back.
TEST(SceneFlow, TheBackKeyClosesWhatIsOnTopBeforeLeavingTheScreen) {
    struct Case {
        const char* scene;
        const char* backTo;
    } cases[] = {{"Levels", "Splash"}, {"Game", "Levels"}};
    for (const Case& c : cases) {
        GameHarness h;
        h.boot();
        ASSERT_TRUE(h.stepUntilScene("Splash"));
        h.rt().loadScene(c.scene);
        ASSERT_TRUE(h.stepUntilScene(c.scene));
        h.step(2);
        engine::GameObject* dialog = openDialog(h);
        h.back();
        h.step(2);
        EXPECT_FALSE(dialog->activeSelf()) << c.scene;
        EXPECT_EQ(h.rt().activeScene(), c.scene);
        h.back();
        EXPECT_TRUE(h.stepUntilScene(c.backTo, 3)) << c.scene;
    }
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
