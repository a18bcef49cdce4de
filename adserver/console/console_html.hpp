#pragma once
// The pieces the console's pages are written with: form controls, notices and small tables,
// every value escaped (admin_html.hpp), so a page shows whatever the database or a client holds
// as text and never as markup.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adserver/reports/admin_html.hpp"

namespace adserver::html {

std::string hidden(std::string_view name, std::string_view value);
// A labelled text input; `attributes` are written as they are (ours, never a client's).
std::string text(std::string_view name, std::string_view value, std::string_view label,
                 std::string_view attributes = "");
std::string number(std::string_view name, std::int64_t value, std::string_view label,
                   std::string_view attributes = "");
std::string checkbox(std::string_view name, bool checked, std::string_view label);
// A select of (value, label) options, `selected` chosen (or the first).
std::string select(std::string_view name,
                   const std::vector<std::pair<std::string, std::string>>& options,
                   std::string_view selected, std::string_view label = "");
std::string button(std::string_view name, std::string_view value, std::string_view label,
                   std::string_view attributes = "");

// A notice of kind "saved", "refused", "conflict" or "note": a paragraph, or a list for several
// lines.
std::string notice(std::string_view kind, std::string_view title,
                   const std::vector<std::string>& lines = {});

// A link target: an id as it goes into a path.
std::string pathPart(std::string_view id);

// "a, b, c".
std::string joined(const std::vector<std::string>& items, std::string_view separator = ", ");

// A JSON text laid out for reading, in a <pre>.
std::string prettyJson(std::string_view json);

}  // namespace adserver::html
