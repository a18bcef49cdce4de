#pragma once
// A page packaged with the app, copied into the data folder before it is shown: x.html goes with
// x.jpg and x.js, which it may name by relative address, and the copy of x.html is what the web
// view loads ("file://" and its path). The name is only ever a relative name inside the two
// folders: one that is absolute, steps out (".."), holds a backslash or a NUL, or says any of
// that once percent-decoded (a file address is decoded when it is loaded), is neither read nor
// written. A query after the name (the event flag and tracking parameters) stays on the loaded
// address and plays no part in the file names. The picture and the script are optional; a page
// without its .html is not loaded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ads {

// Whether `name` may be used as a file name inside a folder.
bool confinedName(std::string_view name);

struct LocalPage {
    std::optional<std::string> address;  // what to load; none when the page cannot be shown
    std::string problem;                 // why not, or what was missing; for the log
};

LocalPage copyLocalPage(std::string_view name, const std::filesystem::path& assetsDir,
                        const std::filesystem::path& dataDir);

}  // namespace ads
