#pragma once
// The key-value settings store: 32-bit integers under string keys, read with a default.
// Writes stay in memory until flush(), which writes a new file, syncs it and renames it over the
// old one holding the data folder's lock, so a crash, a power cut or a second game saving into
// the same folder leaves the last flushed state whole. The text form is settings_text.hpp.
//
// Two games on one data folder lose nothing of each other's: a flush writes what this run changed
// over the file's contents as they are at that moment (read under the lock), the other keys as
// the file has them; and a read first takes in what another game saved since. A write says how
// it joins what another game saved meanwhile: setInt replaces it, raiseInt keeps the higher of
// the two (progress), addInt adds to it (a balance). So a level won or a coin earned in one game
// is never undone by the other's save.
//
// What the store finds at its path when it opens:
// - nothing: it starts empty;
// - a settings file: every good key is read. When a line had to be skipped (or the file was cut
//   short), a copy of the file as it was is kept beside it under a new name (the newest
//   kDamagedCopiesKept copies stay, older ones go), each skipped line is logged, and the next
//   flush writes the repaired file;
// - a folder, FIFO, device or socket, a file too large to be a settings file or one that cannot
//   be read, a file of a later format, or a damaged file whose copy cannot be made: it is left
//   alone (never moved, overwritten or replaced), the reason is logged, and this run keeps its
//   settings in memory only.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"
#include "engine/store/settings_text.hpp"

namespace engine {

class SettingsStore {
  public:
    static constexpr std::size_t kDamagedCopiesKept = 3;

    // An empty path keeps everything in memory (nothing is ever written).
    explicit SettingsStore(std::filesystem::path file = {});
    ~SettingsStore();

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    // A key the file cannot hold (settingsKeyStorable) is refused with a log line.
    void setInt(std::string_view key, std::int32_t value);
    // Stores `value` when it is higher than the stored value (or nothing is stored), as the file
    // has it when it is saved.
    void raiseInt(std::string_view key, std::int32_t value);
    // Adds `delta` to the stored value (0 when absent), as the file has it when it is saved; the
    // sum stops at the 32-bit limits.
    void addInt(std::string_view key, std::int32_t delta);
    // Writes the store if anything changed since the last flush. False (and a log line) when
    // the file could not be written; the values stay in memory for the next try. Always false
    // while the store keeps its settings in memory only (see above), without a new log line.
    bool flush();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }
    // Why this run never writes file(); empty when it does (or there is no file at all).
    const std::string& memoryOnlyReason() const { return memoryOnly_; }

  private:
    // Which file the path held when this run last read or wrote it: every save is a new file.
    struct FileVersion {
        bool present = false;
        std::uint64_t inode = 0, size = 0;
        std::timespec modified{};
        friend bool operator==(const FileVersion& a, const FileVersion& b) {
            return a.present == b.present && a.inode == b.inode && a.size == b.size &&
                   a.modified.tv_sec == b.modified.tv_sec &&
                   a.modified.tv_nsec == b.modified.tv_nsec;
        }
    };
    FileVersion versionOnDisk() const;

    void load();
    void keepInMemory(std::string why);
    // A copy of the damaged text beside the file; the oldest copies beyond kDamagedCopiesKept
    // go. Or why it cannot be made.
    Result<std::filesystem::path> keepDamagedCopy(std::string_view text);
    // Takes in what another game saved since this run last read or wrote the file.
    void takeInOtherSaves() const;

    // A write of this run not saved yet, and how it joins the file's value.
    struct Pending {
        enum class Rule { Replace, AtLeast, Add } rule = Rule::Replace;
        std::int32_t value = 0;  // the value, or for Add the sum of the deltas
    };
    // The value `pending` gives over `stored` (none: the key is not stored).
    static std::int32_t joined(const Pending& pending, std::optional<std::int32_t> stored);
    bool storable(std::string_view key) const;
    void record(std::string_view key, Pending change);

    std::filesystem::path file_;
    mutable SettingsValues values_;
    std::map<std::string, Pending, std::less<>> pending_;  // this run's writes since its save
    bool dirty_ = false;
    std::string memoryOnly_;
    mutable FileVersion known_;
};

}  // namespace engine
