// The settings file as the game meets it: the bytes are written into a data folder and the store
// opens them. Whatever the file holds, opening never crashes; the store either leaves the file
// exactly as it was (and keeps the run in memory), or keeps every key the reader takes and
// writes back a file that reads whole with the same values, the original kept aside whenever a
// line was skipped.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/store/data_file.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/store/settings_text.hpp"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) std::abort();
}

// One folder for the whole run, in memory where the system has a tmpfs (every input is synced),
// removed when the run ends.
class FuzzFolder {
  public:
    FuzzFolder() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "maze-fuzz-settings-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const fs::path& dataFolder() {
    static const FuzzFolder folder;
    return folder.path();
}

std::string contents(const fs::path& file) {
    engine::DataFileRead read = engine::readDataFile(file, engine::kMaxSettingsFileBytes);
    check(read.outcome == engine::DataFileRead::Outcome::Read);
    return read.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path& folder = dataFolder();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    const fs::path file = folder / "settings.txt";
    std::ofstream(file, std::ios::binary) << input;

    engine::SettingsStore store(file);
    const engine::SettingsText expected = engine::readSettingsText(input);
    if (!store.memoryOnlyReason().empty()) {
        check(expected.laterVersion || !expected.skipped.empty() ||
              engine::settingsTextTooLarge(input, expected));
        store.setInt("fuzz", 1);
        check(!store.flush());
        check(contents(file) == input);
        return 0;
    }
    check(!expected.laterVersion);
    for (const auto& [key, value] : expected.values) check(store.getInt(key, 0) == value);

    std::size_t copies = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("settings.txt.damaged-")) {
            check(contents(entry.path()) == input);
            ++copies;
        }
    }
    check(copies == (expected.skipped.empty() ? 0u : 1u));
    check(store.dirty() == !expected.skipped.empty());

    check(store.flush());
    const engine::SettingsText written = engine::readSettingsText(contents(file));
    check(written.skipped.empty() && !written.laterVersion);
    check(written.values == expected.values);
    return 0;
}
