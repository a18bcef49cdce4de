#pragma once
// The player's own preferences, beside the game's stored settings (which keep exactly their table
// of keys): sound and music on or off, and the best time of each level won. They live in a file
// of their own, preferences.txt in
// $XDG_CONFIG_HOME/maze3d (~/.config/maze3d), and every change is saved at once, written whole
// to a fresh temporary file beside it and renamed over it, so the file is never half written.
// A missing file means both on and no best time; a line that cannot be read is skipped with a log
// line. A save keeps the better of each best time in this run and in the file as it is then, so
// two games on one folder never undo each other's records.
//
// File format (text):
//   maze3d-preferences 1
//   sound on
//   music off
//   best 12 20417        (level 12's best time, in milliseconds)

#include <filesystem>
#include <map>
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
        std::map<int, int> bestMs = {};  // level -> best time in milliseconds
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
    // A level's best time, none before it has been won.
    std::optional<int> best(int level) const;
    // Records a finished run's time; true (and saved) when it is the level's best so far.
    bool offerTime(int level, int milliseconds);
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
    // The file's text; none when there is no file, or (with `why` set) when it is not readable.
    std::optional<std::string> readFile(std::string& why) const;
    bool save();

    std::filesystem::path file_;
    Values values_;
};

}  // namespace game
