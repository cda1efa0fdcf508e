// Texture2D: one RGBA8 GL texture holding a premultiplied picture, with its size in pixels.
// Created from a decoded Image (premultiplied on upload) or from premultiplied pixels.
// Texture coordinates: v = 0 is the picture's top row (images are stored top row first).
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

    uint32_t getName() const { return name_; }   // the GL texture id
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }

    // Replaces the pixels (premultiplied RGBA8, top row first), same size.
    void updatePixels(const uint8_t* pixels);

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
    std::string path_;
};

}  // namespace engine
