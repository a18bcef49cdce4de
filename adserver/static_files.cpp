/*
 * Turns a request path into a file on disk and picks the content type to send with it. The path is
 * first checked and rebuilt segment by segment as plain text, and only then looked up on disk,
 * where links are resolved and the result is compared with the root.
 */
#include "adserver/static_files.hpp"

#include <algorithm>
#include <string>
#include <system_error>

namespace adserver {

namespace fs = std::filesystem;

std::optional<fs::path> resolveStaticFile(const fs::path& root, std::string_view requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    if (requestPath.find('\0') != std::string_view::npos ||
        requestPath.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path relative;
    std::size_t start = 1;
    // Empty segments are dropped: "/a//b.css" gives "a", "" and "b.css", and so a/b.css.
    while (start <= requestPath.size()) {
        std::size_t end = requestPath.find('/', start);
        if (end == std::string_view::npos) end = requestPath.size();
        std::string_view segment = requestPath.substr(start, end - start);
        if (!segment.empty()) {
            if (segment.front() == '.') return std::nullopt;  // ".", ".." and hidden files
            relative /= fs::path(std::string(segment));
        }
        start = end + 1;
    }
    // "/" becomes index.html and "/docs/" becomes docs/index.html, while "/docs" stays a folder
    // and fails the regular file test below.
    if (requestPath.back() == '/') relative /= "index.html";
    if (relative.empty()) return std::nullopt;

    std::error_code ec;
    // With ec, a missing file is reported as an error code instead of an exception.
    fs::path file = fs::canonical(root / relative, ec);
    if (ec || !fs::is_regular_file(file, ec) || ec) return std::nullopt;
    // A symbolic link inside the folder may point anywhere: check where the file really is.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes by path component: for root /srv/www, the file /srv/www2/a differs at
    // "www2", which a plain string prefix would let through.
    if (rootEnd != root.end()) return std::nullopt;
    return file;
}

std::string_view contentTypeFor(const fs::path& file) {
    // The match is case-sensitive, so "A.PNG" gets the fallback type.
    const std::string ext = file.extension().string();
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".webp") return "image/webp";
    if (ext == ".ico") return "image/x-icon";
    // The game's web build.
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".webmanifest") return "application/manifest+json";
    return "application/octet-stream";
}

}  // namespace adserver
