#pragma once
// The settings file's text form:
//
//   maze3d-settings 2
//   <key> <value>
//   ...
//   end
//
// Keys are percent-encoded where they hold blanks, '%' or control characters; values are decimal
// 32-bit integers. The "end" line tells a whole file from one cut at a line end (a key line always
// has two words, so it cannot be taken for it). Version 1, written by earlier builds, has no end
// line.
//
// Reading forgives what a hand or an editor leaves behind: CRLF line ends, blanks around the
// words, blank lines, a missing final newline, a byte-order mark, a '+' sign. A line that still
// is not a key and a value is skipped and named, and every good key is kept, so one damaged line
// never costs the player the rest of their progress.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using SettingsValues = std::map<std::string, std::int32_t, std::less<>>;

// The reader leaves a larger file alone; the writer never writes one. The key lines may fill
// kMaxSettingsLineBytes, and a file of the current format adds its header and end line to that,
// so a file of the first format the reader took can always be written again in the current one.
inline constexpr std::size_t kMaxSettingsLineBytes = 1u << 20;
inline constexpr std::size_t kSettingsFramingBytes = 22;  // "maze3d-settings 2\n", "end\n"
inline constexpr std::size_t kMaxSettingsFileBytes = kMaxSettingsLineBytes + kSettingsFramingBytes;
// A longer key is refused by the store (a few of them would fill the file).
inline constexpr std::size_t kMaxSettingsKeyBytes = 1024;

struct SettingsText {
    SettingsValues values;  // every good key
    // What was not taken, one entry per line ("line 3: ..."), plus one for a missing header and
    // one for a file cut short. Empty when the text is whole.
    std::vector<std::string> skipped;
    // The header names a later version of the format than this build reads: nothing was read,
    // and the file belongs to a newer game.
    bool laterVersion = false;
    // The format the text was read as: 1 for a text without a header.
    int version = 1;
};

// Whether a settings text is more than the reader takes: a file of the first format has no
// header and end line to add to kMaxSettingsLineBytes.
bool settingsTextTooLarge(std::string_view text, const SettingsText& read);

SettingsText readSettingsText(std::string_view text);
// The text of `values`; readSettingsText gives them back with nothing skipped for every key the
// store accepts (settingsKeyStorable).
std::string writeSettingsText(const SettingsValues& values);

// Whether the text form can hold `key`: not empty and at most kMaxSettingsKeyBytes long.
bool settingsKeyStorable(std::string_view key);

}  // namespace engine
