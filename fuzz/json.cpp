// Feeds arbitrary bytes to the JSON reader: parse, walk every node and make every read, checking
// that printed numbers read back and that lookups agree with the walk.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/json/json_document.hpp"
#include "engine/json/json_number.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void readEverything(engine::JsonNode node) {
    const auto text = node.asText("fallback");
    const std::int32_t integer = node.asInt(-1);
    const bool flag = node.asBool(true);
    (void)integer;
    (void)flag;
    switch (node.kind()) {
        case engine::JsonKind::Null:
            check(!text.has_value());
            break;
        case engine::JsonKind::Number:
            // A number's text is always a decimal number that reads as the same integer.
            check(text.has_value() && engine::parseDecimalNumber(*text).has_value());
            check(node.asBool() &&
                  integer == engine::truncateToInt32(*engine::parseDecimalNumber(*text)));
            break;
        case engine::JsonKind::Array:
        case engine::JsonKind::Object:
            check(text == "" && !flag && integer == 0);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)engine::parseDecimalNumber(input);

    engine::JsonDocument document = engine::JsonDocument::parse(input);
    check(document.ok() == document.error().empty());
    if (!document.ok()) {
        check(document.root().isMissing());
        return 0;
    }
    // JSON text holds no raw NUL: one never ends the text early with the rest ignored.
    check(input.find('\0') == std::string_view::npos);

    std::vector<engine::JsonNode> pending{document.root()};
    while (!pending.empty()) {
        engine::JsonNode node = pending.back();
        pending.pop_back();
        check(!node.isMissing());
        readEverything(node);
        const std::size_t count = node.childCount();
        check(node.child(count).isMissing());
        check(node.member("id").isMissing() || node.kind() == engine::JsonKind::Object);
        for (std::size_t i = 0; i < count; ++i) {
            engine::JsonNode child = node.child(i);
            // Member lookup finds the very value the walk found (first 32 members: lookups scan).
            if (node.kind() == engine::JsonKind::Object && i < 32) {
                engine::JsonNode byName = node.member(node.memberName(i));
                check(byName.kind() == child.kind() && byName.childCount() == child.childCount());
            }
            pending.push_back(child);
        }
    }
    return 0;
}
