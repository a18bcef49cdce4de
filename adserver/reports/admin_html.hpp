#pragma once
// What every dashboard page shares: text made safe for HTML, the page's frame (its head, the
// stylesheet, the header with the sections and who is signed in), and its headers: no script may
// run (the Content-Security-Policy allows none), only frames of our own (the console's page
// previews), the page cannot be framed itself and is never cached.

#include <string>
#include <string_view>

#include "adserver/http/request.hpp"

namespace adserver {

struct Visitor;

// Every value a page shows goes through this: names from the database, ids from clients.
std::string htmlEscaped(std::string_view text);

// A whole page. With a visitor, the header links the sections (`section` is the current one:
// "figures", "apps", "campaigns" or "history") and carries the logout form with its token.
std::string adminPage(std::string_view title, const Visitor* visitor, std::string_view section,
                      std::string_view body);

// `html` as the answer, with the pages' headers.
void answerAdminPage(Response& res, int status, const std::string& html);

}  // namespace adserver
