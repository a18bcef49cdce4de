/*
 * Keeps integer settings in a map, filled from one file at construction and written back by flush.
 * load decides how the run goes: it takes the values, takes them and marks the store dirty so that
 * a repaired file gets written, or calls keepInMemory, after which flush no longer touches the
 * file. setInt changes only the map and the dirty flag, so a change reaches the disk only through
 * a later flush; the destructor does not save. Both load and flush hold the data folder's lock
 * while they change things beside the file, except for the damaged copy, which gets a new name.
 */
#include "engine/store/settings_store.hpp"

#include <chrono>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/store/data_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A bare file name such as "settings.txt" has an empty parent path; "." gives the lock and
// create_directories a real folder to work on.
fs::path settingsFolder(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// "20240131T235959": the copies of one file sort by when they were made.
std::string utcStamp() {
    // UTC, so a change of the local clock for summer time cannot put a later copy before an
    // earlier one.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &tm);
    return text;
}

// A key as a log line shows it: short, without control characters.
std::string shownKey(std::string_view key) {
    std::string out = "\"";
    for (char c : key.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out + (key.size() > 40 ? "...\"" : "\"");
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

SettingsStore::~SettingsStore() = default;

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) {
    if (!settingsKeyStorable(key)) {
        Log::error("settings key " + shownKey(key) + " (" + std::to_string(key.size()) +
                   " bytes) refused: a key is 1 to " + std::to_string(kMaxSettingsKeyBytes) +
                   " bytes");
        return;
    }
    auto it = values_.find(key);
    // Setting a value a key already has leaves the store clean, so the next flush has no reason to
    // write.
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

// A non-empty memoryOnly_ is itself the flag that flush tests, so the reason given must not be
// empty.
void SettingsStore::keepInMemory(std::string why) {
    memoryOnly_ = std::move(why);
    Log::error(memoryOnly_ + "; it is left alone and this run keeps its settings in memory");
}

void SettingsStore::load() {
    const std::string name = "settings file " + file_.string();
    // A run that died mid-save leaves its temporary file; under the lock, no other game is
    // writing one.
    std::error_code ec;
    // On a first run the folder may not exist yet; then there is nothing to clean up and no lock
    // is taken.
    if (fs::is_directory(settingsFolder(file_), ec)) {
        DataFolderLock lock(settingsFolder(file_));
        if (lock.held()) removeStaleTemporaries(file_);
    }

    DataFileRead read = readDataFile(file_, kMaxSettingsFileBytes);
    switch (read.outcome) {
        case DataFileRead::Outcome::Missing:
            return;
        case DataFileRead::Outcome::NotRegular:
        case DataFileRead::Outcome::TooLarge:
        case DataFileRead::Outcome::Unreadable:
            return keepInMemory(name + " " + read.why);
        case DataFileRead::Outcome::Read:
            break;
    }
    SettingsText parsed = readSettingsText(read.text);
    if (parsed.laterVersion)
        return keepInMemory(name + " is of a later format than this game reads");
    // Taken before the damage is dealt with, so the good keys can be used even when the copy fails
    // and the run stays in memory.
    values_ = std::move(parsed.values);
    if (parsed.skipped.empty()) return;

    for (const std::string& why : parsed.skipped) Log::warning(name + ": " + why);
    // The file as it was stays beside the repaired one the next flush writes, for whoever wants
    // to recover the skipped lines by hand.
    fs::path prefix = file_;
    prefix += ".damaged-" + utcStamp() + "-";
    std::string error;
    const fs::path copy = writeNewDataFile(prefix, read.text, error);
    if (copy.empty())
        return keepInMemory(name + " is damaged and no copy of it can be kept (" + error + ")");
    // Nothing was set, but the file still holds the bad lines; without this the next flush would
    // return early and leave it unrepaired.
    dirty_ = true;
    Log::error(name + " is damaged (" + parsed.skipped.front() + "); a copy is kept as " +
               copy.filename().string() + "; every good key is read");
}

bool SettingsStore::flush() {
    // Tested before memoryOnly_, so a store with no changes reports success even when it cannot
    // write.
    if (!dirty_ || file_.empty()) return true;
    if (!memoryOnly_.empty()) return false;
    const std::string text = writeSettingsText(values_);
    auto failed = [&](const std::string& why) {
        Log::error("settings could not be saved to " + file_.string() + ": " + why);
        return false;
    };
    if (text.size() > kMaxSettingsFileBytes)
        return failed("they would fill more than " + std::to_string(kMaxSettingsFileBytes) +
                      " bytes");
    const fs::path folder = settingsFolder(file_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    DataFolderLock lock(folder);
    if (!lock.held()) return failed(lock.error());
    if (std::string error = replaceDataFile(file_, text); !error.empty()) return failed(error);
    // Cleared only once the new file is in place; after any failure the store stays dirty and the
    // next flush tries again.
    dirty_ = false;
    return true;
}

}  // namespace engine
