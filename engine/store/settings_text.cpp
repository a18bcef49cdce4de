// Reader and writer of the settings text form described in settings_text.hpp.
//
// The reader goes line by line and never gives up on the whole text: each line is taken or
// skipped with the reason, so the store can keep the good keys and say what it dropped.

#include "engine/store/settings_text.hpp"

#include <charconv>
#include <limits>
#include <optional>

namespace engine {
namespace {

// Turns settings text into a map of 32-bit integers and back again. readSettingsText hands the
// text to a SettingsReader, whose run() splits it into lines: the first non-blank line is offered
// to header(), which picks the version, and later ones reach keyLine() unless the end-line checks
// take them first. Values and skip reasons gather in one SettingsText that run() moves out, so a
// reader serves for a single run. writeSettingsText produces the current format, escaping keys in
// the form decodeSettingsKey undoes.
constexpr std::string_view kSettingsMagic = "maze3d-settings";
constexpr int kSettingsVersion = 2;
constexpr std::string_view kSettingsEnd = "end";
// A damaged or foreign file could give a reason for every one of thousands of lines.
constexpr std::size_t kMaxSkippedNamed = 20;

// '\r' counts as a blank, so trimming a line also removes the CR of a CRLF line end.
bool isSettingsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmedSettingsLine(std::string_view line) {
    while (!line.empty() && isSettingsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isSettingsBlank(line.back())) line.remove_suffix(1);
    return line;
}

// The parameter is unsigned so that bytes from 0x80 up, such as those of UTF-8 text, compare above
// ' ' and stay as they are; as negative chars they would all be escaped. '%' is escaped because it
// starts an escape.
bool settingsKeyByteEscaped(unsigned char c) {
    return c <= ' ' || c == '%' || c == 0x7f;
}

std::string encodeSettingsKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (settingsKeyByteEscaped(c)) {
            // The key "a b%" becomes "a%20b%25": a space is 0x20, so its high half picks '2' and
            // its low half '0'. A newline turns into "%0A", which keeps each key on one line.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Empty when the text holds a control character or a broken escape.
std::optional<std::string> decodeSettingsKey(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only raw control bytes are refused; the decoded value is not checked, so "%09" gives a
        // tab.
        if (c < 0x20 || c == 0x7f) return std::nullopt;
        if (c != '%') {
            out += char(c);
            continue;
        }
        // Both hex digits must lie inside the text. In "%4" i is 0 and the size is 2, so it is
        // refused before from_chars could read past the end.
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        const char* first = text.data() + i + 1;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops without an error at the first character that is no hex digit: "%4g"
        // parses as 4 with one digit used, and only the end pointer shows it.
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        out += char(value);
        i += 2;
    }
    return out;
}

// A decimal 32-bit integer, with an optional sign ('+' too: a hand may write one).
std::optional<std::int32_t> settingsNumber(std::string_view text) {
    // from_chars accepts '-' but not '+', so a plus is dropped first. "+-5" keeps its plus and is
    // refused instead of being read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer refuses trailing text such as "12abc", and ec refuses a number that does not
    // fit, such as 2147483648.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A word of the file as a log line shows it: quoted, short, without control characters.
std::string shownSettingsWord(std::string_view word) {
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (char c : word.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (word.size() > kShown) out += "...";
    return out + "'";
}

class SettingsReader {
  public:
    explicit SettingsReader(std::string_view text) : text_(text) {}

    SettingsText run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        if (trimmedSettingsLine(text_).empty()) {
            skip("the file is empty");
            return finish();
        }
        std::size_t lineNo = 0;
        std::string_view rest = text_;
        while (!rest.empty()) {
            const std::size_t nl = rest.find('\n');
            const bool terminated = nl != std::string_view::npos;
            std::string_view line = trimmedSettingsLine(rest.substr(0, nl));
            rest = terminated ? rest.substr(nl + 1) : std::string_view();
            ++lineNo;
            if (line.empty()) continue;
            lastLine_ = lineNo;
            if (!headerTried_) {
                headerTried_ = true;
                // On false the same line goes on to keyLine() as version 1, so a text starting
                // with "coins 5" keeps that value and only gains an entry about the header.
                if (header(line)) {
                    if (out_.laterVersion) return std::move(out_);
                    continue;
                }
            }
            if (sawEnd_) {
                skip("line " + std::to_string(lineNo) + " follows the end line");
                continue;
            }
            // Tested before the cut-off check, so an "end" without a final newline still closes
            // the text. In version 1 the word is an ordinary key line that lacks its value.
            if (version_ >= 2 && line == kSettingsEnd) {
                sawEnd_ = true;
                continue;
            }
            // Only a file that promises an end line can be told to be cut inside its last line.
            if (!terminated && version_ >= 2) {
                skip("line " + std::to_string(lineNo) + " is cut off");
                continue;
            }
            keyLine(lineNo, line);
        }
        if (version_ >= 2 && !sawEnd_)
            skip("the file stops after line " + std::to_string(lastLine_) +
                 " without its end line; keys after it are lost");
        return finish();
    }

  private:
    // The first line that is not blank: "maze3d-settings <version>". Without it the text is read
    // as version 1 and that line as a key line (false).
    bool header(std::string_view line) {
        std::string_view rest = line;
        if (!rest.starts_with(kSettingsMagic) || rest.size() == kSettingsMagic.size() ||
            !isSettingsBlank(rest[kSettingsMagic.size()])) {
            skip("line " + std::to_string(lastLine_) + " is not the settings header");
            return false;
        }
        const std::string_view number = trimmedSettingsLine(rest.substr(kSettingsMagic.size()));
        const bool digits =
            !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
        if (!digits) {
            skip("the header names no version of the settings format");
            return true;
        }
        int version = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), version);
        // The text is all digits here, so an error means the number overflows an int; it counts as
        // a later version, just as 3 does.
        if (ec != std::errc() || version > kSettingsVersion) {
            out_.laterVersion = true;
        } else if (version == 0) {
            skip("the header names no version of the settings format");
        } else {
            version_ = version;
        }
        return true;
    }

    void keyLine(std::size_t lineNo, std::string_view line) {
        const std::string where = "line " + std::to_string(lineNo);
        const auto blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) {
            skip(where + " has a key and no value");
            return;
        }
        const std::string_view keyText = line.substr(0, blank);
        const std::string_view valueText = trimmedSettingsLine(line.substr(blank));
        std::optional<std::string> key = decodeSettingsKey(keyText);
        if (!key) {
            skip(where + ": the key " + shownSettingsWord(keyText) + " is not readable");
            return;
        }
        std::optional<std::int32_t> value = settingsNumber(valueText);
        if (!value) {
            skip(where + ": " + shownSettingsWord(valueText) + " is not a 32-bit integer");
            return;
        }
        // emplace leaves an existing entry alone, so the first value wins. The message uses
        // keyText because *key may already have been moved from.
        if (!out_.values.emplace(std::move(*key), *value).second)
            skip(where + " repeats the key " + shownSettingsWord(keyText) +
                 "; the first value is kept");
    }

    void skip(std::string why) {
        ++skippedCount_;
        if (out_.skipped.size() < kMaxSkippedNamed) out_.skipped.push_back(std::move(why));
    }

    SettingsText finish() {
        out_.version = version_;
        // With 25 skips the list holds 20 reasons and gets a last entry "and 5 more lines". The
        // count must be taken before that entry is added.
        if (skippedCount_ > out_.skipped.size())
            out_.skipped.push_back("and " + std::to_string(skippedCount_ - out_.skipped.size()) +
                                   " more lines");
        return std::move(out_);
    }

    std::string_view text_;
    SettingsText out_;
    int version_ = 1;
    bool headerTried_ = false;
    bool sawEnd_ = false;
    std::size_t lastLine_ = 1;
    std::size_t skippedCount_ = 0;
};

}  // namespace

SettingsText readSettingsText(std::string_view text) {
    return SettingsReader(text).run();
}

std::string writeSettingsText(const SettingsValues& values) {
    std::string out(kSettingsMagic);
    out += ' ';
    out += std::to_string(kSettingsVersion);
    out += '\n';
    // The map iterates in key order, so equal values always give the same text.
    for (const auto& [key, value] : values) {
        out += encodeSettingsKey(key);
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    }
    out += kSettingsEnd;
    out += '\n';
    return out;
}

// The limit follows the version that was read: 1048576 bytes for version 1, and 22 more, 1048598,
// from version 2 on.
bool settingsTextTooLarge(std::string_view text, const SettingsText& read) {
    return text.size() > (read.version >= 2 ? kMaxSettingsFileBytes : kMaxSettingsLineBytes);
}

bool settingsKeyStorable(std::string_view key) {
    return !key.empty() && key.size() <= kMaxSettingsKeyBytes;
}

}  // namespace engine
