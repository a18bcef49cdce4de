#pragma once
// A template is an object tree kept as readable text in the resource store (the 105 maze levels
// are templates). This header is the in-memory form and the reader/writer of the text form; the
// resource store turns a parsed tree into live objects (see resource_store.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// What a node's box draws as; the renderer picks a look per kind.
enum class TemplateLook { None, Floor, Wall, Goal };

struct TemplateBox {
    Vec3 center;       // local to the node
    Vec3 size;         // full extents
    bool isTrigger = false;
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
};

struct TemplateParseResult {
    std::optional<TemplateNode> root;  // set on success
    std::string error;                 // set on failure: what is wrong, with its line number
};

// Never throws; rejects anything malformed with a readable error.
TemplateParseResult parseTemplate(std::string_view text);
std::string writeTemplate(const TemplateNode& root, std::string_view headerComment = {});

}  // namespace engine
