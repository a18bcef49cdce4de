/*
 * Checks how long voices live in three mixers: one on an SDL audio device, a silent one, and one
 * that opens in the background and hands over either. A call to play gives a voice id, or 0 when
 * there is no voice, and the later calls name the voice by that id. The device mixer runs in real
 * time, so its test waits, while the silent mixer moves only as advance tells it. Log capture has
 * to start before the calls whose lines are counted.
 */
#include "platform/desktop/desktop_mixer.hpp"
#include "platform/desktop/opening_mixer.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/log.hpp"

namespace desktop {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(MAZE_SOURCE_ASSETS) / "sounds";

class DesktopMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL's dummy driver plays into nothing at the real rate: a device every machine has.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The driver is chosen above, before opening, because SDL reads the variable when its
        // audio starts.
        std::string error;
        mixer = DesktopMixer::open(kSounds, error);
        ASSERT_TRUE(mixer) << error;
        // Capture starts after the mixer is open, so the counts in the tests leave out anything
        // logged while opening.
        testing_support::LogCapture::start();
    }
    void TearDown() override { mixer.reset(); }
    std::unique_ptr<DesktopMixer> mixer;
};

TEST_F(DesktopMixerTest, VoicesPlayStopAndNeverReachAnotherVoice) {
    engine::VoiceId music = mixer->play("music", 0.6f, true);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(mixer->playing(music));
    engine::VoiceId knock = mixer->play("knock1", 0.2f, false);
    ASSERT_NE(knock, 0u);
    EXPECT_NE(knock, music);
    mixer->stop(knock);
    EXPECT_FALSE(mixer->playing(knock));
    EXPECT_TRUE(mixer->playing(music));

    // The freed channel goes to the next voice; the old id must not reach it.
    engine::VoiceId next = mixer->play("knock2", 0.2f, false);
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, knock);
    mixer->stop(knock);
    mixer->setVolume(knock, 0);
    EXPECT_TRUE(mixer->playing(next));
    mixer->stop(music);
    EXPECT_FALSE(mixer->playing(music));
    EXPECT_FALSE(mixer->playing(0));
}

TEST_F(DesktopMixerTest, AShortClipEndsOnItsOwn) {
    engine::VoiceId v = mixer->play("knock4", 1, false);
    ASSERT_NE(v, 0u);
    // The deadline turns a voice that never ends into a failed check instead of a test that hangs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (mixer->playing(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(mixer->playing(v));
}

TEST_F(DesktopMixerTest, AMissingClipIsSilentAndLoggedOnce) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mixer->play("no_such_clip", 1, false), 0u);
    // A name that leads out of the sounds directory must give no voice either.
    EXPECT_EQ(mixer->play("../fonts/DejaVuSans", 1, false), 0u);
    EXPECT_EQ(testing_support::LogCapture::count("no_such_clip"), 1u);
}

TEST(SilentMixer, KeepsEachVoicePlayingForItsClipsLength) {
    testing_support::LogCapture::start();
    SilentMixer mixer(kSounds);
    double seconds = wavSeconds(kSounds / "win.wav");
    ASSERT_GT(seconds, 0.5);
    engine::VoiceId win = mixer.play("win", 1, false);
    engine::VoiceId music = mixer.play("music", 1, true);
    ASSERT_NE(win, 0u);
    // The two advances land 0.05 seconds either side of the clip's end: for a clip of 2 seconds,
    // at 1.95 and then 2.05. The music was started as a loop and must outlast both.
    mixer.advance(seconds - 0.05);
    EXPECT_TRUE(mixer.playing(win));
    mixer.advance(0.1);
    EXPECT_FALSE(mixer.playing(win));
    EXPECT_TRUE(mixer.playing(music));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(mixer.play("no_such_clip", 1, false), 0u);
    EXPECT_EQ(testing_support::LogCapture::count("no_such_clip"), 1u);
}

// The window's mixer opens on a thread of its own; the first sound waits for it. Without sound
// asked for, or without a device (said once), it is the silent one.
TEST(SilentMixer, IsWhatYouGetWithoutSound) {
    // The temporary mixer lives to the end of this statement, so the reference from ready() is
    // still good when it is cast.
    EXPECT_NE(dynamic_cast<SilentMixer*>(&OpeningMixer(kSounds, false).ready()), nullptr);
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing_support::LogCapture::start();
    OpeningMixer m(kSounds, true);
    // Playing straight after construction must still give a voice, whether or not the opening has
    // finished.
    EXPECT_NE(m.play("win", 1, false), 0u);
    EXPECT_TRUE(m.isReady());
    EXPECT_NE(dynamic_cast<SilentMixer*>(&m.ready()), nullptr);
    EXPECT_EQ(testing_support::LogCapture::count("no audio device"), 1u);
    // The environment belongs to the whole process, so a driver name left here would reach later
    // tests.
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace desktop
