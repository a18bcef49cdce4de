/*
 * Sorts request paths by exact, case-sensitive comparison.
 */
#include "adserver/web_build.hpp"

namespace adserver {

std::optional<std::string> webBuildFilePath(std::string_view requestPath) {
    if (requestPath.substr(0, kWebBuildPath.size()) != kWebBuildPath) return std::nullopt;
    // The prefix has 6 characters and the cut is at 5, so its last slash becomes the leading slash
    // of the result.
    return std::string(requestPath.substr(kWebBuildPath.size() - 1));
}

bool webBuildRedirect(std::string_view requestPath) {
    return requestPath == kWebBuildPath.substr(0, kWebBuildPath.size() - 1);
}

bool gameRequestPath(std::string_view requestPath) {
    for (std::string_view path :
         {"/get_app_cliente", "/get_campanas_cliente", "/publi/eventos", "/analitica/activacion"})
        if (requestPath == path) return true;
    return false;
}

}  // namespace adserver
