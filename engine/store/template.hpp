#pragma once
// A template is an object tree kept as readable text in the resource store (the 105 maze levels
// are templates). This header is the in-memory form and the reader/writer of the text form; the
// resource store turns a parsed tree into live objects (see resource_store.hpp).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/result.hpp"

namespace engine {

// What a node's box draws as; the renderer picks a look per kind.
enum class TemplateLook { None, Floor, Wall, Goal };

struct TemplateBox {
    Vec3 center;  // local to the node
    Vec3 size;    // full extents
    bool isTrigger = false;
    friend bool operator==(const TemplateBox&, const TemplateBox&) = default;
};

struct TemplateNode {
    std::string name;
    std::string tag;  // empty: untagged
    Vec3 position;    // local to the parent (for the root: where the instance is created)
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::optional<TemplateBox> box;  // a static box collider (or trigger volume)
    TemplateLook look = TemplateLook::None;
    std::vector<TemplateNode> children;
    friend bool operator==(const TemplateNode&, const TemplateNode&) = default;
};

// The text form, one statement per line ('#' at the start of a word comments out the rest of
// the line; blank lines are ignored):
//
//   object <name>                       opens a node; its properties and children follow
//     tag <tag>                         optional
//     position <x> <y> <z>              optional, default 0 0 0
//     rotation <x> <y> <z> <w>          optional unit quaternion (or <x> <y> <z>: Euler degrees)
//     scale <x> <y> <z>                 optional, default 1 1 1 (or one number: uniform)
//     box <cx> <cy> <cz> <sx> <sy> <sz> [trigger]    optional: centre, then full size
//     look none|floor|wall|goal         optional, default none
//     object ... end                    children, in order
//   end
//
// Names and tags are single words. Each property appears at most once per node. Numbers are
// decimal, finite and within +-kTemplateMaxMagnitude; box sizes and scales are above 0 on every
// axis. Exactly one root object; nothing but comments after its end. kTemplateMaxBytes is the one
// size limit of a template: of the text here and of the file the resource store reads.
inline constexpr int kTemplateMaxDepth = 64;                // the root is depth 1
inline constexpr std::size_t kTemplateMaxBytes = 1u << 20;  // a level is a few tens of KB
inline constexpr float kTemplateMaxMagnitude = 1e6f;        // metres; larger is a typo

// The root node. Never throws; rejects anything malformed with a readable error ("line 12: ...").
Result<TemplateNode> parseTemplate(std::string_view text);
// Writes the text form (parseTemplate reads it back equal). Each line of `headerComment` becomes
// a '#' comment at the top. A name or tag that is not a single word is written with its
// blanks and control characters replaced by '_' (an empty name as "_"), since the text form
// cannot hold it.
std::string writeTemplate(const TemplateNode& root, std::string_view headerComment = {});

}  // namespace engine
