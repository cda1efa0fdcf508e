// Render textures: what is drawn lands where it was placed and shows centred on the node; the
// erasing blend clears what a stamp covers; pixels read back top row first.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::pixelNear;
using engine::test::readPixel;
using render_test::block;

namespace {
// Draws into render textures and checks the result in two ways: by reading the texture's pixels
// back and by showing it on the screen. Drawing goes between begin and end, and the pixels are
// read only after end. Points are given with y up from the bottom, but the image read back has its
// top row first, so the tests turn y over before they call pixelOf. The last test covers sizes
// that give no picture, where the same calls must be harmless.
class RenderTextureTest : public engine::test::GLTest {};

// Counts y from the top and does not turn it over; for a point with y up, pass height - 1 - y.
Color4B pixelOf(const Image& image, int x, int yFromTop) {
    const uint8_t* p = &image.getData()[(static_cast<size_t>(yFromTop) * image.getWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST_F(RenderTextureTest, PictureShowsCentredOnTheNodeTheRightWayUp) {
    RefPtr<RenderTexture> picture = RenderTexture::create(100, 80);
    ASSERT_TRUE(picture);
    picture->begin();
    block(5, 5, 10, 10, {255, 0, 0, 255})->visit();     // bottom left of the picture
    block(5, 65, 10, 10, {0, 255, 0, 255})->visit();    // top left
    picture->end();

    Image read = picture->readPixels();
    // The red block spans y 5 to 15 from the bottom, so y = 10 is row 80 - 1 - 10 = 69. The green
    // one at y = 70 is row 9.
    EXPECT_TRUE(pixelNear(pixelOf(read, 10, 80 - 1 - 10), {255, 0, 0, 255}, 0)) << "read back top row first";
    EXPECT_TRUE(pixelNear(pixelOf(read, 10, 80 - 1 - 70), {0, 255, 0, 255}, 0));

    picture->setPosition(200, 300);   // covers (150, 260) to (250, 340)
    beginScreenFrame();
    picture->visit(renderer(), DrawState{});
    // Screen point (160, 270) less the picture's corner (150, 260) is (10, 10), inside the red
    // block.
    EXPECT_TRUE(pixelNear(readPixel(160, 270), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(160, 330), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(240, 300), {0, 0, 0, 0}, 0)) << "transparent where nothing was drawn";
    EXPECT_TRUE(pixelNear(readPixel(140, 270), {0, 0, 0, 0}, 0)) << "outside the picture";
    endScreenFrame();
}

TEST_F(RenderTextureTest, EraseBlendClearsWhereTheStampIsOpaque) {
    // A 20x20 stamp at the centre, with an opaque core and a half-transparent right half.
    std::vector<uint8_t> stampPixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) stampPixels.insert(stampPixels.end(), {255, 255, 255, uint8_t(x < 10 ? 255 : 128)});
    RefPtr<Texture2D> stampTexture = Texture2D::createWithImage(Image(20, 20, stampPixels));
    ASSERT_TRUE(stampTexture);

    RefPtr<RenderTexture> picture = RenderTexture::create(64, 64);
    ASSERT_TRUE(picture);
    // Starts from opaque blue, so both the colour and the alpha that the stamp takes away can be
    // seen.
    picture->beginWithClear(0, 0, 1, 1);
    RefPtr<Sprite> stamp = Sprite::createWithTexture(stampTexture);
    // Erasing scales what is already there by one minus the stamp's alpha. Under alpha 128, 255
    // becomes 255 - 128 = 127 in blue and alpha alike; the stamp's white is not added.
    stamp->setBlendFunc(BlendFunc::ERASE);
    stamp->setPosition(32, 32);   // covers 22..42
    stamp->visit();
    picture->end();

    Image read = picture->readPixels();
    struct Case { int x, y; Color4B expected; const char* why; };
    // The stamp starts at x = 22, so x = 25 is its column 3, opaque, and x = 39 its column 17,
    // half transparent.
    const Case cases[] = {
        {25, 32, {0, 0, 0, 0}, "under the opaque part: fully transparent"},
        {39, 32, {0, 0, 127, 127}, "under the half-transparent part: half left"},
        {10, 32, {0, 0, 255, 255}, "beside the stamp: unchanged"},
        {32, 50, {0, 0, 255, 255}, "above the stamp: unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(pixelNear(pixelOf(read, c.x, 63 - c.y), c.expected));
    }
}

TEST_F(RenderTextureTest, OneThatCannotBeMadeIsANodeThatDrawsAndSavesNothing) {
    // No width, a negative height, and a width of 1048576.
    for (auto [wide, high] : {std::pair{0, 80}, std::pair{100, -1}, std::pair{1 << 20, 4}}) {
        SCOPED_TRACE(std::to_string(wide) + "x" + std::to_string(high));
        RefPtr<RenderTexture> picture = RenderTexture::create(wide, high);
        ASSERT_TRUE(picture) << "callers never check for null";
        EXPECT_FALSE(picture->hasPicture());
        // With no picture to draw into, begin and end must still pair up, and the block between
        // them must not turn up elsewhere.
        picture->begin();
        block(5, 5, 10, 10, {255, 0, 0, 255})->visit();
        picture->end();
        picture->clear(1, 1, 1, 1);
        EXPECT_TRUE(picture->readPixels().isEmpty());
        EXPECT_FALSE(picture->saveToFile("/tmp/never-written.png"));
        beginScreenFrame();
        // Opaque black ground: a stray red block or white clear would change the pixel read below.
        renderer().clear({0, 0, 0, 1});
        picture->setPosition(50, 50);
        picture->visit(renderer(), DrawState{});
        EXPECT_TRUE(pixelNear(readPixel(50, 50), {0, 0, 0, 255}, 0)) << "nothing drawn where it stands";
    }
}
