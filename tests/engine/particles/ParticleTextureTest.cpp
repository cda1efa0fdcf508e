// Embedded particle textures: base64 of gzip, zlib or raw PNG decodes; broken, hostile and
// unsupported data is refused with its reason (no GL needed: decoding stops at the Image).
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/render/Image.h"
#include "engine/scene/ParticleTexture.h"
#include "ParticleTestSupport.h"

using namespace engine;

namespace {

// Builds embedded texture text from a real PNG and checks what the decoder accepts and how it
// refuses the rest. Bytes come from readFile, may be compressed by deflateBytes and are turned
// into text by base64, the reverse of the path decodeEmbeddedImage takes. Damaging the bytes at a
// chosen stage decides which step has to refuse them. Each refusal is matched by a fragment of its
// error text, so a row can't pass by failing for another reason.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// windowBits 31: gzip wrapper, 15: zlib wrapper.
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& input, int windowBits) {
    // Zeroing matters: null allocator fields tell zlib to use its own memory functions.
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With room for the worst case, the single deflate
    // call with Z_FINISH below can complete without a loop.
    std::vector<uint8_t> out(deflateBound(&stream, input.size()) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written; leftover
    // zeros would otherwise be encoded too.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Writing the test as i + 2 < size avoids subtracting from an unsigned size, which would wrap
    // for fewer than two bytes. Three bytes become four characters: "ABC" gives "QUJD".
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
        // 57 bytes make 19 groups, or 76 characters, and the last group of each such run starts at
        // offset 54. Longer texts thus contain line breaks and indents that the decoder has to
        // skip.
        if (i % 57 == 54) out += "\n  ";   // wrapped at 76 characters, as editors write it
    }
    // One byte left over: its 8 bits need two characters, and two '=' fill the group. Two bytes
    // left need three characters and one '='.
    if (i + 1 == bytes.size()) {
        uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

TEST(EmbeddedTexture, DecodesGzipZlibAndRawPng) {
    const std::vector<uint8_t> png = readFile(particle_test::fixture("dot.png"));
    ASSERT_FALSE(png.empty());
    struct Case { std::string text; const char* why; };
    const Case cases[] = {
        {base64(deflateBytes(png, 31)), "gzip, as the editors write"},
        {base64(deflateBytes(png, 15)), "zlib, from some tools"},
        {base64(png), "an uncompressed PNG"},
        {"\n\t" + base64(deflateBytes(png, 31)) + "  \n", "whitespace around the text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Image image;
        std::string error;
        ASSERT_TRUE(particle_texture::decodeEmbeddedImage(c.text, "test#embedded", image, error)) << error;
        EXPECT_EQ(image.getWidth(), 16);
        EXPECT_EQ(image.getHeight(), 16);
    }
}

TEST(EmbeddedTexture, RefusesBrokenOrHostileData) {
    particle_test::LogCapture quiet;
    const std::vector<uint8_t> png = readFile(particle_test::fixture("dot.png"));
    std::vector<uint8_t> gzip = deflateBytes(png, 31);
    std::vector<uint8_t> truncated(gzip.begin(), gzip.begin() + static_cast<long>(gzip.size() / 2));
    std::vector<uint8_t> corrupt = gzip;
    // Starts past the 10-byte gzip header, so the data is still recognised as gzip and the fault
    // shows up only while inflating.
    for (size_t i = 12; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
    // 1024 zero bytes beyond 16 MiB, which deflate to a tiny fraction of that, so the text itself
    // stays far below the text limit.
    const std::vector<uint8_t> bomb = deflateBytes(std::vector<uint8_t>((16u << 20) + 1024, 0), 31);
    const std::vector<uint8_t> tiff = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 0, 0};
    std::vector<uint8_t> hugePng = png;   // header claims 3000 x 16; refused before decoding
    // A PNG keeps its width big-endian in bytes 16 to 19: 0x0BB8 = 11 × 256 + 184 = 3000.
    hugePng[16] = 0; hugePng[17] = 0; hugePng[18] = 0x0B; hugePng[19] = 0xB8;
    std::vector<uint8_t> badPng = png;
    // 40 bytes keep the signature and the whole size header (8 + 25 = 33), so the size check
    // passes and decoding is what fails.
    badPng.resize(40);
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};

    struct Case { std::string data; const char* reason; const char* why; };
    const Case cases[] = {
        {"!!!!" + base64(gzip), "not valid base64", "characters outside the alphabet"},
        {"QUJD=RUY=", "'=' before the end", "padding in the middle"},
        {"QUJDR", "bad length", "a dangling character"},
        {base64(truncated), "truncated", "gzip cut in half"},
        {base64(corrupt), "corrupt", "gzip with scrambled data"},
        {base64(bomb), "too large (inflated size over 16 MiB)", "a decompression bomb"},
        {base64(tiff), "embedded TIFF not supported", "a raw TIFF"},
        {base64(deflateBytes(tiff, 31)), "embedded TIFF not supported", "a gzipped TIFF"},
        {base64(text), "unknown embedded data", "plain text"},
        {base64(deflateBytes(text, 31)), "not a PNG", "gzipped text"},
        {base64(hugePng), "must be 1..2048", "a PNG header over 2048 wide"},
        {base64(badPng), "could not be decoded", "a PNG cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Image image;
        std::string error;
        EXPECT_FALSE(particle_texture::decodeEmbeddedImage(c.data, "test#embedded", image, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
        // A refused image has to stay empty, including where a header had already been read.
        EXPECT_TRUE(image.isEmpty());
    }
}

TEST(EmbeddedTexture, RefusesTextOver8MiB) {
    std::vector<uint8_t> out;
    std::string error;
    // The length is a multiple of four and 'A' is in the alphabet, so size is the only ground for
    // refusal.
    EXPECT_FALSE(particle_texture::decodeBase64(std::string((8u << 20) + 4, 'A'), out, error));
    EXPECT_NE(error.find("8 MiB"), std::string::npos) << error;
}
