/*
 * Keeps one GL texture per page image id and lists the pages to draw. Each update moves the
 * textures still wanted from the old map to a new one, uploads pixels only where the version or
 * size differs, and deletes what remains in the old map. An image without pixels or with an empty
 * size is skipped, so its texture goes too. Pages come out in the order of the images.
 */
#include "platform/gl/web_view_layer.hpp"

#include "platform/gl/gl_api.hpp"

namespace gl {

WebViewLayer::~WebViewLayer() {
    if (!gl.deleteTextures) return;
    for (auto& [id, t] : textures_) gl.deleteTextures(1, &t.name);
}

// The result refers to a member that the next call clears and refills, so it holds only until
// then.
const std::vector<OverlayPage>& WebViewLayer::update(const std::vector<PageImage>& images) {
    pages_.clear();
    std::map<int, Texture> kept;
    for (const PageImage& image : images) {
        if (!image.bgra || image.pixelsWide <= 0 || image.pixelsHigh <= 0) continue;
        Texture t{};
        if (auto it = textures_.find(image.id); it != textures_.end()) {
            t = it->second;
            // Taken out of the old map so that the clean-up after the loop does not delete it.
            textures_.erase(it);
        }
        // Filters, wrapping and swizzle belong to the texture object, so setting them once at
        // creation is enough.
        if (!t.name) {
            gl.genTextures(1, &t.name);
            gl.bindTexture(GL_TEXTURE_2D, t.name);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Cairo's ARGB32 is B, G, R, A in memory: swapping red and blue makes it RGBA, on GL
            // 3.3 and GLES 3.0 alike.
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
        }
        if (t.version != image.version || t.width != image.pixelsWide ||
            t.height != image.pixelsHigh) {
            gl.bindTexture(GL_TEXTURE_2D, t.name);
            gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // GL counts the row length in pixels and the stride is in bytes, 4 a pixel: a stride
            // of 448 gives 112, even if the page is only 101 wide.
            gl.pixelStorei(GL_UNPACK_ROW_LENGTH, image.stride / 4);
            // A new size needs new storage. At the same size, going from version 7 to 8 uploads
            // just the changed rectangle, while 7 to 9 has missed a change and uploads everything.
            if (t.width != image.pixelsWide || t.height != image.pixelsHigh) {
                gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.pixelsWide, image.pixelsHigh, 0,
                              GL_RGBA, GL_UNSIGNED_BYTE, image.bgra);
                t.width = image.pixelsWide;
                t.height = image.pixelsHigh;
            } else if (t.version + 1 == image.version && image.changedWidth > 0 &&
                       image.changedHeight > 0) {
                // Only what the page painted since the texture's version.
                const std::uint8_t* from = image.bgra + std::size_t(image.changedY) * image.stride +
                                           std::size_t(image.changedX) * 4;
                gl.texSubImage2D(GL_TEXTURE_2D, 0, image.changedX, image.changedY,
                                 image.changedWidth, image.changedHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                 from);
            } else {
                gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.pixelsWide, image.pixelsHigh,
                                 GL_RGBA, GL_UNSIGNED_BYTE, image.bgra);
            }
            // Unpack settings are global to the context; a row length left here would skew later
            // uploads of other widths.
            gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
            t.version = image.version;
        }
        pages_.push_back({{image.x, image.y}, {image.width, image.height}, t.name});
        kept[image.id] = t;
    }
    for (auto& [id, t] : textures_) gl.deleteTextures(1, &t.name);
    textures_ = std::move(kept);
    return pages_;
}

}  // namespace gl
