// Reader and writer of the template text form described in template.hpp.
//
// The reader is a single pass over the lines with an explicit stack of open objects, so it never
// recurses, and every rejection names the line. Numbers go through std::from_chars/to_chars:
// locale-independent, and the shortest form that reads back to the same float, which is what
// makes write -> parse give back an equal tree.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/store/template.hpp"

namespace engine {
namespace {

// Parses text into a tree of TemplateNode and prints such a tree back. parseTemplate builds a
// Parser whose run() feeds it line by line to parseLine(); split() cuts a line into words_, and
// its keyword then opens an object on stack_, closes the innermost one or sets a property on it.
// Closing the outermost object fills root_, which run() returns. A bad line is reported through
// fail() into error_, which also ends the loop. writeTemplate emits its comment lines first and
// then lets writeNode walk the tree.
constexpr std::size_t kMaxWords = 16;  // the longest statement ("box" + 6 numbers + flag) is 8

// '\r' is not a blank here: run() drops one at the end of a line, and one left inside the code
// part is refused as a control character.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// A word of the input as an error message shows it: quoted, and cut short when it is long.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    out += word.substr(0, kShown);
    if (word.size() > kShown) out += "...";
    out += "'";
    return out;
}

// One bit for each property keyword, so that once() can test and mark it in OpenObject::seen.
enum Property : unsigned {
    kTag = 1u << 0,
    kPosition = 1u << 1,
    kRotation = 1u << 2,
    kScale = 1u << 3,
    kBox = 1u << 4,
    kLook = 1u << 5,
};

// An object whose 'end' has not come yet. The line is that of its "object" statement, kept for the
// error about a missing 'end'.
struct OpenObject {
    TemplateNode node;
    int line = 0;
    unsigned seen = 0;  // Property bits already given
};

// text_ and words_ are views into the caller's text, which must outlive run(). Names and tags are
// copied into strings, so the finished tree no longer depends on it. run() moves the root or the
// error out, so a parser is used once.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    Result<TemplateNode> run() {
        if (text_.size() > kTemplateMaxBytes)
            return Result<TemplateNode>::failure("template text is too large (" +
                                                 std::to_string(text_.size()) + " bytes; at most " +
                                                 std::to_string(kTemplateMaxBytes) + ")");
        std::size_t pos = 0;
        // Some editors start a UTF-8 file with a byte-order mark; it is not part of the text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        // The <= lets an empty text through once, as one empty line, and gives a text ending in
        // '\n' a last empty line. The break below ends the loop when no newline was found.
        while (pos <= text_.size() && error_.empty()) {
            std::size_t eol = text_.find('\n', pos);
            if (eol == std::string_view::npos) eol = text_.size();
            ++line_;
            std::string_view lineText = text_.substr(pos, eol - pos);
            if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
            parseLine(lineText);
            if (eol == text_.size()) break;
            pos = eol + 1;
        }
        if (error_.empty()) {
            if (!stack_.empty()) {
                // Pointing at the object left open is more use than pointing at the last line.
                line_ = stack_.back().line;
                fail("object " + quoted(stack_.back().node.name) + " has no 'end'");
            } else if (!root_) {
                fail("the template holds no object");
            }
        }
        if (!error_.empty()) return Result<TemplateNode>::failure(std::move(error_));
        return Result<TemplateNode>::success(std::move(*root_));
    }

  private:
    void fail(std::string message) {
        // Only the first message is kept, with the line number current at that moment. A non-empty
        // error_ is also what stops run(), so callers just return after failing.
        if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + std::move(message);
    }

    // Splits a line into words; false (with the error set) on a control character or too many
    // words. A '#' at the start of a word comments out the rest of the line.
    bool split(std::string_view lineText) {
        words_.clear();
        std::size_t codeEnd = lineText.size();
        for (std::size_t i = 0; i < lineText.size(); ++i) {
            // A '#' inside a word belongs to it: "wall#2" is one word, while "wall #2" ends after
            // "wall".
            if (lineText[i] == '#' && (i == 0 || isBlank(lineText[i - 1]))) {
                codeEnd = i;
                break;
            }
        }
        std::string_view code = lineText.substr(0, codeEnd);
        // Runs on the part before the comment only, so control characters within a comment do no
        // harm. A tab passes because it separates words.
        for (char c : code) {
            if (isControl(static_cast<unsigned char>(c)) && c != '\t') {
                fail("control character (code " + std::to_string(static_cast<unsigned char>(c)) +
                     ") in the text");
                return false;
            }
        }
        std::size_t i = 0;
        while (i < code.size()) {
            if (isBlank(code[i])) {
                ++i;
                continue;
            }
            std::size_t start = i;
            while (i < code.size() && !isBlank(code[i])) ++i;
            // Checked before the push, so the 17th word fails and words_ never grows past
            // kMaxWords.
            if (words_.size() == kMaxWords) {
                fail("too many words on one line");
                return false;
            }
            words_.push_back(code.substr(start, i - start));
        }
        return true;
    }

    bool number(std::string_view word, float& out) {
        std::string_view digits = word;
        // from_chars refuses a leading '+', so one is dropped, but not in front of another sign:
        // "+-5" stays whole and is refused. Messages quote the word as it was written.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+')
            digits.remove_prefix(1);
        float value = 0;
        const char* first = digits.data();
        const char* last = digits.data() + digits.size();
        // The general format takes both "1.5" and "1e3", but no hex prefix: "0x10" stops at the
        // 'x' after reading 0, and the end pointer check below refuses it.
        auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec == std::errc::result_out_of_range) {
            fail("number " + quoted(word) + " is out of range");
            return false;
        }
        if (ec != std::errc() || ptr != last) {
            fail(quoted(word) + " is not a number");
            return false;
        }
        // from_chars accepts the words "inf" and "nan" without an error, so they have to be caught
        // here. The magnitude test would let a NaN through, since comparing with one is false.
        if (!std::isfinite(value)) {
            fail("number " + quoted(word) + " is not finite");
            return false;
        }
        if (std::fabs(value) > kTemplateMaxMagnitude) {
            fail("number " + quoted(word) + " is out of range (at most " +
                 std::to_string(static_cast<long>(kTemplateMaxMagnitude)) + ")");
            return false;
        }
        // Written only after every check has passed, so a refused word leaves the caller's value
        // alone.
        out = value;
        return true;
    }

    // Reads words_[1..1+count) as numbers.
    template <std::size_t N>
    bool numbers(std::array<float, N>& out, std::size_t firstWord = 1) {
        // Indexes words_ without a bounds check: the caller must have checked the word count
        // first.
        for (std::size_t k = 0; k < N; ++k) {
            if (!number(words_[firstWord + k], out[k])) return false;
        }
        return true;
    }

    bool expectWords(std::string_view keyword, std::size_t count, std::string_view what) {
        // count leaves out the keyword itself, hence the + 1: "position 1 2 3" has four words for
        // a count of 3.
        if (words_.size() != count + 1) {
            fail("'" + std::string(keyword) + "' takes " + std::string(what) + ", found " +
                 std::to_string(words_.size() - 1) + " word(s)");
            return false;
        }
        return true;
    }

    bool once(OpenObject& open, Property bit, std::string_view keyword) {
        if (open.seen & bit) {
            fail("'" + std::string(keyword) + "' given twice for object " + quoted(open.node.name));
            return false;
        }
        // The bit is set before the values are read. A line that fails afterwards ends the parse,
        // so the early mark has no effect.
        open.seen |= bit;
        return true;
    }

    void parseLine(std::string_view lineText) {
        // Blank and comment lines leave no words and return here, before the root_ test, so they
        // may also follow the end of the root object.
        if (!split(lineText) || words_.empty()) return;
        std::string_view keyword = words_[0];

        if (root_) {
            fail("text after the end of the root object");
            return;
        }
        if (keyword == "object") {
            if (!expectWords(keyword, 1, "one name")) return;
            // stack_ holds the objects open so far, so an object is refused once kTemplateMaxDepth
            // of them are open around it.
            if (static_cast<int>(stack_.size()) >= kTemplateMaxDepth) {
                fail("objects nested deeper than " + std::to_string(kTemplateMaxDepth));
                return;
            }
            OpenObject open;
            open.node.name = std::string(words_[1]);
            open.line = line_;
            stack_.push_back(std::move(open));
            return;
        }
        if (keyword == "end") {
            if (stack_.empty()) {
                fail("'end' without an open object");
                return;
            }
            if (!expectWords(keyword, 0, "nothing")) return;
            // The node is moved out before pop_back() destroys its entry; only then is the
            // enclosing object, if there is one, on top to receive it.
            TemplateNode done = std::move(stack_.back().node);
            stack_.pop_back();
            if (stack_.empty()) {
                root_ = std::move(done);
            } else {
                // A child joins its parent when it closes, so siblings keep the order they have in
                // the text.
                stack_.back().node.children.push_back(std::move(done));
            }
            return;
        }

        static constexpr std::array<std::string_view, 6> kProperties = {
            "tag", "position", "rotation", "scale", "box", "look"};
        bool known = false;
        for (auto p : kProperties) known = known || keyword == p;
        if (!known) {
            fail("unknown keyword " + quoted(keyword));
            return;
        }
        if (stack_.empty()) {
            fail("'" + std::string(keyword) + "' outside an object");
            return;
        }
        // The property goes to the innermost open object. Once a child has closed, its parent is
        // on top again, so a property line may also stand after child objects.
        OpenObject& open = stack_.back();
        TemplateNode& node = open.node;

        if (keyword == "tag") {
            // The order of the tests matters: the word count comes first, because words_[1] is
            // read without a further check.
            if (!expectWords(keyword, 1, "one word") || !once(open, kTag, keyword)) return;
            node.tag = std::string(words_[1]);
        } else if (keyword == "position") {
            std::array<float, 3> v{};
            if (!expectWords(keyword, 3, "3 numbers") || !once(open, kPosition, keyword) ||
                !numbers(v))
                return;
            node.position = {v[0], v[1], v[2]};
        } else if (keyword == "rotation") {
            if (words_.size() != 4 && words_.size() != 5) {
                fail(
                    "'rotation' takes 4 numbers (a quaternion x y z w) or 3 (Euler degrees), "
                    "found " +
                    std::to_string(words_.size() - 1) + " word(s)");
                return;
            }
            if (!once(open, kRotation, keyword)) return;
            // The word count chooses the form: five words are a quaternion, four are Euler angles
            // that are converted at once. The tree holds only the quaternion.
            if (words_.size() == 5) {
                std::array<float, 4> q{};
                if (!numbers(q)) return;
                // The products are taken as double, so float rounding does not eat into the
                // tolerance tested next.
                double len2 = double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] +
                              double(q[3]) * q[3];
                // Allows for rounded decimals: 0 0.7071 0 0.7071 has length about 0.99999 and
                // passes, while 0 0.7 0 0.7 has about 0.98995 and fails. The values are stored as
                // given, not normalised.
                if (std::fabs(std::sqrt(len2) - 1.0) > 1e-3) {
                    fail("'rotation' quaternion is not of unit length");
                    return;
                }
                node.rotation = {q[0], q[1], q[2], q[3]};
            } else {
                std::array<float, 3> e{};
                if (!numbers(e)) return;
                node.rotation = Quat::fromEulerDegrees(e[0], e[1], e[2]);
            }
        } else if (keyword == "scale") {
            if (words_.size() != 2 && words_.size() != 4) {
                fail("'scale' takes 3 numbers (or 1 for a uniform scale), found " +
                     std::to_string(words_.size() - 1) + " word(s)");
                return;
            }
            if (!once(open, kScale, keyword)) return;
            if (words_.size() == 2) {
                std::array<float, 1> s{};
                if (!numbers(s)) return;
                // A single number serves all three axes: "scale 2" gives 2, 2, 2.
                node.scale = {s[0], s[0], s[0]};
            } else {
                std::array<float, 3> s{};
                if (!numbers(s)) return;
                node.scale = {s[0], s[1], s[2]};
            }
            // A flat or mirrored object has no volume to collide with: a maze of them is one
            // the ball rolls straight through.
            if (!(node.scale.x > 0 && node.scale.y > 0 && node.scale.z > 0)) {
                fail("'scale' must be above 0 on every axis");
                return;
            }
        } else if (keyword == "box") {
            // Eight words are the keyword, six numbers and the flag. With seven there is no
            // words_[7], so the flag is looked at only when trigger is true.
            bool trigger = words_.size() == 8;
            if (words_.size() != 7 && !trigger) {
                fail(
                    "'box' takes 6 numbers (centre x y z, size x y z) and optionally 'trigger', "
                    "found " +
                    std::to_string(words_.size() - 1) + " word(s)");
                return;
            }
            if (trigger && words_[7] != "trigger") {
                fail("'box' expects 'trigger' after its 6 numbers, found " + quoted(words_[7]));
                return;
            }
            if (!once(open, kBox, keyword)) return;
            std::array<float, 6> v{};
            if (!numbers(v)) return;
            // Only the size, the last three numbers, has to be positive; the centre may lie
            // anywhere within the range number() allows.
            if (!(v[3] > 0 && v[4] > 0 && v[5] > 0)) {
                fail("'box' size must be above 0 on every axis");
                return;
            }
            node.box = TemplateBox{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, trigger};
        } else {  // look
            // "look none" sets the same bit as any other look, so a second look line is refused
            // even after it.
            if (!expectWords(keyword, 1, "one of none, floor, wall, goal") ||
                !once(open, kLook, keyword))
                return;
            std::string_view look = words_[1];
            if (look == "none") {
                node.look = TemplateLook::None;
            } else if (look == "floor") {
                node.look = TemplateLook::Floor;
            } else if (look == "wall") {
                node.look = TemplateLook::Wall;
            } else if (look == "goal") {
                node.look = TemplateLook::Goal;
            } else {
                fail("unknown look " + quoted(look) + " (none, floor, wall or goal)");
            }
        }
    }

    std::string_view text_;
    int line_ = 0;
    std::string error_;
    std::vector<std::string_view> words_;
    std::vector<OpenObject> stack_;
    std::optional<TemplateNode> root_;
};

// --- writer ---

void appendNumber(std::string& out, float v) {
    // 32 characters are ample: the shortest form of a float needs a sign, at most nine digits, a
    // point and a short exponent.
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) {
        // Writing a digit even on failure keeps the number of words on the line right, which the
        // reader insists on.
        out += '0';
        return;
    }
    out.append(buf, ptr);
}

// Always gives exactly one word. "My Wall" becomes "My_Wall", since a space would make a second
// word, "#1" becomes "_1", since it would start a comment, and an empty name becomes "_". Reading
// gives back the replaced form.
void appendWord(std::string& out, const std::string& word) {
    if (word.empty()) {
        out += '_';
        return;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        bool bad = c == ' ' || isControl(c) || (i == 0 && c == '#');
        out += bad ? '_' : word[i];
    }
}

void indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void appendVec(std::string& out, const Vec3& v) {
    appendNumber(out, v.x);
    out += ' ';
    appendNumber(out, v.y);
    out += ' ';
    appendNumber(out, v.z);
}

// With no default case, a compiler that warns about unhandled enum values can point here when a
// look is added. None, and any value not listed, ends up as "none".
std::string_view lookName(TemplateLook look) {
    switch (look) {
        case TemplateLook::Floor:
            return "floor";
        case TemplateLook::Wall:
            return "wall";
        case TemplateLook::Goal:
            return "goal";
        case TemplateLook::None:
            break;
    }
    return "none";
}

// Calls itself for each child, so the call depth equals the nesting of the tree. An object's own
// properties come before its children, and depth only sets the indentation, which the reader
// ignores.
void writeNode(std::string& out, const TemplateNode& node, int depth) {
    indent(out, depth);
    out += "object ";
    appendWord(out, node.name);
    out += '\n';
    const int inner = depth + 1;
    if (!node.tag.empty()) {
        indent(out, inner);
        out += "tag ";
        appendWord(out, node.tag);
        out += '\n';
    }
    indent(out, inner);
    out += "position ";
    appendVec(out, node.position);
    out += '\n';
    // A property left out here stays as the reader's new TemplateNode has it. The values tested
    // here and below must therefore match the defaults of TemplateNode, or a tree would change
    // when written and read again.
    if (!(node.rotation == Quat{})) {
        indent(out, inner);
        out += "rotation ";
        appendNumber(out, node.rotation.x);
        out += ' ';
        appendNumber(out, node.rotation.y);
        out += ' ';
        appendNumber(out, node.rotation.z);
        out += ' ';
        appendNumber(out, node.rotation.w);
        out += '\n';
    }
    if (!(node.scale == Vec3{1, 1, 1})) {
        indent(out, inner);
        out += "scale ";
        appendVec(out, node.scale);
        out += '\n';
    }
    if (node.box) {
        indent(out, inner);
        out += "box ";
        appendVec(out, node.box->center);
        // The wider gap sets the centre apart from the size for a human eye; split() skips any run
        // of blanks.
        out += "  ";
        appendVec(out, node.box->size);
        if (node.box->isTrigger) out += " trigger";
        out += '\n';
    }
    if (node.look != TemplateLook::None) {
        indent(out, inner);
        out += "look ";
        out += lookName(node.look);
        out += '\n';
    }
    for (const TemplateNode& child : node.children) writeNode(out, child, inner);
    indent(out, depth);
    out += "end\n";
}

}  // namespace

// The result is either the whole tree or a message, never a partial tree: a failed parse drops the
// nodes built so far.
Result<TemplateNode> parseTemplate(std::string_view text) {
    try {
        return Parser(text).run();
    } catch (const std::exception& e) {
        // Only allocation can throw in here; report it rather than let it escape.
        return Result<TemplateNode>::failure(std::string("template could not be read: ") +
                                             e.what());
    }
}

std::string writeTemplate(const TemplateNode& root, std::string_view headerComment) {
    std::string out;
    std::size_t pos = 0;
    // Each line of the header becomes a comment line: "a\n\nb" gives "# a", "#" and "# b". A final
    // newline adds no extra line, and an empty header adds nothing.
    while (pos < headerComment.size()) {
        std::size_t eol = headerComment.find('\n', pos);
        if (eol == std::string_view::npos) eol = headerComment.size();
        std::string_view line = headerComment.substr(pos, eol - pos);
        out += '#';
        if (!line.empty()) out += ' ';
        // The condition groups as (control and not tab) ? ' ' : c, so a '\r' from a CRLF header
        // turns into a space and tabs are kept.
        for (char c : line) out += isControl(static_cast<unsigned char>(c)) && c != '\t' ? ' ' : c;
        out += '\n';
        pos = eol + 1;
    }
    writeNode(out, root, 0);
    return out;
}

}  // namespace engine
