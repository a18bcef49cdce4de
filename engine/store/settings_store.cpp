#include "engine/store/settings_store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/data_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDamagedMark = ".damaged-";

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

// A damaged copy's name after its mark: the stamp, "-", and the number that made it unique.
struct CopyName {
    std::string stamp;
    unsigned number = 0;
    fs::path path;
};

// The damaged copies beside `file`, oldest first.
std::vector<CopyName> damagedCopies(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kDamagedMark);
    std::vector<CopyName> copies;
    std::error_code ec;
    for (fs::directory_iterator it(settingsFolder(file), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !it->is_regular_file(ec)) continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.rfind('-');
        if (dash == std::string::npos) continue;
        CopyName copy{rest.substr(0, dash), 0, it->path()};
        const char* digits = rest.data() + dash + 1;
        auto [end_, error] = std::from_chars(digits, rest.data() + rest.size(), copy.number);
        if (error != std::errc() || end_ != rest.data() + rest.size()) continue;
        copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(), [](const CopyName& a, const CopyName& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    return copies;
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

SettingsStore::~SettingsStore() = default;

SettingsStore::FileVersion SettingsStore::versionOnDisk() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return {};
    return {.present = true,
            .inode = std::uint64_t(st.st_ino),
            .size = std::uint64_t(st.st_size),
            .modified = st.st_mtim};
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    takeInOtherSaves();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::storable(std::string_view key) const {
    if (settingsKeyStorable(key)) return true;
    Log::error("settings key " + shownKey(key) + " (" + std::to_string(key.size()) +
               " bytes) refused: a key is 1 to " + std::to_string(kMaxSettingsKeyBytes) + " bytes");
    return false;
}

std::int32_t SettingsStore::joined(const Pending& pending, std::optional<std::int32_t> stored) {
    switch (pending.rule) {
        case Pending::Rule::Replace:
            return pending.value;
        case Pending::Rule::AtLeast:
            return stored ? std::max(*stored, pending.value) : pending.value;
        case Pending::Rule::Add:
            break;
    }
    const std::int64_t sum = std::int64_t(stored.value_or(0)) + pending.value;
    return std::int32_t(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

void SettingsStore::record(std::string_view key, Pending change) {
    takeInOtherSaves();
    auto old = values_.find(key);
    const std::optional<std::int32_t> before =
        old == values_.end() ? std::nullopt : std::optional(old->second);
    const std::int32_t after = joined(change, before);
    if (change.rule == Pending::Rule::AtLeast && before && after == *before) return;
    if (change.rule == Pending::Rule::Replace && before == after) return;
    auto it = pending_.find(key);
    if (it == pending_.end()) {
        pending_.emplace(std::string(key), change);
    } else if (change.rule == Pending::Rule::Replace || it->second.rule == change.rule) {
        // A replacement after anything replaces; two of a kind join into one.
        it->second = change.rule == Pending::Rule::Replace
                         ? change
                         : Pending{change.rule, joined(change, it->second.value)};
    } else {
        // A raise or an addition after a replacement is one replacement with what it gave.
        it->second = {Pending::Rule::Replace, after};
    }
    values_.insert_or_assign(std::string(key), after);
    dirty_ = true;
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) {
    if (storable(key)) record(key, {Pending::Rule::Replace, value});
}

void SettingsStore::raiseInt(std::string_view key, std::int32_t value) {
    if (storable(key)) record(key, {Pending::Rule::AtLeast, value});
}

void SettingsStore::addInt(std::string_view key, std::int32_t delta) {
    if (storable(key) && delta != 0) record(key, {Pending::Rule::Add, delta});
}

void SettingsStore::takeInOtherSaves() const {
    if (file_.empty() || !memoryOnly_.empty()) return;
    const FileVersion now = versionOnDisk();
    if (now == known_) return;
    known_ = now;
    DataFileRead read = readDataFile(file_, kMaxSettingsFileBytes);
    if (read.outcome != DataFileRead::Outcome::Read) return;
    SettingsText parsed = readSettingsText(read.text);
    // Only a whole file another game wrote is taken in; the next save puts this run's view back.
    if (parsed.laterVersion || !parsed.skipped.empty()) return;
    for (auto& [key, value] : parsed.values) {
        auto pending = pending_.find(key);
        values_.insert_or_assign(
            key, pending == pending_.end() ? value : joined(pending->second, value));
    }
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
    if (fs::is_directory(settingsFolder(file_), ec)) {
        DataFolderLock lock(settingsFolder(file_));
        if (lock.held()) removeStaleTemporaries(file_);
    }

    known_ = versionOnDisk();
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
    if (settingsTextTooLarge(read.text, parsed))
        return keepInMemory(name + " is larger than " + std::to_string(kMaxSettingsLineBytes) +
                            " bytes");
    values_ = std::move(parsed.values);
    if (parsed.skipped.empty()) return;

    for (const std::string& why : parsed.skipped) Log::warning(name + ": " + why);
    const Result<fs::path> kept = keepDamagedCopy(read.text);
    if (!kept.ok())
        return keepInMemory(name + " is damaged and no copy of it can be kept (" + kept.error() +
                            ")");
    const fs::path& copy = kept.value();
    // Every good key goes into the repaired file.
    for (const auto& [key, value] : values_)
        pending_.insert_or_assign(key, Pending{.value = value});
    dirty_ = true;
    Log::error(name + " is damaged (" + parsed.skipped.front() + "); a copy is kept as " +
               copy.filename().string() + "; every good key is read");
}

Result<fs::path> SettingsStore::keepDamagedCopy(std::string_view text) {
    // The file as it was stays beside the repaired one the next flush writes, for whoever wants
    // to recover the skipped lines by hand; a file damaged at every start does not fill the disk.
    const std::string stamp = utcStamp();
    fs::path prefix = file_;
    prefix += std::string(kDamagedMark) + stamp + "-";
    // Numbered after the copies of the same second, so the newest sorts last.
    unsigned number = 1;
    for (const CopyName& c : damagedCopies(file_))
        if (c.stamp == stamp) number = std::max(number, c.number + 1);
    Result<fs::path> copy = writeNewDataFile(prefix, text, number);
    if (!copy.ok()) return copy;
    std::vector<CopyName> copies = damagedCopies(file_);
    for (std::size_t i = 0; i + kDamagedCopiesKept < copies.size(); ++i) {
        std::error_code ec;
        fs::remove(copies[i].path, ec);
    }
    return copy;
}

bool SettingsStore::flush() {
    if (!dirty_ || file_.empty()) return true;
    if (!memoryOnly_.empty()) return false;
    auto failed = [&](const std::string& why) {
        Log::error("settings could not be saved to " + file_.string() + ": " + why);
        return false;
    };
    const fs::path folder = settingsFolder(file_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    DataFolderLock lock(folder);
    if (!lock.held()) return failed(lock.error());

    // What is on disk now, which another game may have saved since this run read it: its keys
    // stay as they are there, but for the ones this run changed.
    SettingsValues merged;
    DataFileRead read = readDataFile(file_, kMaxSettingsFileBytes);
    switch (read.outcome) {
        case DataFileRead::Outcome::Missing:
            break;
        case DataFileRead::Outcome::Read: {
            SettingsText onDisk = readSettingsText(read.text);
            if (onDisk.laterVersion)
                return failed("the file there is of a later format than this game writes");
            merged = std::move(onDisk.values);
            break;
        }
        default:
            return failed("the file there " + read.why);
    }
    for (const auto& [key, change] : pending_) {
        auto stored = merged.find(key);
        merged.insert_or_assign(
            key,
            joined(change, stored == merged.end() ? std::nullopt : std::optional(stored->second)));
    }
    // A key this run knows and the file has lost (a file replaced by hand) is kept.
    for (const auto& [key, value] : values_) merged.emplace(key, value);

    const std::string text = writeSettingsText(merged);
    if (text.size() > kMaxSettingsFileBytes)
        return failed("they would fill more than " + std::to_string(kMaxSettingsFileBytes) +
                      " bytes");
    if (Result<bool> replaced = replaceDataFile(file_, text); !replaced.ok())
        return failed(replaced.error());
    values_ = std::move(merged);
    pending_.clear();
    known_ = versionOnDisk();
    dirty_ = false;
    return true;
}

}  // namespace engine
