// The reads the game relies on: text, integer and boolean of every kind of value, the fallbacks
// for missing members, and children of arrays and objects alike.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "engine/json/json_document.hpp"
#include "engine/json/json_number.hpp"

namespace engine {
namespace {

// Checks how parsed JSON values turn into text, 32-bit integers and booleans, and how nodes behave
// when the value asked for is missing. One parameterised test runs once for each row of a table:
// it parses the row's JSON, takes the value as a node and compares three conversions, each with
// and without a fallback. Two further tests build small documents by hand and walk them through
// member and child lookups. The last test needs no document and calls the number printer and
// number parser directly, feeding the output of one into the other.
struct Conversion {
    // Source of one value only, since the test puts the enclosing brackets around it. A JSON
    // string therefore carries its own quotes here.
    const char* json;
    std::optional<std::string> text;
    // The fraction is cut toward zero and the result clamped to 32 bits: -90.9 gives -90, and
    // 2147483648 gives INT32_MAX.
    std::int32_t integer;
    // Numbers count as true even when they are zero, and so does the string "0". Containers, null
    // and the empty string count as false.
    bool boolean;
};

// An empty optional differs from an optional holding "", so the table can tell null, which has no
// text, from an array, whose text is empty.
const std::optional<std::string> kNoText;

const Conversion kConversions[] = {
    // Literals and containers.
    {"true", "True", 0, true},
    {"false", "False", 0, false},
    {"null", kNoText, 0, false},
    {"[]", "", 0, false},
    {"[1,2]", "", 0, false},
    {"{}", "", 0, false},
    {R"({"a":"true"})", "", 0, false},
    // Numbers: integers print exactly, everything else as the shortest round-trip text.
    {"12", "12", 12, true},
    {"0", "0", 0, true},
    {"-0", "0", 0, true},
    {"-0.0", "0", 0, true},
    {"90.9", "90.9", 90, true},
    {"-90.9", "-90.9", -90, true},
    {"0.7", "0.7", 0, true},
    {"12.0", "12", 12, true},
    {"1.2e1", "12", 12, true},
    {"1E2", "100", 100, true},
    {"0.1", "0.1", 0, true},
    {"0.30000000000000004", "0.30000000000000004", 0, true},
    {"0.000001", "0.000001", 0, true},
    {"1.5e-7", "1.5e-7", 0, true},
    {"5e-324", "5e-324", 0, true},
    {"1e20", "100000000000000000000", INT32_MAX, true},
    {"1e21", "1e+21", INT32_MAX, true},
    {"-1.25e+30", "-1.25e+30", INT32_MIN, true},
    {"2147483647", "2147483647", INT32_MAX, true},
    {"2147483648", "2147483648", INT32_MAX, true},
    {"-2147483648", "-2147483648", INT32_MIN, true},
    {"-2147483649", "-2147483649", INT32_MIN, true},
    {"2147483647.9", "2147483647.9", INT32_MAX, true},
    {"-2147483648.9", "-2147483648.9", INT32_MIN, true},
    {"18446744073709551615", "18446744073709551615", INT32_MAX, true},
    {"-9223372036854775808", "-9223372036854775808", INT32_MIN, true},
    {"123456789012345678901234567890", "1.2345678901234568e+29", INT32_MAX, true},
    // Strings holding numbers.
    {R"("12")", "12", 12, true},
    {R"(" 12 ")", " 12 ", 12, true},
    {"\"\\t-7\\n\"", "\t-7\n", -7, true},
    {R"("90.9")", "90.9", 90, true},
    {R"("-90.9")", "-90.9", -90, true},
    {R"("+7")", "+7", 7, true},
    {R"("1e3")", "1e3", 1000, true},
    {R"("1.5E+2")", "1.5E+2", 150, true},
    {R"("25e-1")", "25e-1", 2, true},
    {R"(".5")", ".5", 0, true},
    {R"("5.")", "5.", 5, true},
    {R"("-.9")", "-.9", 0, true},
    {R"("007")", "007", 7, true},
    {R"("0")", "0", 0, true},
    {R"("99999999999")", "99999999999", INT32_MAX, true},
    {R"("1e999")", "1e999", INT32_MAX, true},
    {R"("-1e999")", "-1e999", INT32_MIN, true},
    {R"("1e-999")", "1e-999", 0, true},
    {R"("0.0000000000000000000000000000001e400")", "0.0000000000000000000000000000001e400",
     INT32_MAX, true},
    // Strings that are not numbers read as 0.
    {R"("")", "", 0, false},
    {R"(" ")", " ", 0, true},
    {R"("abc")", "abc", 0, true},
    {R"("12abc")", "12abc", 0, true},
    {R"("1 2")", "1 2", 0, true},
    {R"("0x10")", "0x10", 0, true},
    {R"("1,5")", "1,5", 0, true},
    {R"("Infinity")", "Infinity", 0, true},
    {R"("NaN")", "NaN", 0, true},
    {R"(".")", ".", 0, true},
    {R"("-")", "-", 0, true},
    {R"("+-1")", "+-1", 0, true},
    {R"("e5")", "e5", 0, true},
    {R"("1e")", "1e", 0, true},
    {R"("1e+")", "1e+", 0, true},
    {"\"\\u0661\"", "\xd9\xa1", 0, true},  // ARABIC-INDIC DIGIT ONE is no decimal digit here
    // Strings as booleans: "true"/"false" in any case, otherwise non-empty means true.
    {R"("true")", "true", 0, true},
    {R"("TRUE")", "TRUE", 0, true},
    {R"("false")", "false", 0, false},
    {R"("FALSE")", "FALSE", 0, false},
    {R"("fAlSe")", "fAlSe", 0, false},
    {R"(" false")", " false", 0, true},
    {R"("False.")", "False.", 0, true},
    {R"("no")", "no", 0, true},
    // Text keeps the characters as they are.
    {R"("a\"b\\c\u00e9")", "a\"b\\c\xc3\xa9", 0, true},
    {R"("\u0000")", std::string(1, '\0'), 0, true},
};

class JsonConversions : public testing::TestWithParam<Conversion> {};

TEST_P(JsonConversions, ReadsTextIntegerAndBoolean) {
    const Conversion& c = GetParam();
    // Inside an array, scalars and containers are all reached the same way, as child 0 of the
    // root.
    JsonDocument document = JsonDocument::parse(std::string("[") + c.json + "]");
    ASSERT_TRUE(document.ok()) << document.error();
    JsonNode value = document.root().child(0);
    EXPECT_EQ(value.asText(), c.text);
    EXPECT_EQ(value.asText("fallback"), c.text) << "a present value ignores the fallback";
    EXPECT_EQ(value.asInt(), c.integer);
    // No row expects -1, so a fallback returned by mistake would show.
    EXPECT_EQ(value.asInt(-1), c.integer);
    EXPECT_EQ(value.asBool(), c.boolean);
    // The fallback is the opposite of the expected answer, so using it for a present value fails
    // on every row.
    EXPECT_EQ(value.asBool(!c.boolean), c.boolean);
}

INSTANTIATE_TEST_SUITE_P(Values, JsonConversions, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<Conversion>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // rules out the JSON text itself. The index counts from 0, so the
                             // first row is value0.
                             return "value" + std::to_string(info.index);
                         });

TEST(JsonNode, FallbacksApplyOnlyToMissingValues) {
    JsonDocument document = JsonDocument::parse(R"({"present":null,"list":[1]})");
    ASSERT_TRUE(document.ok());
    JsonNode root = document.root();

    // Each entry reaches a missing node by another route. Names match by case, and looking further
    // into a missing node gives another missing node instead of failing, so lookups can be chained
    // without checks in between.
    const JsonNode missingValues[] = {
        root.member("absent"),
        root.member("PRESENT"),
        root.member("list").member("0"),     // member of an array
        root.member("present").member("x"),  // member of null
        root.member("list").child(1),        // past the end
        root.member("absent").member("deeper"),
        JsonDocument::parse("{").root(),  // root of a rejected document
    };
    for (const JsonNode& node : missingValues) {
        EXPECT_EQ(node.kind(), JsonKind::Missing);
        EXPECT_EQ(node.asText("0"), "0");
        // An empty string is a real fallback and comes back as given; only the call without an
        // argument yields no text.
        EXPECT_EQ(node.asText(""), "");
        EXPECT_EQ(node.asText(), std::nullopt);
        EXPECT_EQ(node.asInt(-1), -1);
        EXPECT_EQ(node.asInt(), 0);
        EXPECT_TRUE(node.asBool(true));
        EXPECT_FALSE(node.asBool());
        EXPECT_EQ(node.childCount(), 0u);
        EXPECT_TRUE(node.child(0).isMissing());
    }

    // Present null is no text and 0, whatever the fallback.
    EXPECT_EQ(root.member("present").asText("0"), std::nullopt);
    EXPECT_EQ(root.member("present").asInt(-1), 0);
    EXPECT_FALSE(root.member("present").asBool(true));
}

TEST(JsonNode, ArraysAndObjectsHaveChildrenInDocumentOrder) {
    JsonDocument document =
        JsonDocument::parse(R"({"list":[30,"60",null],"map":{"b":30,"a":"60","c":null},)"
                            R"("empty":{},"text":"abc","number":5,"flag":true,"nothing":null})");
    ASSERT_TRUE(document.ok());
    JsonNode root = document.root();
    EXPECT_EQ(root.kind(), JsonKind::Object);

    // Both containers hold 30, "60" and null in that order, so one set of checks serves for both.
    // The map's keys run b, a, c: if members were sorted by name, "60" would come first and the
    // check for 30 would fail.
    for (const char* key : {"list", "map"}) {
        JsonNode node = root.member(key);
        ASSERT_EQ(node.childCount(), 3u) << key;
        std::vector<JsonNode> children = node.children();
        ASSERT_EQ(children.size(), 3u);
        EXPECT_EQ(children[0].asInt(), 30);
        EXPECT_EQ(children[1].asInt(), 60);
        EXPECT_EQ(children[2].kind(), JsonKind::Null);
        EXPECT_EQ(node.child(1).asText(), "60");
        EXPECT_TRUE(node.child(3).isMissing());
    }
    EXPECT_EQ(root.member("map").memberName(0), "b");
    // Array elements have no name, and asking for one gives an empty string.
    EXPECT_EQ(root.member("list").memberName(0), "");

    EXPECT_EQ(root.member("empty").childCount(), 0u);
    EXPECT_EQ(root.member("empty").kind(), JsonKind::Object);
    // A string is not a container of its characters: "abc" has no children, just like a number or
    // null.
    for (const char* key : {"text", "number", "flag", "nothing"}) {
        EXPECT_EQ(root.member(key).childCount(), 0u) << key;
        EXPECT_TRUE(root.member(key).children().empty()) << key;
        EXPECT_TRUE(root.member(key).child(0).isMissing()) << key;
    }
    EXPECT_EQ(root.member("text").kind(), JsonKind::String);
    EXPECT_EQ(root.member("number").kind(), JsonKind::Number);
    EXPECT_EQ(root.member("flag").kind(), JsonKind::Boolean);
    EXPECT_EQ(root.member("nothing").kind(), JsonKind::Null);
}

TEST(JsonNumber, PrintsDoublesTheWayTheyReadBack) {
    // Every printed double reads back as itself.
    const double values[] = {1.0 / 3,
                             2.0 / 3 * 1e-5,
                             123456.789,
                             9007199254740993.0,
                             1e-6,
                             9.999999999999999e20,
                             1.7976931348623157e308,
                             2.2250738585072014e-308};
    for (double v : values) {
        const std::string text = jsonNumberText(v);
        ASSERT_EQ(parseDecimalNumber(text), v) << text;
        // Putting a minus in front works because all the values are positive, so their text has no
        // sign yet.
        ASSERT_EQ(parseDecimalNumber("-" + text), -v) << text;
    }
    EXPECT_EQ(jsonNumberText(1e-6), "0.000001");
    EXPECT_EQ(jsonNumberText(1e-7), "1e-7");
    EXPECT_EQ(jsonNumberText(123e-20), "1.23e-18");
    // Below 1e21 the number is written out in full: sixteen significant digits, then five zeros as
    // padding. The small end switches to an exponent between 1e-6 and 1e-7.
    EXPECT_EQ(jsonNumberText(9.999999999999999e20), "999999999999999900000");
}

}  // namespace
}  // namespace engine
