// The headless script's dump: one object's subtree, or every root of the scene, told in the
// words of what the window draws.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/script.hpp"
#include "tests/support/harness.hpp"
#include "ui/dialog_controller.hpp"

namespace {

using testing_support::GameHarness;

bool hasLine(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(ScriptDump, DumpWithoutANameLogsEveryRootSoADialogIsFoundWhereverItIs) {
    auto parsed = headless::parseScript("dump\ndump CanvasSplash\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const std::vector<headless::ScriptStep>& steps = parsed.value();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, headless::ScriptStep::Dump);
    EXPECT_EQ(steps[0].name, "");
    EXPECT_EQ(steps[1].name, "CanvasSplash");
    EXPECT_NE(headless::parseScript("dump a b\n").error().find("line 1: unknown step \"dump\""),
              std::string::npos);

    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.step();
    ASSERT_TRUE(h.click("btnFreeCoin"));
    h.step(3);  // half-way in: the window is still see-through
    std::vector<std::string> scene = headless::dumpScene(h.rt());
    // The dialog is a root of its own, beside the menu's canvas and the long-lived objects
    // (with their inactive templates).
    for (const char* root : {"CanvasSplash", "PubliController", "DialogController", "IncenDialog"})
        EXPECT_TRUE(std::any_of(scene.begin(), scene.end(), [&](const std::string& l) {
            return l.rfind(root, 0) == 0;
        })) << root;
    EXPECT_TRUE(hasLine(scene, "  IncenDialog [inactive]"));  // the template, under its controller
    EXPECT_TRUE(hasLine(scene, "  Window alpha="));
    EXPECT_TRUE(hasLine(scene, "btnYes button(disabled, 1 actions) image(colour, alpha 0.50)"));
    EXPECT_TRUE(hasLine(scene, "Text text=\"YES\""));

    // Once the dialog has closed it is gone from the scene.
    h.back();
    h.step(40);
    scene = headless::dumpScene(h.rt());
    EXPECT_FALSE(std::any_of(scene.begin(), scene.end(),
                             [](const std::string& l) { return l.rfind("IncenDialog", 0) == 0; }));
}

}  // namespace
