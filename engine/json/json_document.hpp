#pragma once
// A parsed JSON document (RFC 8259, strictly: no comments, no trailing commas, no NaN, no single
// quotes, valid UTF-8 and escapes; a top-level scalar is a document too). Parsing never throws: a
// rejected text gives a document whose error() says why and whose root() is missing.
//
// Object members keep document order. A key written twice keeps the place of its first
// occurrence and takes the value of its last, as browsers' JSON.parse does.
//
// A raw NUL byte anywhere rejects the text, whatever comes before it.
// A leading UTF-8 byte order mark is skipped (RFC 8259 allows a parser to ignore it); anywhere
// else it is an error. Numbers beyond a double's range are rejected. The text size and the
// nesting depth are bounded so a hostile body can neither eat the memory nor the stack of the
// code that walks the tree.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/json/json_node.hpp"

namespace engine {

struct JsonLimits {
    std::size_t maxBytes = 8 * 1024 * 1024;
    // Arrays and objects nested inside one another: [[1]] is 2 deep.
    std::size_t maxDepth = 256;
};

class JsonDocument {
  public:
    static JsonDocument parse(std::string_view text, const JsonLimits& limits = {});

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    bool ok() const { return root_ != nullptr; }
    // Why the text was rejected; empty when it was accepted.
    const std::string& error() const { return error_; }
    // The top-level value; missing when the text was rejected.
    JsonNode root() const { return JsonNode(root_.get()); }

  private:
    JsonDocument() = default;

    std::unique_ptr<nlohmann::ordered_json> root_;
    std::string error_;
};

}  // namespace engine
