// Two runtimes in one process: each keeps its own clock, physics and sound, whatever the other
// does between its frames.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

// A ball dropped onto a floor: its height at every physics step, and the frames in which its
// half-second waits end.
struct Dropper : engine::Component {
    std::vector<std::uint64_t> wokeAtFrame;
    std::vector<float> heights;

    void start() override { startRoutine(every(0.5)); }
    void fixedUpdate() override { heights.push_back(gameObject().position().y); }
    engine::Routine every(double seconds) {
        for (;;) {
            co_await engine::waitSeconds(seconds);
            wokeAtFrame.push_back(runtime().time().frameCount);
        }
    }
};

struct DropRun {
    explicit DropRun(double timeScale) : rt(platform.services(), {}) {
        rt.time().timeScale = timeScale;
        engine::World& w = rt.world();
        engine::GameObject* floor = w.createObject("floor");
        floor->setPosition({0, -0.25f, 0});
        floor->addComponent<engine::BoxCollider>()->size = {20, 0.5f, 20};
        engine::GameObject* ball = w.createObject("ball");
        ball->setPosition({0, 3, 0});
        ball->addComponent<engine::SphereCollider>()->radius = 0.5f;
        ball->addComponent<engine::Rigidbody>();
        auto* music = ball->addComponent<engine::AudioSource>();
        music->clip = "music";
        music->play();
        dropper = ball->addComponent<Dropper>();
    }
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    Dropper* dropper;
};

// What a run's ball goes through in 120 frames of 1/60 s when it has the process to itself.
struct Record {
    std::vector<float> heights;
    std::vector<std::uint64_t> wokeAtFrame;
};
Record alone(double timeScale) {
    DropRun solo(timeScale);
    for (int i = 0; i < 120; ++i) solo.rt.frame(1.0 / 60);
    return {solo.dropper->heights, solo.dropper->wokeAtFrame};
}

TEST(TwoRuntimes, SteppedAlternatelyEachKeepsItsOwnClockPhysicsAndSound) {
    const Record aAlone = alone(1.0), bAlone = alone(0.5);

    // A, then B at half speed created after it, stepped frame by frame in turn.
    DropRun a(1.0);
    DropRun b(0.5);
    for (int i = 0; i < 120; ++i) {
        a.rt.frame(1.0 / 60);
        b.rt.frame(1.0 / 60);
    }

    // Each ball fell in its own world, by its own clock's physics steps (B's half as many).
    EXPECT_EQ(a.dropper->heights, aAlone.heights);
    EXPECT_EQ(b.dropper->heights, bAlone.heights);
    EXPECT_NEAR(double(b.dropper->heights.size()), a.dropper->heights.size() / 2.0, 1.0);
    // Each run's half-second waits ended by its own clock: three in A's two seconds, one in B's.
    EXPECT_EQ(a.dropper->wokeAtFrame, aAlone.wokeAtFrame);
    EXPECT_EQ(b.dropper->wokeAtFrame, bAlone.wokeAtFrame);
    EXPECT_EQ(a.dropper->wokeAtFrame.size(), 3u);
    EXPECT_EQ(b.dropper->wokeAtFrame.size(), 1u);
    // Each run's music went to its own platform's mixer.
    EXPECT_EQ(a.platform.mixer().playCount("music"), 1u);
    EXPECT_EQ(b.platform.mixer().playCount("music"), 1u);
}

}  // namespace
