#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
  protected:
    SettingsStoreTest() { testing_support::LogCapture::start(); }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    testing_support::TempFolder temp;
    const fs::path dir = temp.path(), file = dir / "settings.txt";
};

TEST_F(SettingsStoreTest, ValuesSurviveAFlushAndAnAbsentKeyReadsItsDefault) {
    {
        SettingsStore s(file);
        EXPECT_EQ(s.getInt("LevelPassed", 0), 0);
        EXPECT_EQ(s.getInt("clevel", 1), 1);
        s.setInt("LevelPassed", 14);
        s.setInt("key with spaces%", -2147483647 - 1);
        EXPECT_TRUE(s.flush());
    }
    SettingsStore again(file);
    EXPECT_EQ(again.getInt("LevelPassed", 0), 14);
    EXPECT_EQ(again.getInt("key with spaces%", 0), -2147483647 - 1);
    // Only the settings file is left behind: the temporary one was renamed over it.
    EXPECT_EQ(files(), (std::vector<fs::path>{"settings.txt"}));
}

TEST_F(SettingsStoreTest, UnflushedWritesArePersistedByANormalExit) {
    {
        headless::HeadlessPlatform platform;
        engine::Runtime rt(platform.services(), {dir, {}});
        rt.settings().setInt("clevel", 7);  // no flush
    }
    EXPECT_EQ(SettingsStore(file).getInt("clevel", 1), 7);
}

TEST_F(SettingsStoreTest, ADamagedFileIsSetAsideAndLoggedNeverDeleted) {
    const std::string damaged = "maze3d-settings 1\nLevelPassed 4x\n";
    write(damaged);
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("LevelPassed", 0), 0);
    EXPECT_TRUE(testing_support::LogCapture::contains("is damaged"));
    auto names = files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].string().rfind("settings.txt.damaged-", 0), 0u);
    std::ifstream in(dir / names[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    // The next flush writes a fresh file beside the one set aside.
    s.setInt("LevelPassed", 1);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(files().size(), 2u);
}

TEST(SettingsFormat, RejectsWhatIsNotAWholeSettingsFile) {
    const char* bad[] = {
        "",                                              // empty
        "LevelPassed 3\n",                               // no header
        "maze3d-settings 2\n",                           // unknown version
        "maze3d-settings 1\nLevelPassed 3",              // last line cut off
        "maze3d-settings 1\nLevelPassed\n",              // no value
        "maze3d-settings 1\nLevelPassed 3.5\n",          // not an integer
        "maze3d-settings 1\nLevelPassed 99999999999\n",  // beyond 32 bits
        "maze3d-settings 1\nA 1\nA 2\n",                 // repeated key
        "maze3d-settings 1\nbad%4 1\n",                  // broken escape
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(SettingsStore::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    auto ok = SettingsStore::parse("maze3d-settings 1\nCoins -3\nclevel 12\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at("Coins"), -3);
    EXPECT_EQ(SettingsStore::serialize(*ok), "maze3d-settings 1\nCoins -3\nclevel 12\n");
}

}  // namespace
