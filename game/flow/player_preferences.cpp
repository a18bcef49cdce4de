/*
 * Holds the preferences in memory and mirrors them to a small text file. The constructor loads the
 * file once; after that a change goes into values_ first and then through save, which reads the
 * file again with the same readFile and parse, merges the best times and replaces the file. The
 * audio channels are not touched by a change: the caller has to call apply for it to be heard.
 */
#include "game/flow/player_preferences.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {
namespace {

// Must match the first line exactly, so changing this text makes parse read nothing from files
// already written.
constexpr std::string_view kPreferencesHeader = "maze3d-preferences 1";
constexpr std::size_t kMaxPreferencesBytes = 64 * 1024;

// write may take only part of the data, so the loop drops what was written and goes on with the
// rest; a call interrupted by a signal is simply repeated.
bool writeWhole(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Trims the right end only: this lets files with \r\n line ends parse, while a line that starts
// with a space gets an empty key and is skipped.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

PlayerPreferences::PlayerPreferences(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

std::filesystem::path PlayerPreferences::defaultFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "maze3d" / "preferences.txt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "maze3d" / "preferences.txt";
    return {};
}

// Starts from the defaults and overwrites them line by line, so a preference that is absent or
// unreadable keeps its default, and a repeated one takes its last readable value. A wrong first
// line gives up on the whole text.
PlayerPreferences::Values PlayerPreferences::parse(std::string_view text, std::string* skipped) {
    Values values;
    auto skip = [&](std::size_t line, std::string_view why) {
        if (!skipped) return;
        if (!skipped->empty()) *skipped += "; ";
        *skipped += "line " + std::to_string(line) + " " + std::string(why);
    };
    std::size_t lineNo = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = trimmed(text.substr(0, nl));
        // Without a final newline, nl is npos: the line above took all that was left, and text
        // becomes empty to end the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (lineNo == 1) {
            if (line != kPreferencesHeader) {
                skip(1, "is not the preferences header: nothing read");
                return {};
            }
            continue;
        }
        if (line.empty()) continue;
        auto space = line.find(' ');
        std::string_view key = line.substr(0, space);
        std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
        if (key == "best") {
            int level = 0, ms = 0;
            // For "best 12 20417" value is "12 20417": the first number must stop at the space and
            // the second must reach the end of the line. So "12 20417ms", "12" and a level or time
            // of 0 are all skipped.
            auto [afterLevel, e1] =
                std::from_chars(value.data(), value.data() + value.size(), level);
            const char* end = value.data() + value.size();
            if (e1 == std::errc() && afterLevel < end && *afterLevel == ' ') {
                auto [afterMs, e2] = std::from_chars(afterLevel + 1, end, ms);
                if (e2 == std::errc() && afterMs == end && level > 0 && ms > 0) {
                    values.bestMs[level] = ms;
                    continue;
                }
            }
            skip(lineNo, "is not a level and a time in milliseconds");
            continue;
        }
        bool* slot = key == "sound" ? &values.sound : key == "music" ? &values.music : nullptr;
        if (!slot) {
            skip(lineNo, "names no preference");
        } else if (value == "on" || value == "off") {
            *slot = value == "on";
        } else {
            skip(lineNo, "is neither on nor off");
        }
    }
    return values;
}

std::string PlayerPreferences::serialize(const Values& values) {
    std::string out(kPreferencesHeader);
    out += "\nsound ";
    out += values.sound ? "on" : "off";
    out += "\nmusic ";
    out += values.music ? "on" : "off";
    out += '\n';
    // The map is ordered, so levels are written in ascending order and equal values give the same
    // text.
    for (const auto& [level, ms] : values.bestMs)
        out += "best " + std::to_string(level) + " " + std::to_string(ms) + "\n";
    return out;
}

std::optional<int> PlayerPreferences::best(int level) const {
    auto it = values_.bestMs.find(level);
    if (it == values_.bestMs.end()) return std::nullopt;
    return it->second;
}

bool PlayerPreferences::offerTime(int level, int milliseconds) {
    if (level <= 0 || milliseconds <= 0) return false;
    std::optional<int> before = best(level);
    // Only a strictly lower time counts: against a best of 20417, an offer of 20417 is refused and
    // 20416 is recorded.
    if (before && *before <= milliseconds) return false;
    values_.bestMs[level] = milliseconds;
    save();
    return true;
}

std::optional<std::string> PlayerPreferences::readFile(std::string& why) const {
    std::error_code ec;
    // symlink_status looks at the path itself, so a symbolic link is reported as not a plain file
    // instead of being followed.
    const auto status = std::filesystem::symlink_status(file_, ec);
    if (!std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_regular_file(status)) {
        why = "it is not a plain file";
    } else if (const auto size = std::filesystem::file_size(file_, ec); ec) {
        why = "its size cannot be read";
    } else if (size > kMaxPreferencesBytes) {
        why = "it is larger than any preferences file";
    } else if (std::ifstream in(file_, std::ios::binary); !in) {
        why = "it cannot be opened";
    } else {
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return std::nullopt;
}

void PlayerPreferences::load() {
    std::string why;
    std::optional<std::string> text = readFile(why);
    // An empty why together with no text means there is no file yet, which is normal and not
    // logged.
    if (!why.empty()) {
        engine::Log::error("preferences " + file_.string() + " left alone: " + why +
                           "; sound and music stay on");
        return;
    }
    if (!text) return;
    std::string skipped;
    values_ = parse(*text, &skipped);
    if (!skipped.empty()) engine::Log::warning("preferences " + file_.string() + ": " + skipped);
}

bool PlayerPreferences::setSound(bool on) {
    // An unchanged value returns true without writing the file.
    if (values_.sound == on) return true;
    values_.sound = on;
    return save();
}

bool PlayerPreferences::setMusic(bool on) {
    if (values_.music == on) return true;
    values_.music = on;
    return save();
}

void PlayerPreferences::apply(engine::Runtime& rt) const {
    rt.audioChannels().setMuted(rt.world(), engine::AudioChannel::Sound, !values_.sound);
    rt.audioChannels().setMuted(rt.world(), engine::AudioChannel::Music, !values_.music);
}

// Merges, writes a temporary file, then renames it over the real one. A failure before the rename
// leaves the old file as it was, and the new values stay in memory.
bool PlayerPreferences::save() {
    if (file_.empty()) return true;
    std::error_code ec;
    const std::filesystem::path folder = file_.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // A fresh file of its own beside the real one: created exclusively, so it never follows a
    // link or meets another writer's.
    // Another game may have saved a record since this one read the file: the better time stays.
    std::string unreadable;
    // Only best times are taken from the file; its sound and music give way to this run's. With
    // level 12 at 20417 here and 19000 on disk, 19000 is kept, as is a level known only to the
    // file.
    if (std::optional<std::string> onDisk = readFile(unreadable))
        for (const auto& [level, ms] : parse(*onDisk).bestMs)
            if (auto it = values_.bestMs.find(level); it == values_.bestMs.end() || it->second > ms)
                values_.bestMs[level] = ms;
    std::string pattern = (file_.string() + ".tmp-XXXXXX");
    // mkstemp fills in the X's in place, so from here pattern is the real name that rename and
    // unlink need. Sharing the folder with the target keeps the rename within one file system.
    int fd = ::mkstemp(pattern.data());
    const std::string data = serialize(values_);
    // mkstemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
    // rename so that the new name does not reach the disk ahead of its contents.
    bool ok = fd >= 0 && ::fchmod(fd, 0644) == 0 && writeWhole(fd, data) && ::fsync(fd) == 0;
    int saved = errno;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(pattern.c_str(), file_.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        engine::Log::error("preferences could not be saved to " + file_.string() + ": " +
                           std::strerror(saved));
        if (fd >= 0) ::unlink(pattern.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace game
