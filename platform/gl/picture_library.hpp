#pragma once
// The overlay's pictures: Image.picture "name" is assets/pictures/<name>.png. Pictures up to
// kLayerSize on a side share one layered texture (one layer each, with mipmaps), so a screen
// full of icons draws in one call; larger ones (backgrounds) get a texture of their own. A
// picture that is missing or damaged is logged once and drawn as a placeholder.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/bitmap.hpp"

namespace gl {

struct PictureRef {
    int layer = -1;        // in the layered texture, or -1
    unsigned texture = 0;  // a texture of its own when layer is -1
};

class PictureSource {
  public:
    virtual ~PictureSource() = default;
    virtual PictureRef picture(const std::string& name) = 0;
};

class PictureLibrary : public PictureSource {
  public:
    static constexpr int kLayerSize = 512;
    static constexpr std::size_t kMaxLayers = 256;  // what every GL 3.3 / GLES 3.0 driver allows

    explicit PictureLibrary(std::filesystem::path directory);
    ~PictureLibrary() override;
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    PictureRef picture(const std::string& name) override;
    // Sends new layers to the GPU; call before drawing.
    void upload();
    unsigned layerTexture() const { return layerTexture_; }

    // The placeholder's look: a soft grey checker.
    static Bitmap placeholder();

  private:
    PictureRef addLayer(Bitmap image);
    PictureRef addTexture(const Bitmap& image);

    std::filesystem::path directory_;
    std::unordered_map<std::string, PictureRef> byName_;
    std::vector<Bitmap> layers_;  // CPU copies, so the texture can grow
    std::vector<unsigned> ownTextures_;
    unsigned layerTexture_ = 0;
    int layerCapacity_ = 0;
    int uploadedLayers_ = 0;
    PictureRef placeholder_;
    bool havePlaceholder_ = false;
};

}  // namespace gl
