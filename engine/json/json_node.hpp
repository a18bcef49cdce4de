#pragma once
// A read-only view of one value of a parsed JSON document, with the value conversions the game
// reads its server documents with. A node is one pointer wide and cheap to copy; it stays valid
// while its JsonDocument lives (moving the document keeps it valid).
//
// A node may be "missing": what you get for an absent member, an index past the end, a member of
// something that is not an object, or the root of a rejected document. Every read of a missing
// node gives the fallback passed to it; every read of a present node follows the rules below and
// ignores the fallback. Nothing here throws.
//
// Conversions of a present value:
//   asText:  string -> its characters; number -> its decimal text (json_number.hpp); true/false ->
//            "True"/"False"; null -> no text (empty optional, not ""); array/object -> "".
//   asInt:   number -> truncated toward zero; string holding a decimal number -> that number
//            truncated toward zero (json_number.hpp); anything else (null, booleans, arrays,
//            objects, other strings) -> 0. Values beyond the 32-bit range saturate at
//            INT32_MIN/INT32_MAX.
//   asBool:  true/false -> itself; a string "true"/"false" in any letter case -> that value;
//            otherwise true exactly when asText gives a non-empty text: any other non-empty
//            string and every number (0 too) are true; "", null, arrays and objects are false.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class JsonKind { Missing, Null, Boolean, Number, String, Array, Object };

class JsonNode {
  public:
    JsonNode() = default;  // missing
    explicit JsonNode(const nlohmann::ordered_json* value) : value_(value) {}

    JsonKind kind() const;
    bool isMissing() const { return value_ == nullptr; }

    // Array items or object member values, in document order; 0 for anything else.
    std::size_t childCount() const;
    // The child at `index`, or a missing node when there is none.
    JsonNode child(std::size_t index) const;
    std::vector<JsonNode> children() const;
    // The name of member `index` of an object; empty for anything else.
    std::string_view memberName(std::size_t index) const;

    // The member named exactly `key` (case included), or a missing node when this is not an object
    // or has no such member.
    JsonNode member(std::string_view key) const;

    std::optional<std::string> asText(std::optional<std::string_view> whenMissing = {}) const;
    std::int32_t asInt(std::int32_t whenMissing = 0) const;
    bool asBool(bool whenMissing = false) const;

  private:
    const nlohmann::ordered_json* value_ = nullptr;
};

}  // namespace engine
