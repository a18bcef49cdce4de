/*
 * Turns the address of a packaged page into a file address in the data folder, copying the page
 * and its companions on the way. The address is split at its query, the name is checked in every
 * percent-decoded form, and only then are files read from the assets folder and written under a
 * lock on the target folder. A refusal or failure comes back as an absent address with the reason
 * in the problem text.
 */
#include "ads/house/local_page_copy.hpp"

#include <cctype>

#include "engine/store/data_file.hpp"

namespace ads {
namespace {

// 4 * 1,048,576 = 4,194,304 bytes, the limit passed for each of the three files.
constexpr std::size_t kMaxPageFile = 4u << 20;

// Makes a single pass and never looks again at what it has produced, so "%252e" gives "%2e" and
// not ".". An incomplete or non-hex escape, such as a final "%2", is copied unchanged.
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool plainRelative(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        // Only a whole segment equal to ".." is refused: "a/../b" fails, while "a..b" passes.
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // cannot loop forever.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

bool confinedName(std::string_view name) {
    // Decoded until nothing changes: "%252e%252e" is ".." too, two loads later.
    std::string current(name);
    for (int round = 0; round < 8; ++round) {
        if (!plainRelative(current)) return false;
        std::string next = percentDecoded(current);
        if (next == current) return true;
        current = std::move(next);
    }
    // A name still changing after eight decodings is refused, since its final form was never
    // checked.
    return false;
}

LocalPage copyLocalPage(std::string_view address, const std::filesystem::path& assetsDir,
                        const std::filesystem::path& dataDir) {
    std::string_view name = address.substr(0, address.find('?'));
    std::string_view query =
        name.size() < address.size() ? address.substr(name.size()) : std::string_view();
    if (!confinedName(name)) return {std::nullopt, "the name leaves its folder"};
    if (dataDir.empty()) return {std::nullopt, "this run has no data folder to copy pages into"};
    std::string missing;
    // The page comes last: its companions are already in place when its address is returned, and
    // the list of missing ones is complete.
    for (const char* extension : {".jpg", ".js", ".html"}) {
        std::string file = replaceAll(std::string(name), ".html", extension);
        std::filesystem::path source = assetsDir / file;
        std::filesystem::path target = dataDir / file;
        engine::DataFileRead read = engine::readDataFile(source, kMaxPageFile);
        if (read.outcome != engine::DataFileRead::Outcome::Read) {
            if (std::string_view(extension) == ".html")
                return {std::nullopt, "the packaged page " + source.string() + " is missing"};
            missing += (missing.empty() ? "" : ", ") + source.string();
            continue;
        }
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        std::string error;
        {
            engine::DataFolderLock lock(target.parent_path());
            if (!lock.held()) {
                error = lock.error();
            } else if (engine::Result<bool> written = engine::replaceDataFile(target, read.text);
                       !written.ok()) {
                error = written.error();
            }
        }
        // A failed write ends the copy even for the optional picture or script; only a failed read
        // of those is tolerated.
        if (!error.empty()) return {std::nullopt, "cannot write " + target.string() + ": " + error};
        // Spaces are escaped in the path alone; the query is appended afterwards, exactly as it
        // was given.
        if (std::string_view(extension) == ".html")
            return {replaceAll("file://" + target.string(), " ", "%20") + std::string(query),
                    missing.empty() ? "" : "without " + missing};
    }
    // The ".html" round always returns, whether its read fails, its write fails or both succeed,
    // so the loop never runs out.
    return {std::nullopt, "unreachable"};
}

}  // namespace ads
