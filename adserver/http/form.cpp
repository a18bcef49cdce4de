/*
 * Turns a posted body into an ordered list of name and value pairs and a list of files, picking
 * one of two formats by the Content-Type. The short parse only takes header and body out of the
 * request; the other builds a local Form and hands it over once the whole body has been read, so a
 * failure discards what was read before it. The multipart half moves a single offset from
 * delimiter to delimiter and reads each part's head with the small text helpers above it. Lookups
 * then scan the finished list.
 */
#include "adserver/http/form.hpp"

#include <strings.h>

#include <optional>

#include "adserver/base/query_values.hpp"

namespace adserver {
namespace {

using Parsed = engine::Result<Form>;

// The size is checked first because a view has no terminating null and strncasecmp would read on
// past a shorter text. What follows the prefix is ignored.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view withoutBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parameter `name` of a header value such as `form-data; name="a"; filename="b"` or
// `multipart/form-data; boundary=xyz`: quoted (browsers escape a quote inside as %22) or bare.
// Nothing when it is absent.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
    // Starting at the first ';' skips the leading token, such as `form-data`; a value without a
    // ';' has no parameters.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        ++at;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        const std::size_t eq = value.find('=', at);
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = withoutBlanks(value.substr(at, eq - at));
        std::string found;
        std::size_t end;
        // A quoted value runs to the next quote, so in `name="a;b"` the ';' is kept, and the
        // search for the next parameter starts only after the closing quote. The text is neither
        // trimmed nor unescaped: %22 stays %22.
        if (eq + 1 < value.size() && value[eq + 1] == '"') {
            const std::size_t close = value.find('"', eq + 2);
            if (close == std::string_view::npos) return std::nullopt;
            found = std::string(value.substr(eq + 2, close - eq - 2));
            end = value.find(';', close);
        } else {
            end = value.find(';', eq);
            // With no further ';', end is npos and the count is far too large, which substr cuts
            // to what is left.
            found = std::string(withoutBlanks(value.substr(eq + 1, end - (eq + 1))));
        }
        // Comparing sizes too keeps `filename` from answering for `name`.
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return found;
        at = end;
    }
    return std::nullopt;
}

}  // namespace

Parsed Form::parse(const Request& request) {
    return parse(request.header("Content-Type"), request.body);
}

Parsed Form::parse(std::string_view contentType, std::string_view body) {
    Form form;
    // A missing Content-Type counts as urlencoded, and the prefix match lets `; charset=UTF-8`
    // follow.
    if (contentType.empty() || startsWithNoCase(contentType, "application/x-www-form-urlencoded")) {
        // In the order they came: a form's order matters (a waterfall's networks).
        std::string_view rest = body;
        // "a=1&&b" yields a with "1" and b with "": the empty pair in the middle is skipped and
        // does not count towards the limit.
        while (!rest.empty()) {
            const std::size_t amp = rest.find('&');
            std::string_view pair = rest.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            if (pair.empty()) continue;
            if (form.fields_.size() >= kMostParts) return Parsed::failure("too many form fields");
            const std::size_t eq = pair.find('=');
            // Splitting comes before decoding, so an escaped %3D or %26 cannot act as a separator.
            // Only the first '=' splits: "a=b=c" is a with "b=c".
            form.fields_.emplace_back(
                percentDecode(pair.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
        }
        return Parsed::success(std::move(form));
    }
    if (!startsWithNoCase(contentType, "multipart/form-data"))
        return Parsed::failure(
            "a form is sent as application/x-www-form-urlencoded or "
            "multipart/form-data");
    const std::optional<std::string> boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200)
        return Parsed::failure("the multipart form names no boundary");
    const std::string delimiter = "--" + *boundary;
    // The body begins with the first delimiter (a preamble before it is allowed and dropped);
    // each part runs to the next "\r\n" + delimiter, and the last delimiter ends with "--".
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return Parsed::failure("the multipart form has no parts");
    // At the top of each round `at` stands on the first character of a delimiter.
    for (;;) {
        at += delimiter.size();
        // Whatever follows the closing "--" is ignored. A body with nothing but the last delimiter
        // is a valid, empty form.
        if (body.substr(at, 2) == "--") return Parsed::success(std::move(form));
        if (body.substr(at, 2) != "\r\n")
            return Parsed::failure("a multipart delimiter is malformed");
        at += 2;
        const std::size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string_view::npos || headEnd - at > kMostPartHead)
            return Parsed::failure("a part's head is missing or too long");
        const std::string_view head = body.substr(at, headEnd - at);
        const std::size_t contentStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is cut from the
        // content, while a file's own final newline stays.
        const std::size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string_view::npos)
            return Parsed::failure("the multipart form ends before its last delimiter");
        // Fields and files share one limit. The check comes after the one for the closing "--", so
        // exactly kMostParts stored parts still succeed.
        if (form.fields_.size() + form.files_.size() >= kMostParts)
            return Parsed::failure("too many form fields");

        std::optional<std::string> name, fileName;
        std::string type;
        bool disposition = false;
        std::string_view lines = head;
        while (!lines.empty()) {
            const std::size_t end = lines.find("\r\n");
            const std::string_view line = lines.substr(0, end);
            lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string_view field = withoutBlanks(line.substr(0, colon));
            const std::string_view value = withoutBlanks(line.substr(colon + 1));
            // 19 is the length of the name, which turns the prefix test into a whole match; 12
            // does the same for Content-Type below.
            if (field.size() == 19 && startsWithNoCase(field, "Content-Disposition")) {
                if (!startsWithNoCase(value, "form-data"))
                    return Parsed::failure("a part is not form data");
                disposition = true;
                name = parameter(value, "name");
                fileName = parameter(value, "filename");
            } else if (field.size() == 12 && startsWithNoCase(field, "Content-Type")) {
                type = std::string(value);
            }
        }
        if (!disposition || !name) return Parsed::failure("a part names no field");
        const std::string_view content = body.substr(contentStart, next - contentStart);
        // A filename that is present but empty still marks a file part; only its absence makes the
        // part a plain field.
        if (fileName) {
            // A file input left empty sends a part with an empty name and no bytes.
            if (!fileName->empty() || !content.empty())
                form.files_.push_back({*name, *fileName, type, std::string(content)});
        } else {
            form.fields_.emplace_back(*name, std::string(content));
        }
        // Steps over the "\r\n" so that `at` is on the delimiter again.
        at = next + 2;
    }
}

// Names match exactly, case included. An absent field and an empty one both give "", so has() is
// needed to tell them apart; neither looks at files.
std::string Form::value(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (n == name) return v;
    return "";
}

bool Form::has(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (n == name) return true;
    return false;
}

}  // namespace adserver
