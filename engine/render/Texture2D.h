// Texture2D: one RGBA8 GL texture holding a premultiplied picture, with its size in pixels.
// Created from a decoded Image (premultiplied on upload) or from premultiplied pixels.
// Texture coordinates: v = 0 is the picture's top row (images are stored top row first).
//
// A picture may live in a page: a larger texture holding several pictures side by side, each
// with its edge pixels repeated once around it, so that the renderer joins their quads into one
// draw call (TextureCache packs the pictures it loads). Its GL name is then the page's, and
// texture coordinates go through getU / getV, which give the page's coordinates of a pixel
// position within the picture.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    // Returns null (and logs) when the GL texture cannot be made.
    [[nodiscard]] static RefPtr<Texture2D> createWithImage(const Image& image);
    // pixels: width*height RGBA8, premultiplied, top row first; may be null (uninitialised).
    [[nodiscard]] static RefPtr<Texture2D> createWithPremultipliedPixels(const uint8_t* pixels, int width, int height);
    ~Texture2D() override;

    uint32_t getName() const { return page_ ? page_->name_ : name_; }   // the GL texture id
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }

    // True when every pixel given to it has alpha 255 (false for a texture made without pixels,
    // such as a render target's): such a picture drawn over something hides it wholly.
    bool isOpaque() const { return opaque_; }

    // Replaces the pixels (premultiplied RGBA8, top row first), same size.
    void updatePixels(const uint8_t* pixels);

    // Texture coordinates of a position in the picture, in pixels from its top left.
    float getU(float pixelX) const {
        return page_ ? (static_cast<float>(pageX_) + pixelX) / static_cast<float>(page_->width_)
                     : pixelX / static_cast<float>(width_);
    }
    float getV(float pixelY) const {
        return page_ ? (static_cast<float>(pageY_) + pixelY) / static_cast<float>(page_->height_)
                     : pixelY / static_cast<float>(height_);
    }

    // The page the picture lives in (null: its own texture) and where: the picture's top-left
    // pixel in the page.
    const Texture2D* getPage() const { return page_.get(); }
    int getPageX() const { return pageX_; }
    int getPageY() const { return pageY_; }
    // Moves the picture into a page at (x, y), where its pixels (and their repeated edges) were
    // copied already; its own texture, or its place in its old page, is released.
    void moveToPage(const RefPtr<Texture2D>& page, int x, int y);

    const std::string& getPath() const { return path_; }   // the file it came from, if any
    void setPath(std::string path) { path_ = std::move(path); }

    // Render textures draw upside down into their own texture; their pictures are flipped in v.
    bool isFlippedVertically() const { return flippedVertically_; }
    void setFlippedVertically(bool flipped) { flippedVertically_ = flipped; }

private:
    Texture2D() = default;
    uint32_t name_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool flippedVertically_ = false;
    bool opaque_ = false;
    std::string path_;
    RefPtr<Texture2D> page_;
    int pageX_ = 0, pageY_ = 0;
};

}  // namespace engine
