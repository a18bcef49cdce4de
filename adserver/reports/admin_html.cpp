#include "adserver/reports/admin_html.hpp"

#include "adserver/reports/admin_pages.hpp"

namespace adserver {

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string adminPage(std::string_view title, const Visitor* visitor, std::string_view section,
                      std::string_view body) {
    std::string html =
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        htmlEscaped(title) +
        "</title><link rel=\"icon\" href=\"data:,\">"
        "<link rel=\"stylesheet\" href=\"/admin/dashboard.css\"></head><body>";
    if (visitor) {
        html += "<header><h1>Ad server</h1><nav>";
        const std::pair<std::string_view, std::string_view> sections[] = {
            {"figures", "/admin"},
            {"apps", "/admin/apps"},
            {"campaigns", "/admin/campaigns"},
            {"history", "/admin/history"},
        };
        for (auto [name, href] : sections) {
            std::string label(name);
            label[0] = char(label[0] - 'a' + 'A');
            html += "<a href=\"" + std::string(href) + "\"" +
                    (name == section ? " aria-current=\"page\"" : "") + ">" + label + "</a>";
        }
        html += "</nav><p class=\"who\">" + htmlEscaped(visitor->name) + " (" +
                std::string(roleName(visitor->role)) +
                ")</p><form class=\"logout\" method=\"post\" action=\"/admin/logout\">"
                "<input type=\"hidden\" name=\"csrf\" value=\"" +
                htmlEscaped(visitor->csrf) +
                "\"><button type=\"submit\">Log out</button></form></header>";
    }
    html += std::string(body) + "</body></html>\n";
    return html;
}

void answerAdminPage(Response& res, int status, const std::string& html) {
    res.status = status;
    res.setHeader("Content-Security-Policy",
                  "default-src 'none'; style-src 'self'; img-src 'self' data:; frame-src 'self'; "
                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    res.setHeader("X-Frame-Options", "DENY");
    // A window a campaign's page opens on /admin is not reachable from it.
    res.setHeader("Cross-Origin-Opener-Policy", "same-origin");
    // Not no-referrer: under it a browser sends "Origin: null" with the page's own forms.
    res.setHeader("Referrer-Policy", "same-origin");
    res.setHeader("Cache-Control", "no-store");
    res.setContent(html, "text/html; charset=utf-8");
}

}  // namespace adserver
