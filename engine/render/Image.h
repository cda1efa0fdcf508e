// Image: a decoded picture in memory, RGBA8 with straight (not premultiplied) alpha, top row first.
// Loads and encodes PNG through libpng; a bad or missing file gives an empty image and one log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<uint8_t> rgba);

    // Decodes a PNG file (a full path) or PNG bytes; false and one log line naming the source on failure.
    bool loadFile(const std::string& path);
    bool loadPngBytes(const uint8_t* data, size_t size, std::string_view sourceName);

    // Encodes to PNG bytes; withAlpha false writes RGB.
    std::vector<uint8_t> encodePng(bool withAlpha) const;
    // Writes a PNG next to the target and renames it into place, so the target is whole or absent.
    bool savePngAtomically(const std::string& path, bool withAlpha) const;

    // Reads only the signature and the header chunk: the picture's size, without decoding it.
    static bool readPngSize(const std::string& path, int* width, int* height);

    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return rgba_; }
    std::vector<uint8_t>& getData() { return rgba_; }

    // Converting between straight and premultiplied alpha, in place.
    static void premultiply(uint8_t* rgba, size_t pixelCount);
    static void unpremultiply(uint8_t* rgba, size_t pixelCount);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
};

}  // namespace engine
