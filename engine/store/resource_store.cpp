/*
 * Turns template files into cached trees and those trees into live objects. loadTemplate checks
 * the path, reads and parses the file and keeps the result; instantiate then walks the tree, and
 * its caller must first rule out a null template. Trees are shared as const, so one can be
 * instanced many times.
 */
#include "engine/store/resource_store.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/store/data_file.hpp"

namespace engine {
namespace {

// Without a box the renderer keeps its own default centre and size. Looks start static, and only
// Goal undoes that.
void addLook(GameObject& o, const TemplateNode& node) {
    if (node.look == TemplateLook::None) return;
    auto* r = o.addComponent<MeshRenderer>();
    r->isStatic = true;
    if (node.box) {
        r->center = node.box->center;
        r->size = node.box->size;
    }
    switch (node.look) {
        case TemplateLook::Floor:
            r->material = "floor";
            r->color = {0.42f, 0.55f, 0.36f, 1};
            break;
        case TemplateLook::Wall:
            r->material = "wall";
            r->color = {0.83f, 0.72f, 0.55f, 1};
            break;
        case TemplateLook::Goal:
            r->material = "goal";
            r->shape = MeshShape::Star;
            r->color = {1.0f, 0.84f, 0.1f, 1};
            r->isStatic = false;  // it spins
            break;
        case TemplateLook::None:
            break;
    }
}

}  // namespace

ResourceStore::ResourceStore(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}

// The loop runs one step past the end so that the last part is checked like the others. In
// "a/../b" the slash at index 4 closes the part "..", which is refused.
bool ResourceStore::validPath(std::string_view path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/')
        return false;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string_view part = path.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        char c = path[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::shared_ptr<const TemplateNode> ResourceStore::loadTemplate(std::string_view path) {
    // A hit may be null: that is the remembered mark of an unusable template.
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (!validPath(path)) {
        Log::error("resource path refused: \"" + std::string(path) + "\"");
        return nullptr;
    }
    const std::string name(path);
    // The path must have passed validPath by now, since joining an absolute path would discard the
    // asset folder.
    DataFileRead read = readDataFile(assetsDir_ / "resources" / (name + ".txt"), kTemplateMaxBytes);
    // Returns before the cache entry is made, so a missing template is looked for, and logged, at
    // each ask.
    if (read.outcome == DataFileRead::Outcome::Missing) {
        Log::warning("no template at " + name);
        return nullptr;
    }
    // A template that cannot be used stays unusable for the run: it is not read again on every
    // ask (the asset folder does not change under a running game), and it is logged once.
    std::shared_ptr<const TemplateNode>& cached = cache_[name];
    if (read.outcome != DataFileRead::Outcome::Read) {
        Log::error("template " + name + " " + read.why);
        return nullptr;
    }
    Result<TemplateNode> parsed = parseTemplate(read.text);
    if (!parsed.ok()) {
        Log::error("template " + name + " is malformed: " + parsed.error());
        return nullptr;
    }
    // `cached` refers to the map's entry, so this replaces the null that the failure returns above
    // leave there.
    cached = std::make_shared<const TemplateNode>(std::move(parsed.value()));
    return cached;
}

// Builds the object before its children, as each child needs it for a parent. Every level of the
// recursion opens and closes its own batch inside its parent's, so a return added in between must
// still call endBatch.
GameObject* ResourceStore::instantiate(World& world, const TemplateNode& node, GameObject* parent) {
    world.beginBatch();
    GameObject* o = world.createObject(node.name, parent);
    o->setTag(node.tag);
    o->setLocalPosition(node.position);
    o->setLocalRotation(node.rotation);
    o->setLocalScale(node.scale);
    if (node.box) {
        auto* box = o->addComponent<BoxCollider>();
        box->center = node.box->center;
        box->size = node.box->size;
        box->isTrigger = node.box->isTrigger;
    }
    addLook(*o, node);
    for (const TemplateNode& child : node.children) instantiate(world, child, o);
    world.endBatch();
    return o;
}

}  // namespace engine
