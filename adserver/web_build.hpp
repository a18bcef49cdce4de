#pragma once
// The game's web build, served by the ad server that is its ad server: the files of the build's
// folder (maze-adserver --web DIR, the web/ folder of a `cmake --preset web` build) under
// kWebBuildPath, with the same rules as the static folder (static_files.hpp), and beside them
// kAdServerMarker, whose answer tells the page that the site that served it is the game's ad
// server (the page then takes its ads from there; served by any other site, it plays without).
//
// The game's own requests (configuration, campaigns, page events, activations) carry
// kCorsHeader, so a web build served by another site, or a page that names this server in its
// address, may read them: they are the same for every client, and carry no cookie or
// credential. Nothing else does (the dashboard stays the dashboard's site's alone).

#include <optional>
#include <string>
#include <string_view>

namespace adserver {

inline constexpr std::string_view kWebBuildPath = "/play/";
inline constexpr std::string_view kAdServerMarker = "ad-server.json";
inline constexpr std::string_view kAdServerMarkerBody = "{\"adServer\":true}\n";
inline constexpr std::pair<std::string_view, std::string_view> kCorsHeader = {
    "Access-Control-Allow-Origin", "*"};

// The path of a request under kWebBuildPath as a path of the build's folder ("/play/x.js" is
// "/x.js", "/play/" is "/"), or none for a path outside it. "/play" (no slash) is not in it: it is
// sent on to "/play/" (webBuildRedirect).
std::optional<std::string> webBuildFilePath(std::string_view requestPath);
bool webBuildRedirect(std::string_view requestPath);
// A path of the game's own requests, which kCorsHeader is sent with.
bool gameRequestPath(std::string_view requestPath);

}  // namespace adserver
