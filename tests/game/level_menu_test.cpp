#include <gtest/gtest.h>

#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

// The level menu opened on a data folder where `passed` levels have been won.
class LevelMenuTest : public ::testing::Test {
  protected:
    void open(int passed, int total = 105, int perpage = 15) {
        h.setSetting(game::keys::LevelPassed, passed);
        h.rt().loadSceneNow("Levels");
        menu = h.find("CanvasNiveles")->getComponent<game::LevelMenu>();
        menu->TOTALLEVELS = total;
        menu->perpage = perpage;
        settle();
    }
    void settle() { h.seconds(0.5); }
    bool unlocked(int level) { return h.find("level" + std::to_string(level)) != nullptr; }
    float pageX(int p) { return menu->groups[std::size_t(p)]->position().x; }

    GameHarness h;
    game::LevelMenu* menu = nullptr;
};

TEST_F(LevelMenuTest, UnlocksUpToOnePastTheHighestLevelWonAndOpensItsPage) {
    struct Case {
        int passed, lastUnlocked, page;
    } cases[] = {{0, 1, 0}, {14, 15, 0}, {15, 16, 1}, {104, 105, 6}, {105, 105, 6}};
    for (const Case& c : cases) {
        open(c.passed);
        EXPECT_TRUE(unlocked(c.lastUnlocked)) << c.passed;
        EXPECT_FALSE(unlocked(c.lastUnlocked + 1)) << c.passed;
        EXPECT_EQ(menu->page, c.page) << c.passed;
        EXPECT_EQ(menu->pages, 6);
        EXPECT_NEAR(pageX(c.page), 270, 0.5f) << "the start page is centred on screen";
        EXPECT_TRUE(menu->canmove);
    }
}

TEST_F(LevelMenuTest, ButtonsCarryTheirNumbersAndLocksAndSitOnTheirPages) {
    open(15);
    engine::GameObject* unlockedButton = h.find("level16");
    ASSERT_NE(unlockedButton, nullptr);
    EXPECT_EQ(unlockedButton->getComponentInChildren<engine::Text>()->text, "16");
    EXPECT_FALSE(unlockedButton->findChild("lock")->getComponent<engine::Image>()->enabled());
    EXPECT_EQ(unlockedButton->parent(), menu->gContainer[1].get());
    // Page 1 holds levels 16 to 30; the locked ones keep the template's look and do nothing.
    engine::GameObject* page1 = menu->gContainer[1].get();
    int active = 0, locked = 0;
    for (std::size_t k = 0; k < page1->childCount(); ++k) {
        engine::GameObject* b = page1->child(k);
        if (!b->activeSelf()) continue;
        ++active;
        if (b->findChild("lock")->getComponent<engine::Image>()->enabled()) {
            ++locked;
            EXPECT_EQ(b->getComponent<engine::Button>()->clickActionCount(), 0u);
        }
    }
    EXPECT_EQ(active, 15);
    EXPECT_EQ(locked, 14);
}

TEST_F(LevelMenuTest, ASmallerLevelCountStillFillsItsLastPage) {
    open(95, 100, 15);
    EXPECT_EQ(menu->pages, 6);
    EXPECT_EQ(menu->page, 6);
    EXPECT_TRUE(unlocked(96));
    EXPECT_EQ(h.find("level96")->parent(), menu->gContainer[6].get());
}

TEST_F(LevelMenuTest, PageButtonsStopAtTheEndsAndWaitForASlideToFinish) {
    open(0);
    menu->GoLeft();
    settle();
    EXPECT_EQ(menu->page, 0);
    menu->GoRight();
    EXPECT_FALSE(menu->canmove);
    menu->GoRight();  // ignored while sliding
    settle();
    EXPECT_EQ(menu->page, 1);
    EXPECT_NEAR(pageX(1), 270, 0.5f);
    for (int k = 0; k < 10; ++k) {
        menu->GoRight();
        settle();
    }
    EXPECT_EQ(menu->page, 6);
}

TEST_F(LevelMenuTest, AReleaseSettlesByWhereThePageIsAndHowHardItWasFlung) {
    struct Case {
        float drag, force;
        int page;  // starting from page 1
    } cases[] = {
        {-140, 0.5f, 2},  // slow, left past a quarter of the screen: next page
        {-130, 0.5f, 1},  // slow, not far enough: back where it was
        {280, 0.5f, 0},   // slow, right past the whole width: previous page
        {260, 0.5f, 1},   // slow, right by less than the width: stays
        {-1, 5, 2},       // a flick goes as soon as the page is off centre
        {1, -5, 0},       // the sign of the flick does not matter, only the side
        {0, 5, 1},        // exactly centred: slides back
    };
    for (const Case& c : cases) {
        open(15);
        ASSERT_EQ(menu->page, 1);
        menu->move(c.drag);
        menu->swipePage(c.force);
        settle();
        EXPECT_EQ(menu->page, c.page) << c.drag << " " << c.force;
        EXPECT_NEAR(pageX(c.page), 270, 0.5f) << "drag offsets are absorbed by the slide";
    }
}

TEST_F(LevelMenuTest, DragsAreRefusedDuringASlide) {
    open(0);
    menu->GoRight();
    float before = pageX(0);
    menu->move(-50);
    EXPECT_FALSE(menu->isMoving);
    EXPECT_NEAR(pageX(0), before, 0.01f);
}

TEST_F(LevelMenuTest, ClickingAnUnlockedLevelStoresItFlushedAndStartsIt) {
    open(2);
    h.tapObject("level3");
    EXPECT_EQ(h.setting(game::keys::clevel), 3);
    EXPECT_FALSE(h.rt().settings().dirty());
    EXPECT_TRUE(h.stepUntilScene("Game", 2));
}

TEST_F(LevelMenuTest, ALockedButtonDoesNothing) {
    open(0);
    engine::GameObject* locked = menu->gContainer[0]->child(2);  // level 2 (after the template)
    ASSERT_TRUE(locked->activeSelf());
    auto c = locked->getComponent<engine::OverlayRect>()->screenCenter();
    h.tap(c.x, c.y);
    h.step(2);
    EXPECT_EQ(h.rt().activeScene(), "Levels");
    EXPECT_EQ(h.setting(game::keys::clevel), -999);
}

// The window changes shape while the menu is open, in the middle of a slide too: the pages are
// laid out anew a page's width apart, the page on show stays on show, centred, and its buttons
// are touched where they are.
TEST_F(LevelMenuTest, AResizedWindowKeepsThePageOnShowAndItsButtonsTouchable) {
    open(20);
    ASSERT_EQ(menu->page, 1);
    menu->GoRight();
    h.step(3);  // sliding to page 2
    h.device().setScreenSize(1920, 1080);
    h.step();
    settle();
    EXPECT_EQ(menu->page, 2);
    EXPECT_NEAR(pageX(2), 960, 0.5f);
    EXPECT_NEAR(pageX(3) - pageX(2), 1920, 0.5f) << "a page's width apart";
    EXPECT_TRUE(menu->canmove);
    menu->GoLeft();
    settle();
    EXPECT_NEAR(pageX(1), 960, 0.5f);
    h.device().setScreenSize(409, 728);
    h.step();
    EXPECT_NEAR(pageX(1), 204.5f, 0.5f);
    h.tapObject("level21");
    EXPECT_EQ(h.setting(game::keys::clevel), 21);
}

TEST_F(LevelMenuTest, ContinuePlaysTheHighestLevelWonAndNeverLevelZero) {
    for (auto [passed, stored] : {std::pair{12, 12}, {0, 1}, {105, 105}}) {
        open(passed);
        h.click("btnContinue");
        EXPECT_EQ(h.setting(game::keys::clevel), stored) << passed;
        EXPECT_TRUE(h.stepUntilScene("Game", 2));
    }
}

}  // namespace
