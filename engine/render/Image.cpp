/*
 * Decodes PNG bytes into straight RGBA8 pixels and encodes them back, turning bad input away
 * before it costs much memory. A load empties the image, then checks the byte count, signature,
 * header size and chunk layout, and only then lets libpng decode into a fresh buffer. The members
 * are set last, so a failed load leaves an empty image. File loads end in the byte loader, which
 * shares its header check with the size queries. Saving encodes in memory first and hands the
 * finished bytes to FileUtils.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {
namespace {

// One log line for a picture over the limits, naming them.
bool withinLimits(uint32_t width, uint32_t height, std::string_view sourceName, const Image::Limits& limits) {
    if (width == 0 || height == 0) {
        log::warn("Image: '", sourceName, "' has a bad size ", width, "x", height);
        return false;
    }
    // Both limits matter: by default 8192x8192 passes the side check, but its 67,108,864 pixels
    // exceed the 16,777,216 allowed. The product is taken in 64 bits, since 65536 x 65536 would
    // wrap to 0 in 32.
    if (width > static_cast<uint32_t>(limits.maxSide) || height > static_cast<uint32_t>(limits.maxSide) ||
        uint64_t{width} * height > limits.maxPixels) {
        log::warn("Image: '", sourceName, "' is ", width, "x", height, ", too large to load (at most ",
                  limits.maxSide, " a side and ", limits.maxPixels, " pixels)");
        return false;
    }
    return true;
}

// Assembled byte by byte, so `p` needs no alignment; the caller makes sure that four bytes are
// there.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// libpng sizes some buffers from what a chunk claims before reading it, and inflates the
// compressed text and colour-profile chunks with no cap of ours: a 100-byte file can ask for a
// gigabyte. So the chunks are walked first: each must fit in the bytes, and the compressed
// ancillary ones (iCCP, zTXt, iTXt; nothing drawn needs them) are left out of what libpng sees.
// Returns the reason when the bytes are refused; `kept` gets a copy only when a chunk was left out.
std::string checkChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& kept) {
    auto isLeftOut = [](const uint8_t* name) {
        return std::memcmp(name, "iCCP", 4) == 0 || std::memcmp(name, "zTXt", 4) == 0 ||
               std::memcmp(name, "iTXt", 4) == 0;
    };
    bool leaveOut = false;
    size_t at = 8;
    // A chunk's length and name take 8 bytes. A shorter tail just ends the walk, and libpng judges
    // whether the picture is complete.
    while (at + 8 <= size) {
        uint64_t length = readBigEndian32(data + at);
        // The 12 is length, name and checksum, 4 bytes each. A chunk at 8 claiming 1000 bytes in a
        // 100-byte file would end at 1020, so it is refused.
        if (length > 0x7fffffffu || at + 12 + length > size) return "a chunk runs past the end of the file";
        leaveOut = leaveOut || isLeftOut(data + at + 4);
        bool last = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (last) break;
    }
    if (!leaveOut) return {};
    kept.assign(data, data + 8);
    // This second walk repeats no bounds check, because the first one vetted each chunk up to
    // `at`. Bytes after IEND are not copied.
    for (size_t chunk = 8; chunk + 12 <= at;) {
        size_t whole = 12 + readBigEndian32(data + chunk);
        if (!isLeftOut(data + chunk + 4)) kept.insert(kept.end(), data + chunk, data + chunk + whole);
        chunk += whole;
    }
    return {};
}

}  // namespace

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
    // A buffer that does not match the size gives an empty image: 2x3 needs exactly 24 bytes.
    if (width_ <= 0 || height_ <= 0 || rgba_.size() != static_cast<size_t>(width_) * height_ * 4) {
        width_ = height_ = 0;
        rgba_.clear();
    }
}

bool Image::loadFile(const std::string& path, const Limits& limits) {
    *this = Image();
    std::vector<uint8_t> bytes;
    FileUtils::ReadResult read = FileUtils::readFileCapped(path, limits.maxFileBytes, bytes);
    if (read == FileUtils::ReadResult::Missing) {
        log::warn("Image: cannot open '", path, "'");
        return false;
    }
    if (read != FileUtils::ReadResult::Ok) {
        log::warn("Image: '", path, "' ", FileUtils::describe(read, limits.maxFileBytes), "; not loaded");
        return false;
    }
    return loadPngBytes(bytes.data(), bytes.size(), path, limits);
}

// `data` must not point into this image's own pixels, because they are released before it is read.
bool Image::loadPngBytes(const uint8_t* data, size_t size, std::string_view sourceName, const Limits& limits) {
    *this = Image();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        log::warn("Image: '", sourceName, "' is not a PNG");
        return false;
    }
    if (size > limits.maxFileBytes) {
        log::warn("Image: '", sourceName, "' is ", size, " bytes, too large to load (at most ", limits.maxFileBytes, ")");
        return false;
    }
    int headerWidth = 0, headerHeight = 0;   // checked before libpng allocates anything
    if (!readPngSizeFromBytes(data, size, sourceName, &headerWidth, &headerHeight, limits)) return false;
    std::vector<uint8_t> kept;
    if (std::string refused = checkChunks(data, size, kept); !refused.empty()) {
        log::warn("Image: cannot decode '", sourceName, "': ", refused);
        return false;
    }
    // When a chunk was dropped, `kept` holds at least the signature, so empty means the caller's
    // bytes serve as they are. libpng reads from this memory until the decode ends, so `kept` must
    // live as long.
    if (!kept.empty()) {
        data = kept.data();
        size = kept.size();
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        log::warn("Image: cannot decode '", sourceName, "': ", image.message);
        png_image_free(&image);
        return false;
    }
    // Checked again on libpng's own figures, as these set the size of the allocation below. From
    // here each early return must free what libpng holds for the open read.
    if (!withinLimits(image.width, image.height, sourceName, limits)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;   // any colour type and depth becomes straight RGBA8
    // PNG_IMAGE_SIZE depends on image.format, so the format has to be set first; 100x50 in RGBA
    // takes 20,000 bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows, top first. No background colour is needed because the
    // output keeps its alpha.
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

std::vector<uint8_t> Image::encodePng(bool withAlpha, Compression compression) const {
    if (isEmpty()) {
        log::warn("Image: no picture to encode");
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (compression == Compression::Fast) image.flags |= PNG_IMAGE_FLAG_FAST;
    const uint8_t* source = rgba_.data();
    std::vector<uint8_t> rgb;
    // Alpha is dropped, not blended: a pixel (200, 0, 0, 0) is written as plain (200, 0, 0).
    if (!withAlpha) {
        rgb.resize(static_cast<size_t>(width_) * height_ * 3);
        for (size_t i = 0, n = rgb.size() / 3; i < n; ++i)
            std::copy_n(&rgba_[i * 4], 3, &rgb[i * 3]);
        source = rgb.data();
    }
    // The worst case size, so that the picture is compressed once.
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
    // Holds the buffer's capacity going in and the size of the PNG coming out, to which `out` is
    // then cut.
    png_alloc_size_t written = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &written, 0, source, 0, nullptr)) {
        log::warn("Image: cannot encode a ", width_, "x", height_, " PNG: ", image.message);
        png_image_free(&image);
        return {};
    }
    out.resize(written);
    return out;
}

bool Image::savePngAtomically(const std::string& path, bool withAlpha, Compression compression) const {
    std::vector<uint8_t> bytes = encodePng(withAlpha, compression);
    // encodePng has logged the reason by now, and the target file has not been touched.
    if (bytes.empty()) return false;
    return FileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool Image::readPngSize(const std::string& path, int* width, int* height, const Limits& limits) {
    // Opened the way every file is (in the data folder: never through a link).
    int fd = FileUtils::openFile(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) log::warn("Image: '", path, "' is a link, and links in the data folder are not followed");
        else log::warn("Image: cannot open '", path, "'");
        return false;
    }
    struct stat info {};
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; such a thing is turned
    // away here. Asking the descriptor, not the path, means that what is checked is what is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        log::warn("Image: '", path, "' is not a file");
        return false;
    }
    if (static_cast<uintmax_t>(info.st_size) > limits.maxFileBytes) {
        ::close(fd);
        log::warn("Image: '", path, "' is ", static_cast<uintmax_t>(info.st_size), " bytes, too large to load (at most ",
                  limits.maxFileBytes, ")");
        return false;
    }
    uint8_t head[24] = {};
    size_t got = 0;
    // read() may give fewer bytes than asked or be interrupted by a signal, hence the loop. A file
    // under 24 bytes leaves `got` short, and the header check refuses it.
    while (got < sizeof head) {
        ssize_t read = ::read(fd, head + got, sizeof head - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<size_t>(read);
    }
    ::close(fd);
    return readPngSizeFromBytes(head, got, path, width, height, limits);
}

bool Image::readPngSizeFromBytes(const uint8_t* data, size_t size, std::string_view sourceName, int* width,
                                 int* height, const Limits& limits) {
    // Signature (8), then the first chunk: length (4), "IHDR" (4), width (4), height (4).
    if (!data || size < 24 || png_sig_cmp(data, 0, 8) != 0 ||
        !std::equal(data + 12, data + 16, reinterpret_cast<const uint8_t*>("IHDR"))) {
        log::warn("Image: '", sourceName, "' is not a PNG");
        return false;
    }
    uint32_t w = readBigEndian32(data + 16), h = readBigEndian32(data + 20);
    if (!withinLimits(w, h, sourceName, limits)) return false;
    // Either pointer may be null, and neither is written when the check fails.
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    return true;
}

void Image::premultiply(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100.
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>((rgba[c] * a + 127) / 255);
    }
}

void Image::unpremultiply(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        // Rounds to nearest too, but the trip back can lose a step: 100 at alpha 128 gives 25564 /
        // 128 = 199, not 200. The cap catches colours above their alpha (200 at alpha 100 would
        // give 510), and alpha 0 becomes black without a division.
        for (int c = 0; c < 3; ++c)
            rgba[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[c] * 255u + a / 2) / a));
    }
}

}  // namespace engine
