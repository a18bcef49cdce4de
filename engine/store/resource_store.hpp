#pragma once
// The resource store: templates by path ("Prefabs/Niveles/laberinto12"), read from the asset
// folder's resources/ as text, parsed once and kept, and instanced as live objects.
// A path is only ever a name inside the store: anything that could leave it (an absolute path,
// "..", odd characters) is refused.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/template.hpp"

namespace engine {

class GameObject;
class World;

class ResourceStore {
  public:
    explicit ResourceStore(std::filesystem::path assetsDir);

    // The template, or none (logged) when it is missing, not a regular file, larger than
    // kTemplateMaxBytes or malformed. A template that is there but unusable is remembered as
    // such: asked again, it gives none at once, without reading the file or logging again.
    std::shared_ptr<const TemplateNode> loadTemplate(std::string_view path);
    // Live objects for a template: the root at the template's position and rotation, no parent.
    GameObject* instantiate(World& world, const TemplateNode& node, GameObject* parent = nullptr);

    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    static bool validPath(std::string_view path);

  private:
    std::filesystem::path assetsDir_;
    std::map<std::string, std::shared_ptr<const TemplateNode>, std::less<>> cache_;
};

}  // namespace engine
