#pragma once
// The player's own preferences, beside the game's stored settings (which keep exactly their table
// of keys): sound and music on or off. They live in a file of their own, preferences.txt in
// $XDG_CONFIG_HOME/maze3d (~/.config/maze3d), and every change is saved at once, written whole
// to a fresh temporary file beside it and renamed over it, so the file is never half written.
// A missing file means both on; a line that cannot be read is skipped with a log line.
//
// File format (text):
//   maze3d-preferences 1
//   sound on
//   music off

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

class PlayerPreferences {
  public:
    struct Values {
        bool sound = true;
        bool music = true;
        friend bool operator==(const Values&, const Values&) = default;
    };

    // An empty path keeps the preferences in memory only.
    explicit PlayerPreferences(std::filesystem::path file = {});

    const Values& values() const { return values_; }
    bool sound() const { return values_.sound; }
    bool music() const { return values_.music; }
    // Each change is saved at once (false, logged, when the file could not be written; the
    // change holds for the run).
    bool setSound(bool on);
    bool setMusic(bool on);
    // Mutes or unmutes the run's sound and music channels to match.
    void apply(engine::Runtime& rt) const;

    const std::filesystem::path& file() const { return file_; }
    // $XDG_CONFIG_HOME/maze3d/preferences.txt, else ~/.config/maze3d/preferences.txt; empty when
    // neither names a folder.
    static std::filesystem::path defaultFile();

    // The text form; parse skips what it cannot read, noting it in `skipped`.
    static Values parse(std::string_view text, std::string* skipped = nullptr);
    static std::string serialize(const Values& values);

  private:
    void load();
    bool save();

    std::filesystem::path file_;
    Values values_;
};

}  // namespace game
