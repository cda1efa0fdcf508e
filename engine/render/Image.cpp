#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {
namespace {
// Larger pictures than any screen are refused before their pixels are allocated.
constexpr png_uint_32 kMaxSide = 16384;
}

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
    if (width_ <= 0 || height_ <= 0 || rgba_.size() != static_cast<size_t>(width_) * height_ * 4) {
        width_ = height_ = 0;
        rgba_.clear();
    }
}

bool Image::loadFile(const std::string& path) {
    *this = Image();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log::warn("Image: cannot open '", path, "'");
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        log::warn("Image: cannot read '", path, "'");
        return false;
    }
    return loadPngBytes(bytes.data(), bytes.size(), path);
}

bool Image::loadPngBytes(const uint8_t* data, size_t size, std::string_view sourceName) {
    *this = Image();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        log::warn("Image: '", sourceName, "' is not a PNG");
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        log::warn("Image: cannot decode '", sourceName, "': ", image.message);
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        log::warn("Image: '", sourceName, "' is ", image.width, "x", image.height, ", too large to load");
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;   // any colour type and depth becomes straight RGBA8
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        log::warn("Image: cannot decode '", sourceName, "': ", image.message);
        png_image_free(&image);
        return false;
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    rgba_ = std::move(pixels);
    return true;
}

std::vector<uint8_t> Image::encodePng(bool withAlpha) const {
    if (isEmpty()) {
        log::warn("Image: no picture to encode");
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const uint8_t* source = rgba_.data();
    std::vector<uint8_t> rgb;
    if (!withAlpha) {
        rgb.resize(static_cast<size_t>(width_) * height_ * 3);
        for (size_t i = 0, n = rgb.size() / 3; i < n; ++i)
            std::copy_n(&rgba_[i * 4], 3, &rgb[i * 3]);
        source = rgb.data();
    }
    // The worst case size, so that the picture is compressed once.
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t written = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &written, 0, source, 0, nullptr)) {
        log::warn("Image: cannot encode a ", width_, "x", height_, " PNG: ", image.message);
        png_image_free(&image);
        return {};
    }
    out.resize(written);
    return out;
}

bool Image::savePngAtomically(const std::string& path, bool withAlpha) const {
    std::vector<uint8_t> bytes = encodePng(withAlpha);
    if (bytes.empty()) return false;
    return FileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool Image::readPngSize(const std::string& path, int* width, int* height) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log::warn("Image: cannot open '", path, "'");
        return false;
    }
    // Signature (8), then the first chunk: length (4), "IHDR" (4), width (4), height (4).
    uint8_t head[24] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    if (file.gcount() != sizeof head || png_sig_cmp(head, 0, 8) != 0 ||
        !std::equal(head + 12, head + 16, reinterpret_cast<const uint8_t*>("IHDR"))) {
        log::warn("Image: '", path, "' is not a PNG");
        return false;
    }
    auto bigEndian = [](const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    };
    uint32_t w = bigEndian(head + 16), h = bigEndian(head + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
        log::warn("Image: '", path, "' has a bad size ", w, "x", h);
        return false;
    }
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    return true;
}

void Image::premultiply(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>((rgba[c] * a + 127) / 255);
    }
}

void Image::unpremultiply(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            rgba[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[c] * 255u + a / 2) / a));
    }
}

}  // namespace engine
