/*
 * Runs coroutines owned by a component and checks when they resume, what stops them and what
 * happens when one throws. A routine runs inside startRoutine up to its first wait; after that the
 * runtime's frames carry it on. The routines append to a list on the owner, so the order of the
 * entries shows the order of execution.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::Routine;

struct Recorder : engine::Component {
    std::vector<std::string> events;
};

class Routines : public ::testing::Test {
  protected:
    Routines() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        object = rt.world().createObject("owner");
        owner = object->addComponent<Recorder>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    engine::GameObject* object;
    Recorder* owner;
};

// The wait comes in as a function and is called only when the body reaches it, so one routine can
// serve for different kinds of wait.
Routine marks(Recorder* r, engine::detail::WaitAwaitable (*wait)()) {
    r->events.push_back("before");
    co_await wait();
    r->events.push_back("after");
}

TEST_F(Routines, RunAtOnceUpToTheFirstWaitAndResumeOnALaterFrame) {
    owner->startRoutine(marks(owner, engine::nextFrame));
    EXPECT_EQ(owner->events, (std::vector<std::string>{"before"}));
    frames(1);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"before", "after"}));
}

TEST_F(Routines, AZeroSecondWaitNeverResumesDuringTheCallThatStartedIt) {
    // The recorder is passed as an argument, not captured: arguments are copied into the
    // coroutine's frame, while captures would die with the lambda at the end of this statement,
    // before the routine resumes.
    owner->startRoutine([](Recorder* r) -> Routine {
        co_await engine::waitSeconds(0);
        r->events.push_back("resumed");
    }(owner));
    EXPECT_TRUE(owner->events.empty());
    frames(1);
    EXPECT_EQ(owner->events.size(), 1u);
}

TEST_F(Routines, ScaledWaitsStandStillWhileTimeScaleIsZeroButUnscaledOnesRun) {
    owner->startRoutine([](Recorder* r) -> Routine {
        co_await engine::waitSeconds(0.5);
        r->events.push_back("scaled");
    }(owner));
    owner->startRoutine([](Recorder* r) -> Routine {
        co_await engine::waitSecondsRealtime(0.5);
        r->events.push_back("unscaled");
    }(owner));
    rt.time().timeScale = 0;
    frames(60);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"unscaled"}));
    rt.time().timeScale = 1;
    // Half a second is 30 frames of 1/60 s. After 29 the wait is still short, and two more pass it
    // with a frame to spare for rounding.
    frames(29);
    EXPECT_EQ(owner->events.size(), 1u);
    frames(2);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"unscaled", "scaled"}));
}

TEST_F(Routines, EndOfFrameRunsAfterUpdatesOfTheSameFrame) {
    struct Updater : engine::Component {
        Recorder* r;
        void update() override { r->events.push_back("update"); }
    };
    object->addComponent<Updater>()->r = owner;
    frames(1);
    // Drops the update of the frame just run, so that the list holds a single frame's events.
    owner->events.clear();
    owner->startRoutine([](Recorder* r) -> Routine {
        co_await engine::endOfFrame();
        r->events.push_back("end of frame");
    }(owner));
    frames(1);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"update", "end of frame"}));
}

TEST_F(Routines, StopByHandleAndByNameAndWithTheOwnersObject) {
    // The tag is taken by value because the routine reads it again on each later frame, long after
    // the caller's string is gone.
    auto forever = [](Recorder* r, std::string tag) -> Routine {
        for (;;) {
            co_await engine::nextFrame();
            r->events.push_back(tag);
        }
    };
    auto a = owner->startRoutine(forever(owner, "a"));
    owner->startRoutine(forever(owner, "b"), "named");
    owner->startRoutine(forever(owner, "c"));
    frames(1);
    EXPECT_EQ(owner->events.size(), 3u);
    owner->stopRoutine(a);
    owner->stopRoutine("named");
    owner->events.clear();
    frames(1);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"c"}));

    // Disabling the component leaves its routines running; deactivating the object stops them.
    owner->setEnabled(false);
    owner->events.clear();
    frames(1);
    // Only "c" is left by now, so one entry means that it still runs on the disabled component.
    EXPECT_EQ(owner->events.size(), 1u);
    object->setActive(false);
    owner->events.clear();
    frames(2);
    EXPECT_TRUE(owner->events.empty());
    // An empty list could also come from routines that are merely paused; a count of zero shows
    // they are gone.
    EXPECT_EQ(rt.world().routines().running(), 0u);
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEndsAlone) {
    owner->startRoutine([]() -> Routine {
        co_await engine::nextFrame();
        // Thrown after a wait, so it surfaces inside a frame and not in startRoutine. The routine
        // started next waits for the same frame and must still be resumed.
        throw std::runtime_error("boom");
    }());
    owner->startRoutine(marks(owner, engine::nextFrame));
    frames(2);
    EXPECT_TRUE(testing_support::LogCapture::contains("boom"));
    EXPECT_EQ(owner->events, (std::vector<std::string>{"before", "after"}));
}

TEST_F(Routines, AwaitAValueDeliveredLater) {
    engine::Async<int> answer;
    // The routine holds its own copy of the Async, yet resolving the test's copy reaches it:
    // copies share one result.
    owner->startRoutine([](Recorder* r, engine::Async<int> a) -> Routine {
        int v = co_await a;
        r->events.push_back(std::to_string(v));
    }(owner, answer));
    frames(3);
    EXPECT_TRUE(owner->events.empty());
    answer.resolve(42);
    frames(1);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"42"}));
}

}  // namespace
