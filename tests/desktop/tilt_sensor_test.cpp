/*
 * Checks how held keys, a stick and a controller's accelerometer become a gravity reading in units
 * of g, where lying flat is (0, 0, -1). Tests that call update() start from a new TiltSensor,
 * because the key ramp carries over from one call to the next. The dead zone, the axis mapping and
 * the joystick direction are static functions, checked without that state.
 */
#include "platform/desktop/tilt_sensor.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace desktop {
namespace {

using engine::Vec3;
constexpr float kG = TiltSensor::kStandardGravity;

// The tolerance must cover expected values rounded to three decimals, such as 0.866 for the cosine
// of 30 degrees.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TiltSensor, LiesFlatWhenNothingPushes) {
    TiltSensor tilt;
    expectNear(tilt.update({}, 1.0 / 60), {0, 0, -1});
}

TEST(TiltSensor, KeysRampInAndOutOverAQuarterSecond) {
    TiltSensor tilt;
    TiltSensor::Controls right;
    right.right = true;
    Vec3 a = tilt.update(right, 0.125);
    EXPECT_NEAR(a.x, TiltSensor::kMaxTilt / 2, 1e-3);  // half way after half the ramp
    a = tilt.update(right, 0.125);
    EXPECT_NEAR(a.x, TiltSensor::kMaxTilt, 1e-3);
    a = tilt.update(right, 1.0);
    EXPECT_NEAR(a.x, TiltSensor::kMaxTilt, 1e-3);  // and no further
    // Tilting turns the reading without lengthening it: what x gains, z has to lose.
    EXPECT_NEAR(a.length(), 1, 1e-4);
    a = tilt.update({}, 0.125);
    EXPECT_NEAR(a.x, TiltSensor::kMaxTilt / 2, 1e-3);
    // Half the tilt is left and 0.2 s is 0.8 of the ramp, so this step overshoots: it must stop at
    // flat, not swing to -0.3 of the tilt.
    a = tilt.update({}, 0.2);
    expectNear(a, {0, 0, -1});
}

// A 0.35 s press at 60 frames a second, frame by frame: in over a quarter second, held, out over a
// quarter second.
TEST(TiltSensor, AHeldKeyRampsInAndOutFrameByFrame) {
    // A quarter second is 15 frames, so each frame moves the share by 1/15. The last held frame is
    // 21, so frame 29 is 8 frames into the release: 1 - 8/15 = 7/15.
    struct Frame {
        int frame;
        bool held;
        float share;  // of the full tilt
    } frames[] = {{1, true, 1 / 15.0f},   {2, true, 2 / 15.0f}, {8, true, 8 / 15.0f},
                  {15, true, 1},          {21, true, 1},        {22, false, 14 / 15.0f},
                  {29, false, 7 / 15.0f}, {36, false, 0},       {40, false, 0}};
    TiltSensor tilt;
    int at = 0;
    for (const Frame& f : frames) {
        Vec3 a;
        TiltSensor::Controls c;
        c.right = f.held;
        // The frames since the previous entry run with this entry's key state, so the release
        // falls exactly on frame 22. Entries must be in rising frame order, or no update runs and
        // a stays as it was declared.
        while (at < f.frame) {
            a = tilt.update(c, 1.0 / 60);
            ++at;
        }
        EXPECT_NEAR(a.x, f.share * TiltSensor::kMaxTilt, 1e-4) << "frame " << f.frame;
        EXPECT_NEAR(a.length(), 1, 1e-4) << "frame " << f.frame;
        // The on-screen joystick gets the key at once, without the ramp.
        EXPECT_EQ(TiltSensor::direction(c).x, f.held ? 1 : 0) << "frame " << f.frame;
    }
}

TEST(TiltSensor, EachKeyTiltsItsWay) {
    struct Case {
        bool left, right, up, down;
        // Expected tilt as shares of kMaxTilt. On the diagonal each axis gets sqrt(0.5), which
        // together make a length of 1.
        float x, y;
    } cases[] = {
        {false, true, false, false, 1, 0},
        {true, false, false, false, -1, 0},
        {false, false, true, false, 0, 1},
        {false, false, false, true, 0, -1},
        {true, true, false, false, 0, 0},
        // A diagonal tilts no further than one key does.
        {false, true, true, false, std::sqrt(0.5f), std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        TiltSensor tilt;
        TiltSensor::Controls k;
        k.left = c.left;
        k.right = c.right;
        k.up = c.up;
        k.down = c.down;
        // One second is four times the ramp, so the tilt is complete after a single call.
        Vec3 a = tilt.update(k, 1.0);
        EXPECT_NEAR(a.x, c.x * TiltSensor::kMaxTilt, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(a.y, c.y * TiltSensor::kMaxTilt, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(a.length(), 1, 1e-4);
    }
}

TEST(TiltSensor, StickPassesItsDeadZoneAndNeedsNoRamp) {
    struct Case {
        // Output starts again from 0 at the edge of the dead zone and reaches 1 at full push. With
        // a dead zone of 0.15, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5.
        float in, out;
    } cases[] = {{0.1f, 0}, {TiltSensor::kStickDeadZone, 0}, {1, 1}, {0.575f, 0.5f}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_NEAR(TiltSensor::applyDeadZone({c.in, 0}).x, c.out, 1e-3) << c.in;
    EXPECT_NEAR(TiltSensor::applyDeadZone({2, 0}).x, 1, 1e-4);  // clamped to the unit circle

    TiltSensor tilt;
    TiltSensor::Controls stick;
    stick.stick = {0, 1};
    // No time passes in this step, so a ramped input could not have moved yet.
    EXPECT_NEAR(tilt.update(stick, 0).y, TiltSensor::kMaxTilt, 1e-4);
}

TEST(TiltSensor, ControllerAccelerometerReadsAsAPhone) {
    struct Case {
        // At rest the sensor measures the push that holds it up, not the pull of gravity. The
        // cases amount to reading = (-x, z, -y) / kG.
        Vec3 sensor;  // m/s², SDL's controller axes
        Vec3 reading;
    } cases[] = {
        {{0, kG, 0}, {0, 0, -1}},                            // lying flat
        {{-0.5f * kG, 0.866f * kG, 0}, {0.5f, 0, -0.866f}},  // right side down
        {{0, 0.866f * kG, 0.5f * kG}, {0, 0.5f, -0.866f}},   // far edge down
        {{0, -kG, 0}, {0, 0, 1}},                            // face down
    };
    for (const Case& c : cases) expectNear(TiltSensor::readingForController(c.sensor), c.reading);
}

TEST(TiltSensor, KeysOverrideTheControllerSensor) {
    TiltSensor tilt;
    TiltSensor::Controls c;
    c.controllerAccel = Vec3{-0.5f * kG, 0.866f * kG, 0};
    expectNear(tilt.update(c, 1.0 / 60), {0.5f, 0, -0.866f});
    // The sensor still says right side down, so a full tilt to the left shows that the key
    // replaces it and is not added to it.
    c.left = true;
    Vec3 a = tilt.update(c, 1.0);
    EXPECT_NEAR(a.x, -TiltSensor::kMaxTilt, 1e-3);
}

}  // namespace
}  // namespace desktop
