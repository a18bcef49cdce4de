/*
 * Builds pieces of HTML as strings, which the callers join into pages. Names, values, labels and
 * messages are escaped here, so callers pass them raw; escaping them first would show the entities
 * to the reader. The `attributes` arguments are the exception and go in untouched. A labelled
 * control and its label both get their id from controlId, which is what ties them together.
 * Nothing is kept between calls.
 */
#include "adserver/console/console_html.hpp"

#include <nlohmann/json.hpp>

#include "engine/net/url_encode.hpp"

namespace adserver::html {

namespace {

// An id for a control's label, from its name ("p0.net1" -> "f-p0-net1").
std::string controlId(std::string_view name) {
    // Dots and colons have a meaning in CSS selectors, so they become dashes. Names that differ
    // only in these characters would share an id on one page.
    std::string id = "f-";
    for (char c : name) id += (c == '.' || c == ':') ? '-' : c;
    return htmlEscaped(id);
}

std::string labelFor(std::string_view name, std::string_view label) {
    // Without a label text there is no label element at all, rather than an empty one.
    if (label.empty()) return "";
    return "<label for=\"" + controlId(name) + "\">" + htmlEscaped(label) + "</label>";
}

}  // namespace

// Has neither id nor label, since nobody sees or clicks it.
std::string hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + htmlEscaped(name) + "\" value=\"" +
           htmlEscaped(value) + "\">";
}

std::string text(std::string_view name, std::string_view value, std::string_view label,
                 std::string_view attributes) {
    // A space goes before the attributes only if there are some, so callers pass them without a
    // leading one.
    return "<span class=\"field\">" + labelFor(name, label) + "<input type=\"text\" id=\"" +
           controlId(name) + "\" name=\"" + htmlEscaped(name) + "\" value=\"" + htmlEscaped(value) +
           "\"" + (attributes.empty() ? "" : " ") + std::string(attributes) + "></span>";
}

// The value is an integer, so its digits need no escaping.
std::string number(std::string_view name, std::int64_t value, std::string_view label,
                   std::string_view attributes) {
    return "<span class=\"field\">" + labelFor(name, label) + "<input type=\"number\" id=\"" +
           controlId(name) + "\" name=\"" + htmlEscaped(name) + "\" value=\"" +
           std::to_string(value) + "\"" + (attributes.empty() ? "" : " ") +
           std::string(attributes) + "></span>";
}

// A browser sends "1" for a ticked box and nothing for an unticked one, so a missing name in the
// form means unticked.
std::string checkbox(std::string_view name, bool checked, std::string_view label) {
    return "<span class=\"field check\"><input type=\"checkbox\" id=\"" + controlId(name) +
           "\" name=\"" + htmlEscaped(name) + "\" value=\"1\"" + (checked ? " checked" : "") + ">" +
           labelFor(name, label) + "</span>";
}

std::string select(std::string_view name,
                   const std::vector<std::pair<std::string, std::string>>& options,
                   std::string_view selected, std::string_view label) {
    std::string out = "<span class=\"field\">" + labelFor(name, label) + "<select id=\"" +
                      controlId(name) + "\" name=\"" + htmlEscaped(name) + "\">";
    // The value is compared raw, before escaping. If no option matches, none is marked and the
    // browser falls back to the first.
    for (const auto& [value, text] : options)
        out += "<option value=\"" + htmlEscaped(value) + "\"" +
               (value == selected ? " selected" : "") + ">" + htmlEscaped(text) + "</option>";
    return out + "</select></span>";
}

// The pair of name and value is sent only for the button that was pressed, so one form can hold
// several.
std::string button(std::string_view name, std::string_view value, std::string_view label,
                   std::string_view attributes) {
    return "<button type=\"submit\" name=\"" + htmlEscaped(name) + "\" value=\"" +
           htmlEscaped(value) + "\"" + (attributes.empty() ? "" : " ") + std::string(attributes) +
           ">" + htmlEscaped(label) + "</button>";
}

std::string notice(std::string_view kind, std::string_view title,
                   const std::vector<std::string>& lines) {
    // These two kinds tell that nothing was done, so screen readers are made to announce them at
    // once.
    const bool alert = kind == "refused" || kind == "conflict";
    std::string out = "<div class=\"notice " + htmlEscaped(kind) + "\"" +
                      (alert ? " role=\"alert\"" : "") + "><p>" + htmlEscaped(title) + "</p>";
    if (!lines.empty()) {
        out += "<ul>";
        for (const std::string& line : lines) out += "<li>" + htmlEscaped(line) + "</li>";
        out += "</ul>";
    }
    return out + "</div>";
}

std::string pathPart(std::string_view id) {
    return engine::urlEncode(id);
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        // The separator depends on the text so far, not on the position: "a", "b" gives "a, b",
        // while an empty first item adds none.
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// Takes stored text that may not be JSON: it is then shown unchanged instead of throwing. When it
// parses, it is indented by two spaces, and the ordered type keeps the fields in their stored
// order.
std::string prettyJson(std::string_view json) {
    auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
    const std::string text =
        parsed.is_discarded()
            ? std::string(json)
            : parsed.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return "<pre>" + htmlEscaped(text) + "</pre>";
}

}  // namespace adserver::html
