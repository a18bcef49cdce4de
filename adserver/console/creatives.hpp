#pragma once
// A campaign's pages on the static host: the page, its picture and its script, in the campaign's
// own folder publi/campanyas/FOLDER/ of the static folder, served from there like every other
// file. What a maker uploads is checked before a byte is written:
//   - its name is a plain file name (letters, digits, ".", "_", "-"; not starting with a dot; no
//     folder, no "..", nothing absolute) with one of the extensions below;
//   - its bytes are what the extension says: a page, script or style sheet is UTF-8 text without
//     a NUL (a page starts as markup), a picture starts as a PNG, JPEG or WebP file does;
//   - it is at most kMostBytes long.
// Files are written under a temporary name in the folder and renamed over the old one, so a
// reader never sees half a file; nothing on the way is followed if it is a symbolic link (the
// folders are opened without following, and a link where the file would go is refused), so a
// write never leaves the campaign's folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adserver/storage/status.hpp"
#include "engine/core/result.hpp"

namespace adserver {

class CreativeFolder {
  public:
    static constexpr std::size_t kMostBytes = 1 << 20;

    // The extensions taken, as a list for messages: ".html, .js, ...".
    static std::string acceptedTypes();
    // Why `name` is refused as a file name; none when it is a good one.
    static std::optional<std::string> nameRefusal(std::string_view name);
    // Why `bytes` are refused as the contents of `name` (its type, its size); none when taken.
    static std::optional<std::string> contentRefusal(std::string_view name, std::string_view bytes);

    // The folder `folder` of the campaigns' folder under `staticRoot` (canonical), which need
    // not exist yet. `folder` must itself be a good name (nameRefusal without an extension rule).
    CreativeFolder(std::filesystem::path staticRoot, std::string folder);

    // The address path of file `name` on the static host: "/publi/campanyas/FOLDER/NAME".
    std::string addressOf(std::string_view name) const;

    struct Entry {
        std::string name;
        std::uintmax_t size = 0;
    };
    // The regular files in the folder, by name; none when it does not exist.
    engine::Result<std::vector<Entry>> list() const;
    // The bytes of file `name`; none when there is no such file. A link or anything else that is
    // not a regular file is an error.
    engine::Result<std::optional<std::string>> read(std::string_view name) const;
    // Writes `bytes` as file `name`, making the folder when it is missing.
    Status write(std::string_view name, std::string_view bytes) const;
    // Removes file `name` (nothing when there is none).
    Status remove(std::string_view name) const;

  private:
    std::filesystem::path root_;
    std::string folder_;
};

// A file's state as the history keeps it: its name, size, SHA-256 and bytes (base64), as JSON;
// and the bytes back from such a state (none: the state says there was no file).
std::string creativeState(std::string_view name, std::string_view bytes);
engine::Result<std::string> creativeStateBytes(std::string_view state);

}  // namespace adserver
