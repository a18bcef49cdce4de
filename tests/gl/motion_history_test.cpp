#include "platform/gl/motion_history.hpp"

#include <gtest/gtest.h>

namespace gl {
namespace {

const engine::ObjectHandle kBall{1, 1};

Pose at(float x) {
    return {{x, 0, 0}, {}};
}

TEST(MotionHistory, DrawsBetweenTheLastTwoSteps) {
    MotionHistory h;
    struct Frame {
        double fixedTime;  // the physics clock when the frame is drawn
        float x;           // where the body is
        double blend;
        float drawnX;
    } frames[] = {
        {0.0, 0, 0.0, 0},  // first sight: where it is
        {1 / 60.0, 1, 0.5, 0.5f},
        {1 / 60.0, 1, 0.9, 0.9f},  // no step since: the blend alone moves it
        {2 / 60.0, 2, 0.2, 1.2f},
        // Two steps in one frame: drawn from where the body was a step ago (between the two
        // poses seen), so it keeps its pace on the screen instead of waiting and then jumping.
        {4 / 60.0, 4, 0.0, 3.0f},
        {5 / 60.0, 5, 0.0, 4.0f},
        {8 / 60.0, 8, 0.5, 7.5f},  // three at once
        {9 / 60.0, 9, 0.5, 8.5f},
    };
    for (const Frame& f : frames) {
        h.beginFrame(f.fixedTime, 1 / 60.0);
        Pose p = h.pose(kBall, at(f.x), f.blend);
        h.endFrame();
        EXPECT_NEAR(p.position.x, f.drawnX, 1e-5) << "at " << f.fixedTime;
    }
}

TEST(MotionHistory, JumpsAndMovesOutsideStepsAreDrawnWhereTheyAre) {
    MotionHistory h;
    h.beginFrame(0, 1 / 60.0);
    h.pose(kBall, at(0), 0);
    h.beginFrame(1 / 60.0, 1 / 60.0);
    EXPECT_FLOAT_EQ(h.pose(kBall, at(MotionHistory::kJumpDistance + 1), 0.5).position.x,
                    MotionHistory::kJumpDistance + 1);
    h.beginFrame(1 / 60.0, 1 / 60.0);  // no step, but game code moved it
    EXPECT_FLOAT_EQ(h.pose(kBall, at(5), 0.5).position.x, 5);
}

TEST(MotionHistory, ForgetsWhatIsNoLongerDrawn) {
    MotionHistory h;
    h.beginFrame(0, 1 / 60.0);
    h.pose(kBall, at(0), 0);
    h.pose({2, 1}, at(0), 0);
    h.endFrame();
    h.beginFrame(1 / 60.0, 1 / 60.0);
    h.pose(kBall, at(1), 0);
    h.endFrame();
    EXPECT_EQ(h.size(), 1u);
    // Back after a frame away: no blending from a stale pose.
    h.beginFrame(2 / 60.0, 1 / 60.0);
    h.endFrame();
    h.beginFrame(3 / 60.0, 1 / 60.0);
    EXPECT_FLOAT_EQ(h.pose(kBall, at(2), 0.5).position.x, 2);
}

}  // namespace
}  // namespace gl
