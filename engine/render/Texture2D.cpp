/*
 * Uploads premultiplied RGBA8 pixels to GL textures, rewrites them and frees them. A picture
 * starts with its own texture in name_; moveToPage frees that, sets name_ to 0 and keeps a
 * reference to the page, whose name getName then gives. Updates and the destructor depend on which
 * of the two holds. Renderer::textureWillChange comes before a finished texture is rewritten or
 * deleted, so that draws already gathered still use the old pixels. Creation, updates and deletion
 * need the GL context current.
 */
#include "engine/render/Texture2D.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/system/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Stops at the first alpha below 255. Null pixels count as not opaque, since their content is
// unknown.
bool allOpaque(const uint8_t* pixels, size_t count) {
    if (!pixels) return false;
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

RefPtr<Texture2D> Texture2D::createWithImage(const Image& image) {
    if (image.isEmpty()) {
        log::warn("Texture2D: no picture to make a texture of");
        return nullptr;
    }
    // A copy, because premultiply works in place and the caller's image is const.
    std::vector<uint8_t> pixels = image.getData();
    Image::premultiply(pixels.data(), pixels.size() / 4);
    return createWithPremultipliedPixels(pixels.data(), image.getWidth(), image.getHeight());
}

RefPtr<Texture2D> Texture2D::createWithPremultipliedPixels(const uint8_t* pixels, int width, int height) {
    static GLint maxSize = 0;   // the same for every context the process makes
    if (maxSize == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        log::warn("Texture2D: cannot make a ", width, "x", height, " texture (GL allows up to ", maxSize, ")");
        return nullptr;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        log::warn("Texture2D: no GL texture (is a GL context current?)");
        return nullptr;
    }
    const bool checked = Renderer::checksEachAllocation();
    // Empties GL's queue of older errors, so that the one read after the upload belongs to this
    // texture.
    if (checked)
        while (glGetError() != GL_NO_ERROR) {
        }
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLenum error = checked ? glGetError() : GL_NO_ERROR;
    if (error != GL_NO_ERROR) {
        log::warn("Texture2D: GL error 0x", std::hex, error, " making a ", std::dec, width, "x", height, " texture");
        glDeleteTextures(1, &name);
        return nullptr;
    }
    Renderer::textureWillChange(name);   // GL gives a name again once its texture is gone
    RefPtr<Texture2D> texture(new Texture2D());
    texture->name_ = name;
    texture->width_ = width;
    texture->height_ = height;
    // The cast comes before the product, so the pixel count is computed in size_t, not int.
    texture->opaque_ = allOpaque(pixels, static_cast<size_t>(width) * height);
    return texture;
}

Texture2D::~Texture2D() {
    if (!name_) return;   // a picture in a page: the page owns the GL texture
    Renderer::textureWillChange(name_);
    glDeleteTextures(1, &name_);
}

void Texture2D::updatePixels(const uint8_t* pixels) {
    if (!pixels || getName() == 0) return;
    // For a picture in a page this is the page's name, so gathered draws of its neighbours go out
    // too.
    Renderer::textureWillChange(getName());
    opaque_ = allOpaque(pixels, static_cast<size_t>(width_) * height_);
    glBindTexture(GL_TEXTURE_2D, getName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!page_) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        // In a page: the picture with its edges repeated once around it.
        const int wide = width_ + 2, high = height_ + 2;
        std::vector<uint8_t> padded(static_cast<size_t>(wide) * high * 4);
        for (int y = 0; y < high; ++y) {
            // Clamping repeats the edge: with height_ 3, high is 5 and rows 0 to 4 read picture
            // rows 0, 0, 1, 2, 2.
            const int fromY = std::clamp(y - 1, 0, height_ - 1);
            for (int x = 0; x < wide; ++x) {
                const int fromX = std::clamp(x - 1, 0, width_ - 1);
                std::memcpy(&padded[(static_cast<size_t>(y) * wide + x) * 4],
                            pixels + (static_cast<size_t>(fromY) * width_ + fromX) * 4, 4);
            }
        }
        // Starts one pixel up and left of the picture, so pageX_ and pageY_ must be at least 1.
        glTexSubImage2D(GL_TEXTURE_2D, 0, pageX_ - 1, pageY_ - 1, wide, high, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Copies no pixels: the caller must have done so, as the picture's own texture is deleted here.
void Texture2D::moveToPage(const RefPtr<Texture2D>& page, int x, int y) {
    if (!page || page.get() == this) return;
    if (name_) {
        Renderer::textureWillChange(name_);
        glDeleteTextures(1, &name_);
        name_ = 0;
    } else if (page_) {
        Renderer::textureWillChange(page_->name_);
    }
    // Drops the reference to an old page, whose texture goes once nothing else holds it.
    page_ = page;
    pageX_ = x;
    pageY_ = y;
}

}  // namespace engine
