// The particle file reader: the property list, the effect's settings and checks, and the
// embedded texture (base64, then gzip, zlib or raw PNG, then the PNG header and pixels).
#include "engine/render/Image.h"
#include "engine/scene/ParticleConfig.h"
#include "engine/scene/ParticleTexture.h"
#include "engine/scene/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::asText(data, size);
    std::string error;
    engine::Value tree = engine::PropertyList::read(text, error);
    (void)tree;
    engine::ParticleConfig config;
    if (!engine::ParticleConfig::parse(text, "fuzz.plist", config, error)) return 0;
    if (!config.textureImageData.empty()) {
        engine::Image image;
        engine::particle_texture::decodeEmbeddedImage(config.textureImageData, "fuzz.plist#embedded", image, error);
    }
    return 0;
}
