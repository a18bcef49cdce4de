/*
 * Checks the easing curve on its own, then runs it through a headless runtime that slides one
 * object. The fixture steps whole frames by hand, so elapsed time is exactly the frame count over
 * sixty, and a shared counter records how often a move's completion action ran.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

TEST(Ease, OutExpoFollowsItsCurveAndEndsExactly) {
    EXPECT_EQ(engine::ease(engine::Ease::EaseOutExpo, 0), 0);
    EXPECT_NEAR(engine::ease(engine::Ease::EaseOutExpo, 0.5f), 1 - std::pow(2.0f, -5.0f), 1e-6);
    // The curve 1 - 2^(-10t) reaches only about 0.999 at t = 1, so an exact 1 needs the end
    // handled apart from the formula.
    EXPECT_EQ(engine::ease(engine::Ease::EaseOutExpo, 1), 1);
}

class TweenTest : public ::testing::Test {
  protected:
    TweenTest() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        strip = rt.world().createObject("strip");
    }
    engine::MoveTo to(float x) {
        engine::MoveTo m;
        m.x = x;
        m.time = 0.3f;
        m.ignoreTimeScale = true;
        m.onComplete = "done";
        m.onCompleteAction = [this] { ++completions; };
        return m;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    engine::GameObject* strip;
    int completions = 0;
};

TEST_F(TweenTest, SlidesOnlyLocalXInRealTimeAndCompletesOnce) {
    strip->setLocalPosition({0, 7, 1});
    rt.time().timeScale = 0;  // unscaled: runs anyway
    rt.tweens().moveTo(*strip, to(-540));
    frames(9);  // 0.15 s
    // Half of the 0.3 s has passed, so the eased share is 0.96875 and x is near -523.1.
    EXPECT_NEAR(strip->localPosition().x, -540 * (1 - std::pow(2.0f, -5.0f)), 1.0f);
    frames(12);
    EXPECT_EQ(strip->localPosition().x, -540);
    EXPECT_EQ(strip->localPosition().y, 7);
    EXPECT_EQ(completions, 1);
    frames(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ANewRequestReplacesTheRunningOneButAnIdenticalOneDoesNot) {
    rt.tweens().moveTo(*strip, to(-540));
    frames(6);
    float mid = strip->localPosition().x;
    rt.tweens().moveTo(*strip, to(-540));  // identical: keeps going, not restarted
    frames(1);
    EXPECT_LT(strip->localPosition().x, mid);
    rt.tweens().moveTo(*strip, to(0));  // replaces
    // Thirty frames are 0.5 s, enough for the replacement to finish.
    frames(30);
    EXPECT_EQ(strip->localPosition().x, 0);
    EXPECT_EQ(completions, 1);  // only the one that finished
}

}  // namespace
