// Several games on one data folder, as a player who starts the game twice (or a desktop that
// restores a session) gets: the autopilot plays every level in each, some are killed mid-game
// and started again, and all the while no stored progress on disk ever goes back.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/store/data_file.hpp"
#include "engine/store/settings_text.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using testing_support::shellQuote;

// Under AddressSanitizer a game plays many times slower: the games there play the first 35
// levels, still many saves each, so the check ends within its time on two cores.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLastLevel = 35;
#else
constexpr int kLastLevel = 105;
#endif

TEST(SharedDataFolder, GamesKilledAndStartedAgainNeverUndoEachOthersProgress) {
    for (int games : {2, 4}) {
        SCOPED_TRACE(std::to_string(games) + " games");
        testing_support::TempFolder folder;
        const std::filesystem::path data = folder.path() / "data";
        const std::filesystem::path settings = data / "settings.txt";

        // Reads the file as fast as it can while the games play.
        std::atomic<bool> playing{true};
        std::vector<int> seen;  // LevelPassed, each time it changed
        int unreadable = 0;
        std::thread watcher([&] {
            while (playing) {
                engine::DataFileRead read =
                    engine::readDataFile(settings, engine::kMaxSettingsFileBytes);
                if (read.outcome == engine::DataFileRead::Outcome::Missing) continue;
                engine::SettingsText text = engine::readSettingsText(read.text);
                if (read.outcome != engine::DataFileRead::Outcome::Read || !text.skipped.empty()) {
                    ++unreadable;
                    continue;
                }
                auto passed = text.values.find("LevelPassed");
                int level = passed == text.values.end() ? 0 : passed->second;
                if (seen.empty() || seen.back() != level) seen.push_back(level);
            }
        });

        // Every game plays from level 1 to the last with the ads on; the first two are killed while
        // they play, and a new one starts in each one's place.
        const std::string game = shellQuote(std::string(MAZE_BIN_DIR) + "/maze3d") +
                                 " --headless --autoplay 1-" + std::to_string(kLastLevel) +
                                 " --assets-dir " + shellQuote(MAZE_SOURCE_ASSETS) +
                                 " --data-dir " + shellQuote(data.string());
        const std::string out = shellQuote(folder.path().string()) + "/out";
        std::string script = "set -u; pids=();";
        for (int i = 0; i < games; ++i)
            script += game + " >" + out + std::to_string(i) + " 2>/dev/null & pids+=($!);";
        script += "sleep 0.3; kill -9 ${pids[0]}; " + game + " >" + out + "A 2>/dev/null & ";
        script += "sleep 0.3; kill -9 ${pids[1]}; " + game + " >" + out + "B 2>/dev/null & ";
        script += "wait; cat " + out + "*";
        testing_support::CommandResult run =
            testing_support::runCommand("bash -c " + shellQuote(script));
        playing = false;
        watcher.join();

        EXPECT_EQ(unreadable, 0);
        ASSERT_FALSE(seen.empty());
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i], seen[i - 1]) << "LevelPassed went back";
        EXPECT_EQ(seen.back(), kLastLevel);
        // The games that were not killed won everything.
        const std::string wonAll =
            "won " + std::to_string(kLastLevel) + " of " + std::to_string(kLastLevel) + " levels";
        std::size_t wins = 0;
        for (std::size_t at = run.output.find(wonAll); at != std::string::npos;
             at = run.output.find(wonAll, at + 1))
            ++wins;
        EXPECT_EQ(wins, std::size_t(games));
    }
}

}  // namespace
