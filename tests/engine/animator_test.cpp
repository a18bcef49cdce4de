// The overlay animator: states, triggers and clips of known length on layer 0, played in scaled
// game time on an object and its children, started over whenever the object is activated.

#include "engine/overlay/animator.hpp"

#include <gtest/gtest.h>

#include "engine/overlay/builder.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace ov = engine::overlay;
using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

// The shape of a dialog's states: hidden at rest, a quarter-second clip in, a pose held, a
// quarter-second clip out.
std::shared_ptr<const AnimatorController> dialogStates() {
    auto pose = [](const char* name, float scale, float alpha) {
        return std::make_shared<AnimationClip>(
            AnimationClip{.name = name,
                          .length = 0,
                          .tracks = {engine::scaleTrack("Window", {{0, scale}}),
                                     engine::alphaTrack("Window", {{0, alpha}})}});
    };
    auto move = [](const char* name, float from, float to) {
        return std::make_shared<AnimationClip>(AnimationClip{
            .name = name,
            .length = 0.25f,
            .tracks = {engine::scaleTrack("Window", {{0, from}, {0.25f, to}}),
                       engine::alphaTrack("Window", {{0, from - 0.5f}, {0.25f, to - 0.5f}}),
                       engine::positionTrack("Window", {{0, {0, 40}}, {0.25f, {0, 0}}})}});
    };
    return std::make_shared<AnimatorController>(
        AnimatorController{.states = {{.name = "Idle",
                                       .clip = pose("idle", 0.5f, 0),
                                       .transitions = {{.to = "Showing", .trigger = "show"}}},
                                      {.name = "Showing",
                                       .clip = move("show", 0.5f, 1.5f),
                                       .transitions = {{.to = "Showed", .atEnd = true}}},
                                      {.name = "Showed",
                                       .clip = pose("showed", 1.5f, 1),
                                       .transitions = {{.to = "Hiding", .trigger = "hide"},
                                                       {.to = "Idle", .boolName = "reset"}}},
                                      {.name = "Hiding",
                                       .clip = move("hide", 1.5f, 0.5f),
                                       .transitions = {{.to = "Idle", .atEnd = true}}}}});
}

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::LogCapture::start();
        rt.world().beginBatch();
        canvas = ov::canvas(rt.world(), {.name = "Canvas"});
        dialog = ov::rect({.parent = canvas, .name = "Dialog", .place = {.center = {270, 480}}});
        window = ov::rect({.parent = dialog, .name = "Window", .place = {.center = {0, 10}}});
        window->setLocalScale({2, 2, 1});  // its rest pose: the clips scale from here
        animator = dialog->addComponent<engine::Animator>();
        animator->controller = dialogStates();
        rt.world().endBatch();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
    std::string state() const { return animator->currentState().name; }
    float alpha() const { return window->getComponent<engine::OverlayGroup>()->alpha; }
    float scale() const { return window->localScale().x; }

    headless::HeadlessPlatform platform;
    engine::Runtime rt{platform.services(), {}};
    engine::GameObject* canvas = nullptr;
    engine::GameObject* dialog = nullptr;
    engine::GameObject* window = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggersAndClipEndsWalkTheStatesOverTheClipsLength) {
    // Enabled: the entry state's first frame shows at once, before any update.
    EXPECT_EQ(state(), "Idle");
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FLOAT_EQ(scale(), 2 * 0.5f);
    frames(5);
    EXPECT_EQ(state(), "Idle");

    animator->setTrigger("show");
    EXPECT_EQ(state(), "Idle");  // taken in the next update
    frames(1);
    EXPECT_EQ(state(), "Showing");
    EXPECT_FALSE(animator->triggerSet("show"));  // used up
    // The first frame already shows one frame's progress.
    EXPECT_NEAR(animator->currentState().time, kFrame, 1e-6);
    EXPECT_NEAR(scale(), 2 * (0.5f + kFrame / 0.25f), 1e-4);
    EXPECT_NEAR(window->localPosition().y, 10 + 40 * (1 - kFrame / 0.25f), 1e-3);

    frames(13);  // 14 frames: 0.233 s of 0.25
    EXPECT_EQ(state(), "Showing");
    frames(1);  // 0.25 s: the clip has ended, the next state holds its pose
    EXPECT_EQ(state(), "Showed");
    EXPECT_FLOAT_EQ(scale(), 2 * 1.5f);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FLOAT_EQ(window->localPosition().y, 10);

    // A trigger no transition of the current state uses waits for a state that does.
    animator->setTrigger("show");
    animator->setTrigger("hide");
    frames(1);
    EXPECT_EQ(state(), "Hiding");
    EXPECT_TRUE(animator->triggerSet("show"));
    frames(15);
    EXPECT_EQ(state(), "Showing");  // back in Idle, the waiting trigger took it out again
}

TEST_F(AnimatorTest, ItStandsStillWhileTheTimeScaleIsZero) {
    animator->setTrigger("show");
    frames(3);
    const float at = animator->currentState().time;
    rt.time().timeScale = 0;
    frames(120);
    EXPECT_EQ(state(), "Showing");
    EXPECT_FLOAT_EQ(animator->currentState().time, at);
    rt.time().timeScale = 1;
    frames(15);
    EXPECT_EQ(state(), "Showed");
}

TEST_F(AnimatorTest, ActivatedAgainItStartsOverFromTheEntryStateWithItsParametersCleared) {
    animator->setTrigger("show");
    frames(20);
    ASSERT_EQ(state(), "Showed");
    animator->setTrigger("hide");
    dialog->setActive(false);
    dialog->setActive(true);
    EXPECT_EQ(state(), "Idle");
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FALSE(animator->triggerSet("hide"));
    frames(30);
    EXPECT_EQ(state(), "Idle");
    // Its rest pose is the one it first took hold of, not the animated one it was left in.
    EXPECT_FLOAT_EQ(scale(), 2 * 0.5f);
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndBoolsTakeTheirTransitions) {
    animator->play("Showed");
    EXPECT_EQ(state(), "Showed");
    EXPECT_FLOAT_EQ(alpha(), 1);
    animator->setBool("reset", true);
    frames(1);
    EXPECT_EQ(state(), "Idle");
    EXPECT_TRUE(animator->getBool("reset"));

    animator->play("Nowhere");
    EXPECT_EQ(state(), "Idle");
    EXPECT_TRUE(testing_support::LogCapture::contains("no state named \"Nowhere\""));
}

// A copy of an inactive template plays on its own children and leaves the template's alone.
TEST_F(AnimatorTest, ACopyOfATemplateAnimatesItsOwnObjects) {
    dialog->setActive(false);
    engine::GameObject* copy = rt.world().clone(*dialog);
    copy->setActive(true);
    auto* copied = copy->getComponent<engine::Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->currentState().name, "Idle");
    copied->setTrigger("show");
    frames(20);
    EXPECT_EQ(copied->currentState().name, "Showed");
    EXPECT_FLOAT_EQ(copy->findChild("Window")->getComponent<engine::OverlayGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FLOAT_EQ(scale(), 2 * 0.5f);
}

}  // namespace
