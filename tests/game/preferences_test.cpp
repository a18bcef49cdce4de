// The player's sound and music switches: kept in a file of their own, written whole, applied to
// the run at once and at the next launch; the game's settings keep exactly their table of keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/audio/audio.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/player_preferences.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using game::PlayerPreferences;
using testing_support::GameHarness;
using testing_support::LogCapture;
using testing_support::TempFolder;

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PlayerPreferences, TheFileIsReadLeniently) {
    using Values = PlayerPreferences::Values;
    struct Case {
        const char* text;
        Values values;
        const char* skipped;  // "" when everything was read
    } cases[] = {
        {"maze3d-preferences 1\nsound off\nmusic on\n", {false, true}, ""},
        {"maze3d-preferences 1\r\nmusic off \r\n", {true, false}, ""},
        {"maze3d-preferences 1\nsound maybe\nvolume 3\nmusic off",
         {true, false},
         "line 2 is neither on nor off; line 3 names no preference"},
        {"sound off\n", {true, true}, "line 1 is not the preferences header"},
        {"", {true, true}, ""},
    };
    for (const Case& c : cases) {
        std::string skipped;
        EXPECT_EQ(PlayerPreferences::parse(c.text, &skipped), c.values) << c.text;
        if (*c.skipped)
            EXPECT_EQ(skipped.rfind(c.skipped, 0), 0u) << c.text << " -> " << skipped;
        else
            EXPECT_EQ(skipped, "") << c.text;
    }
    for (Values v : {Values{true, true}, Values{false, true}, Values{true, false}})
        EXPECT_EQ(PlayerPreferences::parse(PlayerPreferences::serialize(v)), v);
}

TEST(PlayerPreferences, EachChangeIsSavedWholeAndReadBackByTheNextRun) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "maze3d" / "preferences.txt";
    {
        PlayerPreferences p(file);  // nothing yet: both on, nothing written
        EXPECT_TRUE(p.sound());
        EXPECT_TRUE(p.music());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(p.setMusic(false));
        EXPECT_EQ(read(file), "maze3d-preferences 1\nsound on\nmusic off\n");
        EXPECT_TRUE(p.setSound(false));
    }
    PlayerPreferences again(file);
    EXPECT_FALSE(again.sound());
    EXPECT_FALSE(again.music());
    // Only the file itself is left in its folder: no temporary files.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // Something that is not a file is left alone, and the run keeps the defaults.
    LogCapture::start();
    const std::filesystem::path odd = folder.path() / "odd.txt";
    std::filesystem::create_directory(odd);
    PlayerPreferences aside(odd);
    EXPECT_TRUE(aside.sound());
    EXPECT_TRUE(LogCapture::contains("left alone: it is not a plain file"));
    EXPECT_FALSE(aside.setSound(false));
    EXPECT_TRUE(LogCapture::contains("preferences could not be saved to"));
    EXPECT_TRUE(std::filesystem::is_directory(odd));
}

TEST(PlayerPreferences, XdgConfigHomeNamesTheFolderElseTheHomeFolderDoes) {
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    const auto xdg = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(PlayerPreferences::defaultFile(), "/tmp/cfg/maze3d/preferences.txt");
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(PlayerPreferences::defaultFile(), "/home/player/.config/maze3d/preferences.txt");
    restore("XDG_CONFIG_HOME", xdg);
    restore("HOME", home);
}

std::string label(GameHarness& h, const char* name) {
    return h.find(name)->getComponentInChildren<engine::Text>()->text;
}

TEST(PlayerPreferences, TheSwitchesMuteTheRunAtOnceAndTheNextLaunchToo) {
    GameHarness h;
    h.boot();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    h.seconds(3.2);
    ASSERT_TRUE(h.click("btnSettings"));
    h.step();
    EXPECT_EQ(label(h, "btnMusic"), "Music: on");
    ASSERT_TRUE(h.click("btnMusic"));
    ASSERT_TRUE(h.click("btnSound"));
    EXPECT_EQ(label(h, "btnMusic"), "Music: off");
    EXPECT_EQ(label(h, "btnSound"), "Sound: off");
    EXPECT_TRUE(h.rt().audioChannels().muted(engine::AudioChannel::Music));
    // The game's settings keep their table of keys; the switches live in their own file.
    h.rt().settings().flush();
    const std::string settings = read(h.rt().settings().file());
    EXPECT_EQ(settings.find("sound"), std::string::npos);
    EXPECT_EQ(settings.find("music"), std::string::npos);

    // A level in this run: its music does not play, and no other sound would.
    h.setSetting(game::keys::clevel, 1);
    h.rt().loadScene(game::scenes::Game);
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Game));
    h.step(10);
    EXPECT_EQ(h.mixer().playCount("music"), 0u);
    EXPECT_TRUE(h.rt().audioChannels().muted(engine::AudioChannel::Sound));

    // The next launch starts muted, and music back on plays the level's loop at once.
    h.relaunch();
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Splash));
    EXPECT_TRUE(h.rt().audioChannels().muted(engine::AudioChannel::Music));
    h.setSetting(game::keys::clevel, 1);
    h.rt().loadScene(game::scenes::Game);
    ASSERT_TRUE(h.stepUntilScene(game::scenes::Game));
    h.step(2);
    EXPECT_EQ(h.mixer().playCount("music"), 0u);
    game::PlayerPreferences reread(h.rt().options().dataDir / "config" / "preferences.txt");
    EXPECT_FALSE(reread.music());
    reread.setMusic(true);
    reread.apply(h.rt());
    EXPECT_EQ(h.mixer().playCount("music"), 1u);
}

}  // namespace
