// ParticleTexture: finds the picture of a particle effect: the named file (beside the ".plist",
// then the search paths) or the embedded base64 image (gzip, zlib or raw PNG, inflated under a cap).
// Failures give null / false and a reason for the caller's one log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

class Image;
struct ParticleConfig;

namespace particle_texture {

constexpr size_t kMaxBase64Length = 8u << 20;
constexpr size_t kMaxInflatedSize = 16u << 20;
constexpr int kMaxSide = 2048;

// Strict standard base64; whitespace anywhere is skipped, '=' only as final padding.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out, std::string& error);
// gzip or zlib stream (first stream only, later bytes ignored), or raw PNG bytes passed through.
bool unpackEmbedded(const std::vector<uint8_t>& packed, std::vector<uint8_t>& png, std::string& error);
// textureImageData text to a decoded image; sourceName names it in libpng's messages.
bool decodeEmbeddedImage(std::string_view base64, const std::string& sourceName, Image& image,
                         std::string& error);

// The effect's texture following the file-first order; plistPath is the file's full path.
// Logs when a missing named file falls back to the embedded copy (logPrefix starts the line).
RefPtr<Texture2D> load(const ParticleConfig& config, const std::string& plistPath,
                       const std::string& logPrefix, std::string& error);

}  // namespace particle_texture
}  // namespace engine
