#pragma once
// What a player has to play for beside the star: each level's best time, kept in the player's
// preferences, and the inputs of that best run, kept beside them (replays/level-N.txt next to
// preferences.txt), so the level menu can show the time and play the run back. A record that
// comes with its run replaces the kept run; a run that is not a record is dropped.
//
// One object serves a whole run of the game: the level menu asks it for times and runs, the level
// hands it finished runs, and a "watch best run" request waits here for the level scene.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "game/maze/replay.hpp"

namespace game {

class PlayerPreferences;

class LevelRecords {
  public:
    // Runs are kept in `replayFolder`; an empty path keeps them in memory for the run.
    LevelRecords(std::shared_ptr<PlayerPreferences> preferences,
                 std::filesystem::path replayFolder);
    // The folder beside a preferences file (empty for an empty path).
    static std::filesystem::path replayFolderFor(const std::filesystem::path& preferencesFile);

    std::optional<int> best(int level) const;
    // Whether a best run of the level is kept (its file is not read yet).
    bool hasReplay(int level) const;

    struct Outcome {
        std::optional<int> bestBefore;  // ms; none for a first win
        bool record = false;
    };
    // A run that reached the goal in `run.timeMs`: stored, with its run, when it is the best.
    Outcome finish(const Replay& run);

    // The kept run of `level`, when it is one for the maze with this fingerprint; otherwise none,
    // with a log line saying why it is not played.
    std::optional<Replay> replay(int level, std::uint32_t maze) const;

    // "Watch best run": the next level scene plays the level's kept run.
    void requestReplay(int level) { requested_ = level; }
    std::optional<int> takeReplayRequest();
    std::optional<int> replayRequested() const { return requested_; }

  private:
    std::filesystem::path fileFor(int level) const;

    std::shared_ptr<PlayerPreferences> preferences_;
    std::filesystem::path folder_;
    std::map<int, Replay> inMemory_;
    std::optional<int> requested_;
};

// A time as the level's clock shows it: "0:12.34".
std::string formatLevelTime(int milliseconds);

}  // namespace game
