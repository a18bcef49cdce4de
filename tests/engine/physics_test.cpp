/*
 * Rolls, pushes and drops balls in a headless world and checks the motion and the callbacks that
 * come out of the physics steps. The fixture supplies a floor, one ball and a component on it that
 * counts contacts and trigger entries. Most tests let the ball settle first, then set a velocity
 * and run frames, so the floor's contact is already in the count.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/engine/allocation_count.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// The total takes in the floor as well, so tests about walls read byTag instead. A tag that was
// never touched reads as 0 there.
struct ContactCounter : engine::Component {
    int contacts = 0, triggers = 0;
    std::map<std::string, int> byTag;
    std::string lastTag;
    void onContactBegan(const engine::Contact& c) override {
        ++contacts;
        ++byTag[c.other->tag()];
    }
    void onTriggerEntered(engine::Collider& other) override {
        ++triggers;
        lastTag = other.gameObject().tag();
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        auto& w = rt.world();
        engine::GameObject* floor = w.createObject("floor");
        // Half a metre thick and centred at -0.25, the floor has its top at y = 0, so the ball of
        // radius 0.5 starts out just resting on it.
        floor->setPosition({0, -0.25f, 0});
        floor->addComponent<engine::BoxCollider>()->size = {40, 0.5f, 40};
        ball = w.createObject("ball");
        ball->setPosition({0, 0.5f, 0});
        ball->addComponent<engine::SphereCollider>()->radius = 0.5f;
        body = ball->addComponent<engine::Rigidbody>();
        counter = ball->addComponent<ContactCounter>();
    }
    engine::GameObject* box(const char* name, const char* tag, engine::Vec3 at, engine::Vec3 size,
                            bool trigger = false) {
        engine::GameObject* o = rt.world().createObject(name);
        o->setTag(tag);
        o->setPosition(at);
        auto* c = o->addComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    void seconds(double s) {
        // The frame count is cut to a whole number: 0.5 gives 30 frames, and anything under 1/60
        // gives none.
        for (int i = 0; i < int(s * 60); ++i) rt.frame(1.0 / 60);
    }
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    engine::GameObject* ball;
    engine::Rigidbody* body;
    ContactCounter* counter;
};

TEST_F(PhysicsTest, ARollingBallTouchesTheFloorOnceNotEveryStep) {
    seconds(0.5);
    body->setVelocity({2, 0, 0});
    seconds(1);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
    // The settling time counts too: the first touch is the one contact, and the rolling frames add
    // none.
    EXPECT_EQ(counter->contacts, 1);
}

TEST_F(PhysicsTest, AContinuousForceAcceleratesByForceOverMass) {
    body->mass = 2;
    body->setEnabled(false);  // rebuild with the new mass
    body->setEnabled(true);
    seconds(0.2);
    // Pushing with 10 N for one second: about 5 m/s, less what rolling takes from it.
    struct Pusher : engine::Component {
        engine::Rigidbody* rb;
        void fixedUpdate() override { rb->addForce({10, 0, 0}); }
    };
    ball->addComponent<Pusher>()->rb = body;
    seconds(1);
    float v = body->velocity().x;
    // A solid ball rolling without slipping gains 10 / (1.4 * 2), about 3.6 m/s, and one that
    // slides freely 5 m/s. The bounds take in both.
    EXPECT_GT(v, 3.0f);
    EXPECT_LT(v, 5.2f);
}

TEST_F(PhysicsTest, WallsRaiseContactsAndTriggersRaiseEntriesOncePerVisit) {
    box("wall", "laberinto", {3, 0.75f, 0}, {0.5f, 1.5f, 4});
    box("goal", "star", {-3, 0.75f, 0}, {1, 1.5f, 1}, true);
    seconds(0.3);
    body->setVelocity({6, 0, 0});
    seconds(1);
    // The wall's near face is at x = 2.75, which holds the ball's centre at about 2.25; unhindered
    // it would roll on towards 6.
    EXPECT_EQ(counter->byTag["laberinto"], 1);
    body->setVelocity({-8, 0, 0});
    seconds(1.2);
    EXPECT_EQ(counter->triggers, 1);
    EXPECT_EQ(counter->lastTag, "star");
    // A trigger does not stop the ball.
    EXPECT_LT(ball->position().x, -3.5f);
}

TEST_F(PhysicsTest, AFrozenBodyNoLongerMovesAndGameCodeCanStillPlaceIt) {
    seconds(0.2);
    body->setVelocity({5, 0, 3});
    body->setFreezePosition(true);
    // Read before any frame runs, so that coasting for a single frame, about 0.1 m at this speed,
    // would already fail the check.
    engine::Vec3 at = ball->position();
    seconds(0.5);
    EXPECT_NEAR((ball->position() - at).length(), 0, 1e-4);
    ball->setPosition({1, 0.5f, 1});
    seconds(0.1);
    EXPECT_NEAR((ball->position() - engine::Vec3{1, 0.5f, 1}).length(), 0, 1e-3);
}

TEST_F(PhysicsTest, AWallThatGameCodeMovesStopsTheBallWhereItNowIs) {
    engine::GameObject* walls = rt.world().createObject("walls");
    engine::GameObject* wall = box("wall", "laberinto", {3, 0.75f, 0}, {0.5f, 1.5f, 4});
    wall->setParent(walls);
    seconds(0.3);
    // Moved with its parent, from x = 3 to x = 6: the ball passes where it was.
    walls->setPosition({3, 0, 0});
    body->setVelocity({6, 0, 0});
    seconds(1.5);
    EXPECT_EQ(counter->byTag["laberinto"], 1);
    // A collider left behind at x = 3 would hold the ball near 2.25. The moved wall's near face is
    // at 5.75, so the centre stops at about 5.25.
    EXPECT_GT(ball->position().x, 3.5f);
    EXPECT_LT(ball->position().x, 5.3f);
    // Moved on its own, to x = 1, in the way of the ball rolling back.
    wall->setPosition({1, 0.75f, 0});
    body->setVelocity({-6, 0, 0});
    seconds(1.5);
    EXPECT_GE(counter->byTag["laberinto"], 2);  // the spin may bring it back for a second touch
    // The wall now ends at x = 1.25, and the radius of 0.5 keeps the centre at 1.75 or more, less
    // a little tolerance.
    EXPECT_GT(ball->position().x, 1.7f);
}

TEST_F(PhysicsTest, StepsAllocateNothingOnceTheirWorkingSetsHaveGrown) {
    box("wall", "laberinto", {3, 0.75f, 0}, {0.5f, 1.5f, 4});
    box("goal", "star", {-3, 0.75f, 0}, {1, 1.5f, 1}, true);
    seconds(0.3);
    // From the middle into the wall, then from the middle through the goal: placing the ball,
    // contacts beginning and ending, a trigger entered.
    auto trip = [&] {
        for (float speed : {6.0f, -8.0f}) {
            ball->setPosition({0, 0.5f, 0});
            body->setVelocity({speed, 0, 0});
            // Steps physics directly, so that the rest of a frame's work stays out of the count.
            // Half a second is enough for either leg: 3 m at speed 6, 4 m at speed 8.
            for (int i = 0; i < 30; ++i) rt.physics().step(1.0f / 60);
        }
    };
    // The first trip does the growing, including the counter's own map entry for the wall's tag.
    trip();
    const int contacts = counter->contacts, triggers = counter->triggers;
    long allocations = 0;
    {
        engine::AllocationCount count;
        trip();
        allocations = count.allocations();
    }
    EXPECT_EQ(allocations, 0);
    // Without new contacts and entries in the second trip, a count of zero would prove nothing.
    EXPECT_GT(counter->contacts, contacts);
    EXPECT_GT(counter->triggers, triggers);
}

TEST_F(PhysicsTest, AWorldWithMoreContactsThanThePoolsHoldStillCollides) {
    // The pools hold a few dozen pairs; a hundred balls landing at once go past them.
    std::vector<ContactCounter*> balls;
    for (int i = 0; i < 100; ++i) {
        engine::GameObject* o = rt.world().createObject("ball" + std::to_string(i));
        // Ball 37 goes to x = 5, z = -3. Neighbours are 2 apart with a radius of 0.5, so they
        // never touch each other and each has only the floor to meet.
        o->setPosition({float(i % 10) * 2 - 9, 2, float(i / 10) * 2 - 9});
        o->addComponent<engine::SphereCollider>()->radius = 0.5f;
        o->addComponent<engine::Rigidbody>();
        balls.push_back(o->addComponent<ContactCounter>());
    }
    seconds(1.5);
    for (ContactCounter* c : balls) {
        EXPECT_NEAR(c->gameObject().position().y, 0.5f, 0.05f) << c->gameObject().name();
        EXPECT_EQ(c->contacts, 1) << c->gameObject().name();
    }
}

}  // namespace
