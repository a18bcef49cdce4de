#include "engine/store/settings_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {
namespace {

constexpr std::string_view kHeader = "maze3d-settings 1";
constexpr std::size_t kMaxFileBytes = 1 << 20;

bool needsEscape(unsigned char c) {
    return c <= ' ' || c == '%' || c == 0x7f;
}

std::string encodeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::optional<std::string> decodeKey(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned v = 0;
        auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
        if (ec != std::errc() || p != text.data() + i + 3) return std::nullopt;
        out += char(v);
        i += 2;
    }
    return out;
}

bool writeAll(int fd, std::string_view data) {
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

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

SettingsStore::~SettingsStore() = default;

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

std::optional<std::map<std::string, std::int32_t, std::less<>>> SettingsStore::parse(
    std::string_view text, std::string* error) {
    auto fail =
        [&](std::string why) -> std::optional<std::map<std::string, std::int32_t, std::less<>>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::map<std::string, std::int32_t, std::less<>> values;
    std::size_t lineNo = 0;
    bool sawHeader = false;
    while (!text.empty()) {
        auto nl = text.find('\n');
        if (nl == std::string_view::npos) return fail("the last line is cut off");
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        ++lineNo;
        if (!sawHeader) {
            if (line != kHeader) return fail("line 1 is not the settings header");
            sawHeader = true;
            continue;
        }
        auto space = line.find(' ');
        if (space == std::string_view::npos || space == 0)
            return fail("line " + std::to_string(lineNo) + " has no key and value");
        auto key = decodeKey(line.substr(0, space));
        std::string_view number = line.substr(space + 1);
        std::int32_t value = 0;
        auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (!key || ec != std::errc() || p != number.data() + number.size())
            return fail("line " + std::to_string(lineNo) + " is not a key and a 32-bit integer");
        if (!values.emplace(std::move(*key), value).second)
            return fail("line " + std::to_string(lineNo) + " repeats a key");
    }
    if (!sawHeader) return fail("the file is empty");
    return values;
}

std::string SettingsStore::serialize(
    const std::map<std::string, std::int32_t, std::less<>>& values) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
        out += encodeKey(key);
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    }
    return out;
}

void SettingsStore::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    std::string error;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (text.size() > kMaxFileBytes) error = "the file is larger than any settings file";
    } else {
        error = "the file cannot be opened";
    }
    std::optional<std::map<std::string, std::int32_t, std::less<>>> parsed;
    if (error.empty()) parsed = parse(text, &error);
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    // Keep the damaged file for inspection; progress in it may still be recoverable by hand.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    std::filesystem::rename(file_, aside, ec);
    Log::error("settings file " + file_.string() + " is damaged (" + error + "); set aside as " +
               aside.filename().string() + (ec ? " failed: " + ec.message() : "") +
               "; starting with defaults");
}

bool SettingsStore::flush() {
    if (!dirty_ || file_.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    std::string data = serialize(values_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (ok) {
        std::filesystem::rename(tmp, file_, ec);
        ok = !ec;
        if (ok) {
            // The rename itself must reach the disk too.
            int dir = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
    if (!ok) {
        Log::error("settings could not be saved to " + file_.string() + ": " +
                   (ec ? ec.message() : std::string(std::strerror(savedErrno))));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
