// Image: a decoded picture in memory, RGBA8 with straight (not premultiplied) alpha, top row first.
// Loads and encodes PNG through libpng; a bad or missing file gives an empty image and one log line.
// A picture over the size limits below is refused from its header, before its pixels are allocated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Image {
public:
    // Twice the largest picture the game draws (the 4108-wide contact sheet aside, assets are
    // screen-sized), and under what a GLES 3 texture may be on most drivers.
    static constexpr int kMaxSide = 8192;
    static constexpr size_t kMaxPixels = size_t{4096} * 4096;   // 64 MiB of RGBA
    // A PNG of kMaxPixels cannot honestly be larger than its raw pixels plus some room.
    static constexpr size_t kMaxFileBytes = kMaxPixels * 4 + (1u << 20);

    // The size limits of one load; a caller may ask for tighter ones (the gallery does).
    struct Limits {
        int maxSide = kMaxSide;
        size_t maxPixels = kMaxPixels;
        size_t maxFileBytes = kMaxFileBytes;
    };

    Image() = default;
    Image(int width, int height, std::vector<uint8_t> rgba);

    // Decodes a PNG file (a full path) or PNG bytes; false and one log line naming the source on failure.
    bool loadFile(const std::string& path) { return loadFile(path, Limits{}); }
    bool loadFile(const std::string& path, const Limits& limits);
    bool loadPngBytes(const uint8_t* data, size_t size, std::string_view sourceName) {
        return loadPngBytes(data, size, sourceName, Limits{});
    }
    bool loadPngBytes(const uint8_t* data, size_t size, std::string_view sourceName, const Limits& limits);

    // Fast trades some size for about half the encoding time (a saved picture reaches the disk
    // sooner); Default is libpng's usual compression.
    enum class Compression { Default, Fast };
    // Encodes to PNG bytes; withAlpha false writes RGB.
    std::vector<uint8_t> encodePng(bool withAlpha, Compression compression = Compression::Default) const;
    // Writes a PNG next to the target and renames it into place, so the target is whole or absent.
    bool savePngAtomically(const std::string& path, bool withAlpha,
                           Compression compression = Compression::Default) const;

    // Reads only the signature and the header chunk: the picture's size, without decoding it.
    // False (one log line) for a file that is not a PNG or is over the limits.
    static bool readPngSize(const std::string& path, int* width, int* height) {
        return readPngSize(path, width, height, Limits{});
    }
    static bool readPngSize(const std::string& path, int* width, int* height, const Limits& limits);
    // The same check on bytes already read (at least the first 24 of the file).
    static bool readPngSizeFromBytes(const uint8_t* data, size_t size, std::string_view sourceName, int* width,
                                     int* height, const Limits& limits);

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
