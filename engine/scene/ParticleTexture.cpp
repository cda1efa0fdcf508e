/*
 * Finds the texture of a particle effect, first as a named image file and then as an image
 * embedded in the plist as text. The embedded path runs through base64 decoding, unpacking of gzip
 * or zlib data, a look at the PNG header and at last the real decode, and stops at the first stage
 * that fails. Text length, inflated size and picture sides are each capped before the next,
 * costlier stage. Failures travel up as a reason string, which load() joins into one message.
 */
#include "engine/scene/ParticleTexture.h"

#include <cstring>
#include <filesystem>

#include <zlib.h>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleConfig.h"

namespace engine::particle_texture {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool startsWith(const std::vector<uint8_t>& bytes, const uint8_t* prefix, size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

// Recognised in both byte orders just to give a clearer message, as TIFF data is refused either
// way.
bool isTiff(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kLittle[4] = {0x49, 0x49, 0x2A, 0x00};
    static constexpr uint8_t kBig[4] = {0x4D, 0x4D, 0x00, 0x2A};
    return startsWith(bytes, kLittle, 4) || startsWith(bytes, kBig, 4);
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would
// overflow an int. The bytes 00 00 08 00 give 2048.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Inflates in 64 KiB pieces so that the total can be checked after each one. Once inflateInit2()
// has succeeded, each way out must call inflateEnd() or zlib's memory leaks.
bool inflateCapped(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, std::string& error) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {   // +32: accept a gzip or a zlib header
        error = "cannot start inflating the embedded texture";
        return false;
    }
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    out.clear();
    uint8_t chunk[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            // Z_BUF_ERROR: no progress possible, the input ended before the stream did.
            error = (status == Z_BUF_ERROR) ? "embedded texture is truncated (compressed data ends early)"
                                            : std::string("embedded texture is corrupt (") +
                                                  (stream.msg ? stream.msg : "inflate error") + ")";
            inflateEnd(&stream);
            return false;
        }
        size_t produced = sizeof chunk - stream.avail_out;
        // Never trust the size in the trailer: stop as soon as the output passes the cap.
        if (out.size() + produced > kMaxInflatedSize) {
            error = "embedded texture too large (inflated size over 16 MiB)";
            inflateEnd(&stream);
            return false;
        }
        out.insert(out.end(), chunk, chunk + produced);
        // With no input left and nothing produced, another pass could not get further, so this
        // keeps the loop from spinning.
        if (status == Z_OK && stream.avail_in == 0 && produced == 0) {
            error = "embedded texture is truncated (compressed data ends early)";
            inflateEnd(&stream);
            return false;
        }
    }
    inflateEnd(&stream);
    return true;
}

// A texture name from the file is outside input: no absolute paths, no ".." components.
bool isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
    // Compares whole path components, so "a..b.png" passes while "fx/../b.png" is refused.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

// Looks beside the plist first, then in the search paths. A neighbouring file that exists but
// cannot be decoded ends the search, so a file of the same name elsewhere does not quietly take
// its place.
RefPtr<Texture2D> loadNamedFile(const std::string& name, const std::string& plistPath, std::string& reason) {
    if (!isSafeRelativeName(name)) {
        reason = "texture name '" + name + "' is refused (absolute or with '..')";
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::path besidePlist = std::filesystem::path(plistPath).parent_path() / name;
    if (!plistPath.empty() && std::filesystem::is_regular_file(besidePlist, ec)) {
        std::filesystem::path full = std::filesystem::absolute(besidePlist, ec);
        if (RefPtr<Texture2D> texture = TextureCache::getInstance().addImage(full.lexically_normal().string()))
            return texture;
        reason = "texture '" + name + "' could not be decoded";
        return nullptr;
    }
    if (!FileUtils::getInstance().fullPathForFilename(name).empty()) {
        if (RefPtr<Texture2D> texture = TextureCache::getInstance().addImage(name)) return texture;
        reason = "texture '" + name + "' could not be decoded";
        return nullptr;
    }
    reason = "texture '" + name + "' not found";
    return nullptr;
}

}  // namespace

// Collects six bits per digit and emits a byte whenever eight are ready: four digits leave 6, 4, 2
// and 0 bits waiting and yield three bytes. White space is skipped anywhere, as the text may be
// wrapped over lines.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (text.size() > kMaxBase64Length) {
        error = "embedded texture text is longer than 8 MiB";
        return false;
    }
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0, digits = 0, padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int digit = base64Digit(c);
        if (digit < 0 || padding > 0) {
            error = digit < 0 ? "embedded texture is not valid base64 (bad character)"
                              : "embedded texture is not valid base64 ('=' before the end)";
            return false;
        }
        ++digits;
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<uint8_t>((bits >> bitCount) & 0xFF));
        }
    }
    // One digit left over holds 6 bits, too few for a byte, so it is an error. Two or three left
    // over may go without padding or must have exactly 2 or 1 '=' signs; full groups take none.
    int tail = digits % 4;
    bool paddingFits = padding == 0 || (padding == 4 - tail && tail >= 2);
    if (tail == 1 || !paddingFits || digits == 0) {
        error = "embedded texture is not valid base64 (bad length or padding)";
        return false;
    }
    return true;
}

bool unpackEmbedded(const std::vector<uint8_t>& packed, std::vector<uint8_t>& png, std::string& error) {
    if (packed.size() >= 2 && packed[0] == 0x1F && packed[1] == 0x8B) return inflateCapped(packed, png, error);
    // A zlib header has no fixed signature, so its rules are tested: method 8, window code up to
    // 7, and both bytes as one number divisible by 31. For 0x78 0x9C that is 30876 = 31 * 996.
    if (packed.size() >= 2 && (packed[0] & 0x0F) == 8 && (packed[0] >> 4) <= 7 &&
        (packed[0] * 256 + packed[1]) % 31 == 0)
        return inflateCapped(packed, png, error);
    if (startsWith(packed, kPngSignature, 8)) {
        png = packed;
        return true;
    }
    error = isTiff(packed) ? "embedded TIFF not supported" : "unknown embedded data (not gzip, zlib or PNG)";
    return false;
}

bool decodeEmbeddedImage(std::string_view base64, const std::string& sourceName, Image& image,
                         std::string& error) {
    std::vector<uint8_t> packed, png;
    if (!decodeBase64(base64, packed, error) || !unpackEmbedded(packed, png, error)) return false;
    // Needed although unpackEmbedded() knows PNG, because inflated data can hold anything.
    if (!startsWith(png, kPngSignature, 8)) {
        error = isTiff(png) ? "embedded TIFF not supported" : "embedded texture is not a PNG";
        return false;
    }
    // Check the header before libpng allocates anything for the pixels.
    if (png.size() < 24 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        error = "embedded PNG has no header";
        return false;
    }
    uint32_t width = readBigEndian32(png.data() + 16), height = readBigEndian32(png.data() + 20);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "embedded PNG is " + std::to_string(width) + " x " + std::to_string(height) +
                " (must be 1..2048 each way)";
        return false;
    }
    if (!image.loadPngBytes(png.data(), png.size(), sourceName)) {
        error = "embedded PNG could not be decoded";
        return false;
    }
    return true;
}

// A named file wins over the embedded copy. If the name fails but the copy works, the effect still
// loads and the reason becomes a warning; if both fail, the error gives both reasons.
RefPtr<Texture2D> load(const ParticleConfig& config, const std::string& plistPath, const std::string& logPrefix,
                       std::string& error) {
    std::string fileReason;
    if (!config.textureFileName.empty()) {
        if (RefPtr<Texture2D> texture = loadNamedFile(config.textureFileName, plistPath, fileReason)) return texture;
    }
    if (!config.textureImageData.empty()) {
        const std::string key = plistPath + "#embedded";
        // The key comes from the plist path, so a later effect from the same file can reuse the
        // cached texture and skip the decoding.
        RefPtr<Texture2D> texture = TextureCache::getInstance().getTextureForKey(key);
        std::string embeddedReason;
        if (!texture) {
            Image image;
            if (decodeEmbeddedImage(config.textureImageData, key, image, embeddedReason)) {
                texture = TextureCache::getInstance().addImage(image, key);
                if (!texture) embeddedReason = "embedded texture could not be uploaded";
            }
        }
        if (texture) {
            if (!fileReason.empty()) log::warn(logPrefix, fileReason, "; using the embedded copy");
            return texture;
        }
        error = "texture: " + (fileReason.empty() ? embeddedReason : fileReason + ", and " + embeddedReason);
        return nullptr;
    }
    error = "texture: " + fileReason;
    return nullptr;
}

}  // namespace engine::particle_texture
