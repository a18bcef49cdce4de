// The template text form: what it accepts, what it rejects (and where), and that the writer's
// output reads back as the same tree.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/store/template.hpp"

namespace {

using engine::parseTemplate;
using engine::TemplateLook;
using engine::TemplateNode;
using engine::writeTemplate;

// Exercises the reader and writer of the template text form from both sides. A table of faulty
// texts checks that parsing gives no tree and an error that starts with the right line number.
// Other tests feed in text that must be accepted and inspect the resulting tree, including nesting
// right at the depth limit. The remaining ones start from trees built in code, write them out and
// parse the result, so the writer is checked against the reader's own rules.
struct Malformed {
    const char* what;
    // A std::string and not a C string, because one case has a NUL byte in the middle.
    std::string text;
    // Lines count from 1, and blank lines and comments count too.
    int line;
    const char* fragment;  // part of the message
};

// Puts one object on each line before closing them all, so the object on line k sits at depth k.
// For depth 2 the text is object n0, object n1, end, end. The first object beyond the limit is
// thus on line kTemplateMaxDepth + 1.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "object n" + std::to_string(i) + "\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
}

TEST(TemplateFormat, RejectsMalformedTextWithTheLineOfTheFault) {
    const Malformed cases[] = {
        {"unknown keyword", "object a\n  positon 1 2 3\nend\n", 2, "unknown keyword 'positon'"},
        {"too few numbers", "object a\n  position 1 2\nend\n", 2, "3 numbers"},
        {"too many numbers", "object a\n  position 1 2 3 4\nend\n", 2, "3 numbers"},
        {"rotation of two numbers", "object a\n  rotation 1 0\nend\n", 2, "rotation"},
        {"box of five numbers", "object a\n\n  box 0 0 0 1 1\nend\n", 3, "6 numbers"},
        {"box flag misspelt", "object a\n  box 0 0 0 1 1 1 trig\nend\n", 2, "trigger"},
        {"negative box size", "object a\n  box 0 0 0 1 -1 1\nend\n", 2, "above 0"},
        {"box of zero size", "object a\n  box 0 0 0 1 1 0\nend\n", 2, "above 0"},
        {"box of negative zero size", "object a\n  box 0 0 0 -0 1 1\nend\n", 2, "above 0"},
        {"scale of zero", "object a\n  scale 0\nend\n", 2, "'scale' must be above 0"},
        {"scale below zero", "object a\n  scale 1 -2 1\nend\n", 2, "'scale' must be above 0"},
        {"scale of zero on one axis", "object a\n  scale 1 1 0\nend\n", 2, "above 0"},
        {"not a number", "object a\n  position 1 x 3\nend\n", 2, "not a number"},
        {"trailing junk on a number", "object a\n  position 1 2.5.5 3\nend\n", 2, "not a number"},
        {"hexadecimal", "object a\n  position 0x10 0 0\nend\n", 2, "not a number"},
        {"nan", "object a\n  scale 1 nan 1\nend\n", 2, "not finite"},
        {"infinity", "object a\n  position inf 0 0\nend\n", 2, "not finite"},
        {"beyond float range", "object a\n  position 1e39 0 0\nend\n", 2, "out of range"},
        {"beyond the size of a world", "object a\n  position 0 0 -2e6\nend\n", 2, "out of range"},
        {"non-unit quaternion", "object a\n  rotation 0 0 0 2\nend\n", 2, "unit"},
        {"duplicate property", "object a\n  tag x\n  look wall\n  tag y\nend\n", 4, "twice"},
        {"duplicate box", "object a\n  box 0 0 0 1 1 1\n  box 0 0 0 1 1 1\nend\n", 3, "twice"},
        {"unknown look", "object a\n  look glass\nend\n", 2, "unknown look"},
        {"object without a name", "object\nend\n", 1, "one name"},
        {"name of two words", "object big wall\nend\n", 1, "one name"},
        {"tag of two words", "object a\n  tag x y\nend\n", 2, "one word"},
        {"end with a word", "object a\nend a\n", 2, "nothing"},
        {"end without object", "# nothing open\nend\n", 2, "without an open object"},
        {"property outside an object", "position 1 2 3\n", 1, "outside an object"},
        {"missing end points at the open object", "object a\n  object b\n  end\n", 1,
         "object 'a' has no 'end'"},
        {"missing inner end", "object a\n  object b\n    position 1 2 3\n", 2,
         "object 'b' has no 'end'"},
        {"second root", "object a\nend\nobject b\nend\n", 3, "after the end of the root"},
        {"text after the root", "object a\nend\n\n  tag x\n", 4, "after the end of the root"},
        {"control character", std::string("object a\n  tag x\x01y\nend\n"), 2, "control"},
        {"NUL byte", std::string("object a\nend\0\n", 14), 2, "control"},
        {"nested deeper than the limit", nested(engine::kTemplateMaxDepth + 1),
         engine::kTemplateMaxDepth + 1, "deeper"},
        {"nothing but comments", "# just a comment\n\n", 3, "no object"},
        {"empty", "", 1, "no object"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = parseTemplate(c.text);
        EXPECT_FALSE(result.ok());
        const std::string prefix = "line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
        EXPECT_NE(result.error().find(c.fragment), std::string::npos) << result.error();
    }
}

TEST(TemplateFormat, RejectsTextLargerThanTheLimit) {
    std::string text = "object a\n";
    text.append(engine::kTemplateMaxBytes, '#');
    text += "\nend\n";
    auto result = parseTemplate(text);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error().find("too large"), std::string::npos) << result.error();
}

TEST(TemplateFormat, AcceptsWhatAnEditorLeavesBehind) {
    // A byte-order mark, CRLF line ends, tabs, comments at the end of lines, '+' signs, the
    // Euler form of a rotation and a uniform scale.
    const std::string text =
        "\xEF\xBB\xBF# level by hand\r\n"
        "object root   # the root\r\n"
        "\tposition +1 -2.5 3e2\r\n"
        "\tobject Door\r\n"
        "\t\ttag puerta#1\r\n"
        "\t\trotation 0 90 0\r\n"
        "\t\tscale 2\r\n"
        "\t\tbox 0 0.5 0  1 2 3 trigger  # a volume\r\n"
        "\t\tlook goal\r\n"
        "\tend\r\n"
        "end\r\n"
        "# trailing comment\r\n";
    auto result = parseTemplate(text);
    ASSERT_TRUE(result.ok()) << result.error();
    const TemplateNode& root = result.value();
    EXPECT_EQ(root.name, "root");
    EXPECT_EQ(root.position, (engine::Vec3{1, -2.5f, 300}));
    ASSERT_EQ(root.children.size(), 1u);
    const TemplateNode& door = root.children[0];
    EXPECT_EQ(door.tag, "puerta#1");  // '#' inside a word is part of it
    EXPECT_NEAR(door.rotation.y, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(door.rotation.w, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(door.scale, (engine::Vec3{2, 2, 2}));
    ASSERT_TRUE(door.box);
    EXPECT_EQ(door.box->center, (engine::Vec3{0, 0.5f, 0}));
    EXPECT_EQ(door.box->size, (engine::Vec3{1, 2, 3}));
    EXPECT_TRUE(door.box->isTrigger);
    EXPECT_EQ(door.look, TemplateLook::Goal);
}

TEST(TemplateFormat, AcceptsNestingUpToTheLimit) {
    auto result = parseTemplate(nested(engine::kTemplateMaxDepth));
    ASSERT_TRUE(result.ok()) << result.error();
    const TemplateNode* n = &result.value();
    int depth = 1;
    while (!n->children.empty()) {
        n = &n->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, engine::kTemplateMaxDepth);
}

TemplateNode sampleTree() {
    TemplateNode root;
    root.name = "laberinto7";
    root.position = {0.1f, -0.0f, 123456.78f};
    // Has no tag, box or look, so the round trip also covers properties left at their defaults.
    TemplateNode spawn;
    spawn.name = "Spawn";
    spawn.position = {1.5f, 0.5f, 1.5f};
    root.children.push_back(spawn);
    TemplateNode wall;
    wall.name = "Wall";
    wall.tag = "laberinto";
    // A tiny value and one just short of a million, both within the range the parser accepts; -2e6
    // is refused as too large.
    wall.position = {1e-7f, 3.14159265f, -999999.9f};
    // The parser insists on a unit quaternion, so the writer must print enough digits for this
    // uneven rotation to pass.
    wall.rotation = engine::Quat::fromEulerDegrees(10, 33.3f, -5);
    wall.scale = {1, 2.5f, 0.3333333f};
    wall.box = engine::TemplateBox{{0, 0.75f, 0}, {3.5f, 1.5f, 0.5f}, false};
    wall.look = TemplateLook::Wall;
    TemplateNode star;
    star.name = "Star";
    star.tag = "star";
    star.box = engine::TemplateBox{{0, 0, 0}, {1.5f, 1.5f, 1.5f}, true};
    star.look = TemplateLook::Goal;
    TemplateNode view;
    view.name = "GoalView";
    view.position = {0, 7, -5};
    // The view has to join the star before the group is filled, because the group takes copies and
    // would miss a child added later.
    star.children.push_back(view);
    TemplateNode group;
    group.name = "Group";
    group.children = {wall, star};
    TemplateNode floor;
    floor.name = "Floor";
    floor.box = engine::TemplateBox{{0, -0.25f, 0}, {10, 0.5f, 10}, false};
    floor.look = TemplateLook::Floor;
    root.children.push_back(group);
    root.children.push_back(floor);
    return root;
}

TEST(TemplateFormat, WrittenTextReadsBackAsTheSameTree) {
    const TemplateNode tree = sampleTree();
    const std::string text = writeTemplate(tree, "made by a test\n\nsecond paragraph");
    EXPECT_EQ(text.rfind("# made by a test\n#\n# second paragraph\nobject laberinto7\n", 0), 0u)
        << text;
    auto result = parseTemplate(text);
    ASSERT_TRUE(result.ok()) << result.error() << "\n" << text;
    EXPECT_TRUE(result.value() == tree) << text;
    // Writing the read tree again changes nothing: the text is stable under editing tools.
    EXPECT_EQ(writeTemplate(result.value(), "made by a test\n\nsecond paragraph"), text);
}

TEST(TemplateFormat, WriterKeepsNamesSingleWords) {
    TemplateNode root;
    root.name = "two words";
    TemplateNode child;  // no name at all
    child.tag = "#hash\ttab";
    root.children.push_back(child);
    auto result = parseTemplate(writeTemplate(root));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().name, "two_words");
    ASSERT_EQ(result.value().children.size(), 1u);
    EXPECT_EQ(result.value().children[0].name, "_");
    EXPECT_EQ(result.value().children[0].tag, "_hash_tab");
}

}  // namespace
