/*
 * Gives read access to a parsed JSON tree through light nodes that point into it. A node without a
 * value stands for something missing, and navigating from it gives missing nodes again, so lookups
 * can be chained without checks in between. Nodes and member names refer to storage owned by the
 * tree, so they must not outlive it. asText, asInt and asBool convert loosely instead of failing,
 * and use the caller's default only for a missing node, not for null or an unsuitable type.
 */
#include "engine/json/json_node.hpp"

#include <nlohmann/json.hpp>

#include "engine/json/json_number.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Folds only A to Z, so the result does not depend on the C locale and non-ASCII bytes must match
// exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

JsonKind JsonNode::kind() const {
    // Missing is kept apart from Null: an absent member and one written as null are different
    // answers.
    if (!value_) return JsonKind::Missing;
    switch (value_->type()) {
        case Json::value_t::null:
            return JsonKind::Null;
        case Json::value_t::boolean:
            return JsonKind::Boolean;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return JsonKind::Number;
        case Json::value_t::string:
            return JsonKind::String;
        case Json::value_t::array:
            return JsonKind::Array;
        case Json::value_t::object:
            return JsonKind::Object;
        default:
            return JsonKind::Null;  // binary and discarded never come out of the parser
    }
}

std::size_t JsonNode::childCount() const {
    if (!value_) return 0;
    // get_ptr returns null when the value holds another type, so it serves as both the type test
    // and the access.
    if (const auto* array = value_->get_ptr<const Json::array_t*>()) return array->size();
    if (const auto* object = value_->get_ptr<const Json::object_t*>()) return object->size();
    return 0;
}

JsonNode JsonNode::child(std::size_t index) const {
    if (!value_) return {};
    if (const auto* array = value_->get_ptr<const Json::array_t*>()) {
        return index < array->size() ? JsonNode(&(*array)[index]) : JsonNode();
    }
    if (const auto* object = value_->get_ptr<const Json::object_t*>()) {
        // ordered_json stores members in a vector, so the index follows document order and the
        // iterator can jump straight to it.
        return index < object->size() ? JsonNode(&(object->begin() + index)->second) : JsonNode();
    }
    return {};
}

std::vector<JsonNode> JsonNode::children() const {
    std::vector<JsonNode> out;
    const std::size_t count = childCount();
    out.reserve(count);
    // The vector holds nodes that point at the children; the JSON values themselves are not
    // copied.
    for (std::size_t i = 0; i < count; ++i) out.push_back(child(i));
    return out;
}

// Uses the same index as child, so name and value can be read in pairs. An empty result can mean a
// non-object, an index past the end or a key that really is "".
std::string_view JsonNode::memberName(std::size_t index) const {
    if (!value_) return {};
    const auto* object = value_->get_ptr<const Json::object_t*>();
    if (!object || index >= object->size()) return {};
    return (object->begin() + index)->first;
}

JsonNode JsonNode::member(std::string_view key) const {
    if (!value_) return {};
    const auto* object = value_->get_ptr<const Json::object_t*>();
    if (!object) return {};
    // A linear scan, so each lookup costs time in proportion to the object's size. Keys are
    // compared exactly, including case.
    for (const auto& [name, value] : *object) {
        if (name == key) return JsonNode(&value);
    }
    return {};
}

std::optional<std::string> JsonNode::asText(std::optional<std::string_view> whenMissing) const {
    if (!value_) {
        if (!whenMissing) return std::nullopt;
        return std::string(*whenMissing);
    }
    switch (value_->type()) {
        case Json::value_t::string:
            return *value_->get_ptr<const Json::string_t*>();
        case Json::value_t::boolean:
            // Capitalized, unlike JSON's own literals; asBool ignores case, so it reads this text
            // back correctly.
            return std::string(value_->get<bool>() ? "True" : "False");
        case Json::value_t::number_integer:
            return jsonNumberText(value_->get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return jsonNumberText(value_->get<std::uint64_t>());
        case Json::value_t::number_float:
            return jsonNumberText(value_->get<double>());
        case Json::value_t::array:
        case Json::value_t::object:
            // Containers give empty text, not their JSON source.
            return std::string();
        default:
            // A null gives no text even when the caller passed a default.
            return std::nullopt;  // null
    }
}

std::int32_t JsonNode::asInt(std::int32_t whenMissing) const {
    if (!value_) return whenMissing;
    switch (value_->type()) {
        case Json::value_t::number_integer: {
            const auto v = value_->get<std::int64_t>();
            // Out-of-range integers clamp instead of wrapping: 3000000000 gives 2147483647.
            if (v > INT32_MAX) return INT32_MAX;
            if (v < INT32_MIN) return INT32_MIN;
            return static_cast<std::int32_t>(v);
        }
        case Json::value_t::number_unsigned: {
            const auto v = value_->get<std::uint64_t>();
            // An unsigned value cannot be too small, so only the upper bound is tested, and in 64
            // bits before narrowing.
            return v > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX
                                                             : static_cast<std::int32_t>(v);
        }
        case Json::value_t::number_float:
            return truncateToInt32(value_->get<double>());
        case Json::value_t::string: {
            const auto number = parseDecimalNumber(*value_->get_ptr<const Json::string_t*>());
            // Text that does not parse as a number gives 0, not whenMissing.
            return number ? truncateToInt32(*number) : 0;
        }
        default:
            // Null, arrays, objects and booleans give 0, so even true reads as 0.
            return 0;
    }
}

bool JsonNode::asBool(bool whenMissing) const {
    if (!value_) return whenMissing;
    switch (value_->type()) {
        case Json::value_t::boolean:
            return value_->get<bool>();
        case Json::value_t::string: {
            const auto& text = *value_->get_ptr<const Json::string_t*>();
            if (equalsIgnoringAsciiCase(text, "true")) return true;
            if (equalsIgnoringAsciiCase(text, "false")) return false;
            // Any other non-empty text counts as true, "0" and "no" included.
            return !text.empty();
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // This holds for the number 0 as well.
            return true;  // their text is never empty
        default:
            return false;  // null has no text; arrays and objects read as ""
    }
}

}  // namespace engine
