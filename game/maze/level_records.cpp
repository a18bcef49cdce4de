/*
 * Decides whether a finished run becomes a level's best and hands that run back for playback.
 * Times go through the preferences object, while runs go to one text file per level, or to a map
 * when the folder path is empty. Storing and loading both branch on that same empty path, so the
 * two stores are not mixed.
 */
#include "game/maze/level_records.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/store/data_file.hpp"
#include "game/flow/player_preferences.hpp"

namespace game {
namespace {

constexpr std::size_t kMaxReplayBytes = 4 * 1024 * 1024;

}  // namespace

LevelRecords::LevelRecords(std::shared_ptr<PlayerPreferences> preferences,
                           std::filesystem::path replayFolder)
    : preferences_(std::move(preferences)), folder_(std::move(replayFolder)) {}

std::filesystem::path LevelRecords::replayFolderFor(const std::filesystem::path& preferencesFile) {
    if (preferencesFile.empty()) return {};
    return preferencesFile.parent_path() / "replays";
}

std::filesystem::path LevelRecords::fileFor(int level) const {
    return folder_ / ("level-" + std::to_string(level) + ".txt");
}

std::optional<int> LevelRecords::best(int level) const {
    return preferences_ ? preferences_->best(level) : std::nullopt;
}

// Looks only for the entry or file, so replay() can still refuse what is found here.
bool LevelRecords::hasReplay(int level) const {
    if (folder_.empty()) return inMemory_.count(level) > 0;
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(level), ec);
}

LevelRecords::Outcome LevelRecords::finish(const Replay& run) {
    Outcome out;
    // Read before offerTime, which may replace the stored time.
    out.bestBefore = best(run.level);
    out.record = preferences_ && preferences_->offerTime(run.level, run.timeMs);
    // A record with more than kMaxSteps pushes still counts as a record, but its inputs are not
    // kept.
    if (!out.record || run.pushes.size() > Replay::kMaxSteps) return out;
    if (folder_.empty()) {
        inMemory_[run.level] = run;
    } else {
        // With an error code, a folder that cannot be made does not throw; only the save's result
        // is checked.
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        if (engine::Result<bool> saved =
                engine::replaceDataFile(fileFor(run.level), run.serialize());
            !saved.ok())
            engine::Log::error("the best run of level " + std::to_string(run.level) +
                               " could not be saved to " + fileFor(run.level).string() + ": " +
                               saved.error());
    }
    return out;
}

std::optional<Replay> LevelRecords::replay(int level, std::uint32_t maze) const {
    std::optional<Replay> r;
    std::string why;
    if (folder_.empty()) {
        if (auto it = inMemory_.find(level); it != inMemory_.end())
            r = it->second;
        else
            why = "none is kept";
    } else {
        const std::filesystem::path file = fileFor(level);
        engine::DataFileRead read = engine::readDataFile(file, kMaxReplayBytes);
        if (read.outcome == engine::DataFileRead::Outcome::Missing) {
            why = "none is kept";
        } else if (read.outcome != engine::DataFileRead::Outcome::Read) {
            why = file.string() + (read.why.empty() ? " cannot be read" : " " + read.why);
        } else {
            r = Replay::parse(read.text, why);
            if (!r) why = file.string() + " is " + why;
        }
    }
    // The file name alone is not trusted: level and maze must both match what the run itself says,
    // since inputs fit only the maze they were made on.
    if (r && r->level != level) {
        why = "it is a run of level " + std::to_string(r->level);
        r.reset();
    } else if (r && r->maze != maze) {
        why = "it was recorded on another maze";
        r.reset();
    }
    if (!r)
        engine::Log::warning("the best run of level " + std::to_string(level) +
                             " is not played: " + why);
    return r;
}

// Clears the request as it hands it over, so one request is taken once; replayRequested() only
// looks.
std::optional<int> LevelRecords::takeReplayRequest() {
    std::optional<int> r = requested_;
    requested_.reset();
    return r;
}

std::string formatLevelTime(int ms) {
    if (ms < 0) ms = 0;
    // Hundredths are cut, not rounded: 83456 ms gives 8345, shown as "1:23.45". Minutes do not
    // roll over into hours.
    int centis = ms / 10;
    char out[32];
    std::snprintf(out, sizeof out, "%d:%02d.%02d", centis / 6000, centis / 100 % 60, centis % 100);
    return out;
}

}  // namespace game
