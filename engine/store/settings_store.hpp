#pragma once
// The key-value settings store: 32-bit integers under string keys, read with a default.
// Writes stay in memory until flush(), which writes a new file, syncs it and renames it over the
// old one, so a crash or power cut leaves the last flushed state whole. A file that cannot be
// read is set aside (renamed, never deleted) and logged, and the store starts empty.
//
// File format (text, one entry per line after the header):
//   maze3d-settings 1
//   <key> <value>
// Keys are percent-encoded where they hold spaces, '%' or control characters.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
  public:
    // An empty path keeps everything in memory (nothing is ever written).
    explicit SettingsStore(std::filesystem::path file = {});
    ~SettingsStore();

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    void setInt(std::string_view key, std::int32_t value);
    // Writes the store if anything changed since the last flush. False (and a log line) when
    // the file could not be written; the values stay in memory for the next try.
    bool flush();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

    // The text form, exposed for the reader's tests and fuzzing.
    static std::optional<std::map<std::string, std::int32_t, std::less<>>> parse(
        std::string_view text, std::string* error = nullptr);
    static std::string serialize(const std::map<std::string, std::int32_t, std::less<>>& values);

  private:
    void load();

    std::filesystem::path file_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
