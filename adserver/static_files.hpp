#pragma once
// The static host: request paths map to files inside one folder and never outside it.
// A path is refused (not found) when a segment is "." or "..", begins with a dot (hidden files),
// holds a backslash or a NUL, or when the file it names resolves, through symbolic links, to
// somewhere outside the folder. A path ending in "/" names that folder's index.html.

#include <filesystem>
#include <optional>
#include <string_view>

namespace adserver {

// `root` must be canonical (std::filesystem::canonical). `requestPath` is the decoded path of
// the request, beginning with "/". Returns the canonical path of an existing regular file.
std::optional<std::filesystem::path> resolveStaticFile(const std::filesystem::path& root,
                                                       std::string_view requestPath);

// The Content-Type for a file served from the static folder, by its extension.
std::string_view contentTypeFor(const std::filesystem::path& file);

}  // namespace adserver
