// The main menu's dialogs: every dialog type opens from one of its controls, over the settings
// panel too, and takes the back key before anything under it.

#include <gtest/gtest.h>

#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/support/harness.hpp"
#include "ui/dialog_controller.hpp"

namespace {

using testing_support::GameHarness;
using ui::DialogController;
using ui::DialogType;

class MainMenuDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        h.boot();
        ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
        h.seconds(3.2);  // past the first visit's lock of the side controls
    }
    DialogController& dialogs() { return *DialogController::instance; }
    bool showing(DialogType type) { return dialogs().IsDialogShowing(type); }
    void settle() { h.step(40); }
    GameHarness h{{.locale = "es_ES"}};
};

TEST_F(MainMenuDialogs, EveryDialogTypeOpensFromAControlOfTheMenu) {
    // The free-coin offer (the rewarded-ad offer, ShowDialog(3)); nothing has loaded in a run
    // without ads, so its yes is switched off.
    ASSERT_TRUE(h.click("btnFreeCoin"));
    h.step();
    ASSERT_TRUE(showing(DialogType::Incen));
    engine::GameObject* yes = dialogs().current->gameObject().findChild("Window/btnYes");
    EXPECT_FALSE(yes->getComponent<engine::Button>()->enabled());
    EXPECT_EQ(yes->findChild("Text")->getComponent<engine::Text>()->text, "SI");
    h.back();
    settle();
    EXPECT_FALSE(dialogs().IsDialogShowing());

    // The coins: a yes/no question with a third button, which stacks the offer over it.
    ASSERT_TRUE(h.click("btnCoins"));
    settle();
    ASSERT_TRUE(showing(DialogType::YesNoShop));
    EXPECT_EQ(dialogs()
                  .current->gameObject()
                  .findChild("Window/Title")
                  ->getComponent<engine::Text>()
                  ->text,
              "Coins: 0");
    ASSERT_TRUE(h.click("btnShop"));
    settle();
    EXPECT_TRUE(showing(DialogType::Incen));
    EXPECT_EQ(dialogs().dialogs.size(), 2u);
    ASSERT_TRUE(h.click("btnNo"));
    settle();
    EXPECT_TRUE(showing(DialogType::YesNoShop));  // back from under the offer
    ASSERT_TRUE(h.click("btnNo"));
    settle();
    EXPECT_FALSE(dialogs().IsDialogShowing());

    // About (the OK template's words, ShowDialog(2)) and how to play (yes/no) in the settings.
    ASSERT_TRUE(h.click("btnSettings"));
    h.step();
    ASSERT_TRUE(h.click("btnAbout"));
    settle();
    EXPECT_TRUE(showing(DialogType::Ok));
    ASSERT_TRUE(h.click("btnOk"));
    settle();
    ASSERT_TRUE(h.click("btnHelp"));
    settle();
    EXPECT_TRUE(showing(DialogType::YesNo));
    ASSERT_TRUE(h.click("btnYes"));  // play now
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Levels, 60));
    h.step();
    EXPECT_FALSE(dialogs().IsDialogShowing());
    EXPECT_TRUE(dialogs().dialogs.empty());
}

TEST_F(MainMenuDialogs, ADialogOverTheSettingsPanelTakesTheBackKeyFirst) {
    ASSERT_TRUE(h.click("btnSettings"));
    h.step();
    ASSERT_TRUE(h.click("btnHelp"));
    settle();
    ASSERT_TRUE(showing(DialogType::YesNo));
    h.back();
    settle();
    EXPECT_FALSE(dialogs().IsDialogShowing());
    EXPECT_NE(h.find("panelSettings"), nullptr);  // still open
    h.back();
    h.step();
    EXPECT_EQ(h.find("panelSettings"), nullptr);
    EXPECT_EQ(h.rt().activeScene(), game::scenes::Splash);
}

}  // namespace

namespace {

// How to play names the keys where there is a keyboard, and only there.
TEST(HowToPlay, NamesTheKeysWhereAKeyboardExists) {
    for (bool keyboard : {false, true}) {
        testing_support::GameHarness h;
        h.device().setKeyboard(keyboard);
        h.boot();
        ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
        h.seconds(3.2);
        ASSERT_TRUE(h.click("btnSettings"));
        h.step();
        ASSERT_TRUE(h.click("btnHelp"));
        h.step(40);
        const std::string text = ui::DialogController::instance->current->gameObject()
                                     .findChild("Window/Message")
                                     ->getComponent<engine::Text>()
                                     ->text;
        EXPECT_EQ(text.find("arrow keys or WASD") != std::string::npos, keyboard) << text;
        EXPECT_EQ(text.find("Tilt the phone") != std::string::npos, !keyboard) << text;
    }
}

}  // namespace
