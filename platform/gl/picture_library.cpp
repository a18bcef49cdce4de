/*
 * Loads pictures by name and hands out references the overlay can draw with. picture() reads a
 * file once, then keeps it as a layer for the shared array texture or, if it does not fit there,
 * gives it a texture of its own. Layers wait on the CPU until upload() sends them, so upload()
 * must run after the last picture() call and before drawing; own textures are created at once and
 * need a current GL context.
 */
#include "platform/gl/picture_library.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/store/resource_store.hpp"
#include "platform/gl/gl_api.hpp"

namespace gl {

// A picture is drawn at one scale over its whole quad, so the nearest mipmap level looks as a
// blend of the two nearest would, and a software rasteriser reads half the texels.
constexpr GLint kMinFilter = GL_LINEAR_MIPMAP_NEAREST;

// The mipmap levels below a picture are made here rather than by glGenerateMipmap, which a
// software rasteriser runs as a draw per level (and for every layer of the layered texture
// whenever one is added): that was a tenth of a second on the first screen with pictures.
// `send(level, image)` gets each level from the picture itself down to one pixel.
template <typename Send>
void sendWithMipmaps(const Bitmap& picture, Send send) {
    send(0, picture);
    Bitmap level = picture;
    // The chain has to reach one by one pixel for the mipmap filter to accept the texture. An 8 by
    // 8 picture gives levels 0 to 3, of 8, 4, 2 and 1 pixels.
    for (int i = 1; level.width > 1 || level.height > 1; ++i) {
        level = halved(level);
        send(i, level);
    }
}

PictureLibrary::PictureLibrary(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

PictureLibrary::~PictureLibrary() {
    if (!gl.deleteTextures) return;
    if (layerTexture_) gl.deleteTextures(1, &layerTexture_);
    if (!ownTextures_.empty()) gl.deleteTextures(GLsizei(ownTextures_.size()), ownTextures_.data());
}

Bitmap PictureLibrary::placeholder() {
    Bitmap b;
    b.width = b.height = 64;
    b.pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares of 16 pixels alternate, starting with grey 205 at the top left and white at
            // x = 16. All pixels are opaque, so premultiplying would change nothing.
            std::uint8_t v = ((x / 16 + y / 16) % 2) ? 255 : 205;
            std::uint8_t* p = b.at(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return b;
}

PictureRef PictureLibrary::picture(const std::string& name) {
    // Failures are remembered as well, so a missing picture is read and warned about once, not on
    // each frame.
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;

    std::string error;
    std::optional<Bitmap> image;
    // A rejected name is never turned into a file read.
    if (!engine::ResourceStore::validPath(name))
        error = "not a picture name";
    else
        image = readBitmap(directory_ / (name + ".png"), error);

    PictureRef ref;
    if (!image) {
        engine::Log::warning("pictures: \"" + name + "\" (" +
                             (directory_ / (name + ".png")).string() + "): " + error +
                             "; drawing a placeholder");
        // All failed names share this one layer.
        if (!havePlaceholder_) {
            placeholder_ = addLayer(placeholder());
            havePlaceholder_ = true;
        }
        ref = placeholder_;
    } else {
        // Done before any resizing or halving, so that the hidden colour of transparent pixels
        // does not bleed into the edges. It also matches the renderer's blending.
        premultiply(*image);
        if (image->width <= kLayerSize && image->height <= kLayerSize &&
            layers_.size() < kMaxLayers)
            ref = addLayer(std::move(*image));
        else
            ref = addTexture(*image);
    }
    byName_.emplace(name, ref);
    return ref;
}

PictureRef PictureLibrary::addLayer(Bitmap image) {
    // All layers of an array texture have one size, so a smaller picture is stretched to the full
    // square. The quad maps the whole layer, which brings the proportions back.
    if (image.width != kLayerSize || image.height != kLayerSize)
        image = resized(image, kLayerSize, kLayerSize);
    // The position in this list is the layer number held in references already given out, so
    // entries must not be removed or reordered. The pixels stay here because upload() sends them
    // again when the texture grows.
    layers_.push_back(std::move(image));
    return {int(layers_.size()) - 1, 0};
}

PictureRef PictureLibrary::addTexture(const Bitmap& image) {
    // Stays at 2048 if the query writes nothing.
    GLint maxSize = 2048;
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const Bitmap* source = &image;
    Bitmap smaller;
    if (image.width > maxSize || image.height > maxSize) {
        // Both sides shrink by one factor: 8192 by 4096 under a limit of 4096 becomes 4096 by
        // 2048. The lower bound of 1 keeps a very thin picture from vanishing.
        float k = float(maxSize) / float(std::max(image.width, image.height));
        smaller = resized(image, std::max(1, int(float(image.width) * k)),
                          std::max(1, int(float(image.height) * k)));
        source = &smaller;
    }
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    sendWithMipmaps(*source, [](int level, const Bitmap& image) {
        gl.texImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, image.pixels.data());
    });
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kMinFilter);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Kept so that the destructor can delete it; the reference holds just the name.
    ownTextures_.push_back(texture);
    return {-1, texture};
}

void PictureLibrary::upload() {
    int count = int(layers_.size());
    // With no layers yet this still goes on once, so that layerTexture() has a texture to bind.
    if (count == uploadedLayers_ && layerTexture_) return;
    if (!layerTexture_ || count > layerCapacity_) {
        // Grow: a new texture with room to spare, every layer sent again.
        GLint maxLayers = 256;
        gl.getIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
        // Room doubles from at least 8, so a ninth layer brings 16 and growth, which sends
        // everything again, stays rare.
        int capacity = std::max(8, layerCapacity_);
        while (capacity < count) capacity *= 2;
        capacity = std::min(capacity, int(maxLayers));
        if (layerTexture_) gl.deleteTextures(1, &layerTexture_);
        gl.genTextures(1, &layerTexture_);
        gl.bindTexture(GL_TEXTURE_2D_ARRAY, layerTexture_);
        // Reserves each level down to one pixel without data; texSubImage3D below can fill only
        // storage that exists.
        for (int level = 0, size = kLayerSize; size >= 1; ++level, size /= 2)
            gl.texImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, capacity, 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, nullptr);
        gl.texParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, kMinFilter);
        gl.texParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        layerCapacity_ = capacity;
        // The new texture is empty, so the loop below has to start again from the first layer.
        uploadedLayers_ = 0;
        count = std::min(count, capacity);
    }
    gl.bindTexture(GL_TEXTURE_2D_ARRAY, layerTexture_);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without growth just the new layers go out: with 3 sent and 5 present, layers 3 and 4.
    for (int i = uploadedLayers_; i < count; ++i)
        sendWithMipmaps(layers_[std::size_t(i)], [i](int level, const Bitmap& image) {
            gl.texSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, i, image.width, image.height, 1,
                             GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
        });
    uploadedLayers_ = count;
}

}  // namespace gl
