// What the parser accepts and rejects, on the points where lenient JSON parsers differ, plus the
// document-order and limit rules the reader adds on top.

#include <gtest/gtest.h>

#include <string>

#include "engine/json/json_document.hpp"

namespace engine {
namespace {

// The text is a std::string because some cases contain NUL bytes, at which a plain C string would
// end. The name becomes the test's name.
struct Case {
    const char* name;
    std::string text;
    bool accepted;
};

// Arrays nested to the given depth with nothing inside: 2 gives "[[]]".
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Texts with a NUL byte are built with an explicit length, otherwise the string would stop at it.
// A number too large for a double is rejected, while one too small for it is accepted, and an
// integer beyond 64 bits passes because a double can still hold its size. In the case with a byte
// order mark inside an array, the space before the 1 also keeps that digit out of the preceding
// hex escape.
const Case kCases[] = {
    // Top-level values: any JSON value is a document.
    {"top-level number", "3", true},
    {"top-level string", "\"x\"", true},
    {"top-level null", "null", true},
    {"top-level true with white space", " \t\r\ntrue \n", true},
    {"empty text", "", false},
    {"white space only", "   ", false},
    {"two values", "[1] [2]", false},
    {"trailing garbage", "{} x", false},
    // Structure.
    {"trailing comma in array", "[1,2,]", false},
    {"trailing comma in object", R"({"a":1,})", false},
    {"missing comma", "[1 2]", false},
    {"missing colon", R"({"a" 1})", false},
    {"unquoted key", "{a:1}", false},
    {"number as key", "{1:1}", false},
    {"closing bracket without opening", "]", false},
    {"unclosed array", "[1,", false},
    {"mismatched brackets", "[}", false},
    {"empty array and object", R"({"a":[],"b":{}})", true},
    // Numbers.
    {"leading zero", "01", false},
    {"negative leading zero", "-01", false},
    {"zero", "0", true},
    {"negative zero", "-0", true},
    {"leading plus", "+1", false},
    {"bare minus", "-", false},
    {"leading decimal point", ".5", false},
    {"trailing decimal point", "1.", false},
    {"exponent without digits", "1e", false},
    {"exponent with sign", "1E+2", true},
    {"fraction and exponent", "-12.5e-3", true},
    {"hex", "0x10", false},
    {"NaN", "NaN", false},
    {"Infinity", "Infinity", false},
    {"negative Infinity", "-Infinity", false},
    {"number beyond a double", "1e400", false},
    {"integer beyond 64 bits", "123456789012345678901234567890", true},
    {"tiny number", "1e-400", true},
    // Strings.
    {"single quotes", "'a'", false},
    {"unterminated string", "\"abc", false},
    {"unescaped tab", "\"a\tb\"", false},
    {"unescaped newline", "\"a\nb\"", false},
    {"unescaped NUL", std::string("\"a\0b\"", 5), false},
    {"DEL is not a control character", "\"a\x7f\"", true},
    // A NUL byte outside a string: never the end of the text.
    {"NUL then garbage after a whole object", std::string("{\"a\":1}\0garbage", 16), false},
    {"NUL after a whole value", std::string("[1]\0", 4), false},
    {"NUL after a top-level number", std::string("3\0 4", 4), false},
    {"NUL before the value", std::string("\0{}", 3), false},
    {"NUL in white space", std::string("[1,\0 2]", 7), false},
    {"escaped control characters", R"("\t\n\r\b\f\/\\\"")", true},
    {"unknown escape", R"("\a")", false},
    {"short unicode escape", R"("\u12")", false},
    {"unicode escape", R"("\u00e9")", true},
    {"surrogate pair", R"("\ud83d\ude00")", true},
    {"lone high surrogate", R"("\ud83d")", false},
    {"lone low surrogate", R"("\ude00")", false},
    {"high surrogate then non-surrogate", R"("\ud83d\u0041")", false},
    {"raw UTF-8", "\"\xc3\xa9\xe2\x82\xac\"", true},
    {"invalid UTF-8 byte", "\"\xff\"", false},
    {"overlong UTF-8", "\"\xc0\xaf\"", false},
    {"truncated UTF-8", "\"\xc3\"", false},
    {"UTF-8 encoded surrogate", "\"\xed\xa0\x80\"", false},
    // Literals and extensions.
    {"capitalised literal", "True", false},
    {"undefined", "undefined", false},
    {"line comment", "[1] // note", false},
    {"block comment", "/* note */ [1]", false},
    // Byte order mark: skipped at the start only.
    {"leading BOM", "\xef\xbb\xbf{\"a\":1}", true},
    {"BOM inside", "[\xef\xbb\xbf 1]", false},
    {"lone BOM", "\xef\xbb\xbf", false},
    // Nesting: 256 levels are fine, 257 are not.
    {"256 levels", nested(256), true},
    {"257 levels", nested(257), false},
    {"100000 levels", nested(100000), false},
};

// Carries one row of the table into each run of the test below.
class JsonConformance : public testing::TestWithParam<Case> {};

TEST_P(JsonConformance, AcceptsOrRejects) {
    const Case& c = GetParam();
    JsonDocument document = JsonDocument::parse(c.text);
    EXPECT_EQ(document.ok(), c.accepted) << document.error();
    // The three answers of a document must agree: success means no error text and a root that is
    // present, failure means an error text and a missing root. A top-level null counts as present,
    // so null and missing are different things.
    if (c.accepted) {
        EXPECT_TRUE(document.error().empty());
        EXPECT_FALSE(document.root().isMissing());
    } else {
        EXPECT_FALSE(document.error().empty());
        EXPECT_TRUE(document.root().isMissing());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonConformance, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so other characters become underscores: "top-level number"
                             // turns into "top_level_number". Names must also be unique, so two
                             // cases may not differ in punctuation alone.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(JsonDocument, ErrorsSayWhereAndWhy) {
    JsonDocument document = JsonDocument::parse("{\"a\": [1, 2,]}");
    // Columns count from 1, and the thirteenth character is the "]" after the comma, where a value
    // was expected.
    EXPECT_NE(document.error().find("line 1, column 13"), std::string::npos) << document.error();
    // The exception tag of the underlying JSON library must not show through in the message.
    EXPECT_EQ(document.error().find("[json.exception"), std::string::npos) << document.error();

    // The depth limit is reported with its own text, which names the default of 256.
    EXPECT_NE(JsonDocument::parse(nested(300)).error().find("nesting deeper than 256"),
              std::string::npos);
}

// Both limits are inclusive: a text or a nesting exactly at the limit is accepted. "[1,2,3]" has 7
// bytes and fits into 8, "[1,2,3,4]" has 9 and does not.
TEST(JsonDocument, LimitsCanBeSet) {
    JsonLimits limits;
    limits.maxBytes = 8;
    EXPECT_TRUE(JsonDocument::parse("[1,2,3]", limits).ok());
    JsonDocument tooBig = JsonDocument::parse("[1,2,3,4]", limits);
    EXPECT_FALSE(tooBig.ok());
    EXPECT_NE(tooBig.error().find("larger than the limit of 8"), std::string::npos);

    // Back to the defaults, because the 9-byte text below would break the limit of 8 bytes.
    limits = {};
    limits.maxDepth = 2;
    // The array and the object in it make two levels; the number adds none. In the next text the
    // inner array is a third level.
    EXPECT_TRUE(JsonDocument::parse(R"([{"a":1}])", limits).ok());
    EXPECT_FALSE(JsonDocument::parse(R"([{"a":[]}])", limits).ok());
    // A depth of 0 still lets a single plain value through, but no array, not even an empty one.
    EXPECT_TRUE(JsonDocument::parse("5", JsonLimits{64, 0}).ok());
    EXPECT_FALSE(JsonDocument::parse("[]", JsonLimits{64, 0}).ok());
}

// The keys are deliberately out of alphabetical order, so a container that sorts them would fail
// here.
TEST(JsonDocument, ObjectMembersKeepDocumentOrder) {
    JsonDocument document = JsonDocument::parse(R"({"z":1,"a":2,"m":3,"b":4})");
    ASSERT_TRUE(document.ok());
    JsonNode root = document.root();
    ASSERT_EQ(root.childCount(), 4u);
    const char* names[] = {"z", "a", "m", "b"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.memberName(i), names[i]);
        EXPECT_EQ(root.child(i).asInt(), static_cast<int>(i) + 1);
    }
}

// The second "a" replaces the whole value, a number by an object, but takes over the position of
// the first, so "b" stays at index 1 and the count is 2.
TEST(JsonDocument, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    JsonDocument document = JsonDocument::parse(R"({"a":1,"b":2,"a":{"x":3}})");
    ASSERT_TRUE(document.ok());
    JsonNode root = document.root();
    ASSERT_EQ(root.childCount(), 2u);
    EXPECT_EQ(root.memberName(0), "a");
    EXPECT_EQ(root.child(0).member("x").asInt(), 3);
    EXPECT_EQ(root.member("a").kind(), JsonKind::Object);
    EXPECT_EQ(root.memberName(1), "b");
}

TEST(JsonDocument, RepeatedKeysInLargeObjects) {
    // Past a few members, repeated keys are found through a hash index instead of a scan.
    std::string text = "{";
    for (int i = 0; i < 20000; ++i) {
        if (i) text += ',';
        // The keys wrap after 15000, so k0 to k4999 occur twice and the others once. The value is
        // the running number, which tells the two occurrences of a key apart: k4999 is written
        // with 4999 and later with 19999.
        text += "\"k" + std::to_string(i % 15000) + "\":" + std::to_string(i);
    }
    text += '}';
    JsonDocument document = JsonDocument::parse(text);
    ASSERT_TRUE(document.ok()) << document.error();
    JsonNode root = document.root();
    // Repeats add no members: 20000 are written and 15000 remain.
    ASSERT_EQ(root.childCount(), 15000u);
    EXPECT_EQ(root.memberName(0), "k0");
    EXPECT_EQ(root.child(0).asInt(), 15000);  // the last of the two "k0"
    EXPECT_EQ(root.child(3).asInt(), 15003);  // repeated before the index existed
    EXPECT_EQ(root.memberName(14999), "k14999");
    // This key occurs once, so its position and its value are the same number.
    EXPECT_EQ(root.child(14999).asInt(), 14999);
    EXPECT_EQ(root.member("k4999").asInt(), 19999);
}

// A node taken before the move must still read its text afterwards, so nodes may not depend on the
// address of the document object itself.
TEST(JsonDocument, NodesSurviveMovingTheDocument) {
    JsonDocument document = JsonDocument::parse(R"({"list":["a","b"]})");
    JsonNode list = document.root().member("list");
    JsonDocument moved = std::move(document);
    EXPECT_EQ(list.child(1).asText(), "b");
}

TEST(JsonDocument, KeysMatchExactly) {
    JsonDocument document = JsonDocument::parse(R"({"Id":1,"id ":2,"\u0069d":3})");
    ASSERT_TRUE(document.ok());
    JsonNode root = document.root();
    EXPECT_EQ(root.member("id").asInt(), 3);  // the escaped spelling is the same key
    EXPECT_EQ(root.member("Id").asInt(), 1);
    EXPECT_EQ(root.member("id ").asInt(), 2);
    EXPECT_TRUE(root.member("ID").isMissing());
    // An empty name matches no member here instead of falling back to one.
    EXPECT_TRUE(root.member("").isMissing());
}

}  // namespace
}  // namespace engine
