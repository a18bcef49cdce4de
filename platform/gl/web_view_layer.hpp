#pragma once
// The window's web pages as textures: each page image is uploaded when its pixels change (only
// the part that changed, when the texture holds the version before; one texture per page, its BGRA
// bytes read as RGBA with red and blue swapped by the texture, so no byte is touched on the way),
// and handed to the overlay as a quad at the page's rectangle. A page that is gone loses its
// texture.

#include <map>
#include <vector>

#include "engine/core/math.hpp"
#include "platform/gl/page_image.hpp"

namespace gl {

struct OverlayPage {
    engine::Vec2 topLeft;
    engine::Vec2 size;
    unsigned texture = 0;
};

class WebViewLayer {
  public:
    WebViewLayer() = default;
    ~WebViewLayer();
    WebViewLayer(const WebViewLayer&) = delete;
    WebViewLayer& operator=(const WebViewLayer&) = delete;

    // Needs the GL context current.
    const std::vector<OverlayPage>& update(const std::vector<PageImage>& images);

  private:
    struct Texture {
        unsigned name = 0;
        int width = 0, height = 0;
        std::uint64_t version = 0;
    };
    std::map<int, Texture> textures_;
    std::vector<OverlayPage> pages_;
};

}  // namespace gl
