// Muting a sound channel for the run: nothing of it plays, and a loop it silenced plays again
// when the channel is unmuted.

#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/runtime/runtime.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

using engine::AudioChannel;

TEST(AudioChannels, AMutedChannelPlaysNothingAndItsLoopsComeBackWhenUnmuted) {
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {});
    engine::GameObject* o = rt.world().createObject("Speaker");
    auto* music = o->addComponent<engine::AudioSource>();
    music->clip = "music";
    music->loop = true;
    music->channel = AudioChannel::Music;
    auto* knock = o->addComponent<engine::AudioSource>();
    knock->clip = "knock";
    platform.mixer().setClipLength("knock", 0.2);
    engine::AudioChannels& channels = rt.audioChannels();

    music->play();
    ASSERT_TRUE(music->isPlaying());
    channels.setMuted(rt.world(), AudioChannel::Music, true);
    EXPECT_FALSE(music->isPlaying());
    knock->play();  // the other channel plays on
    EXPECT_TRUE(knock->isPlaying());
    channels.setMuted(rt.world(), AudioChannel::Music, false);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(platform.mixer().playCount("music"), 2u);

    // Asked to play while muted: a loop waits for its channel, a one-shot is simply not heard.
    channels.setMuted(rt.world(), AudioChannel::Music, true);
    channels.setMuted(rt.world(), AudioChannel::Sound, true);
    music->stop();
    music->play();
    knock->play();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(platform.mixer().playCount("knock"), 1u);
    channels.setMuted(rt.world(), AudioChannel::Sound, false);
    EXPECT_EQ(platform.mixer().playCount("knock"), 1u);
    EXPECT_FALSE(music->isPlaying());
    channels.setMuted(rt.world(), AudioChannel::Music, false);
    EXPECT_TRUE(music->isPlaying());

    // A loop stopped while muted stays stopped.
    channels.setMuted(rt.world(), AudioChannel::Music, true);
    music->stop();
    channels.setMuted(rt.world(), AudioChannel::Music, false);
    EXPECT_FALSE(music->isPlaying());
}

}  // namespace
