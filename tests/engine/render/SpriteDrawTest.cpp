// Sprites on the screen: premultiplied colour from tint and opacity, picture orientation,
// flips and texture rectangles, batching into draw calls, and sprites of missing files.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::pixelNear;
using engine::test::readPixel;
using render_test::solidTexture;

namespace {
// Draws sprites into a screen frame and checks single pixels and the renderer's counters. Pixels
// are read while the frame is open; the draw call and quad counts are read after endScreenFrame,
// since they describe the last finished frame. Source colours are given with straight alpha and
// the pixels expected on the screen are premultiplied. Most scenes are small pictures placed by
// spriteAt, whose position is the sprite's centre.
class SpriteDrawTest : public engine::test::GLTest {};

RefPtr<Sprite> spriteAt(Texture2D* texture, float x, float y, float scale = 1) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(x, y);
    sprite->setScale(scale);
    return sprite;
}
}  // namespace

TEST_F(SpriteDrawTest, TintAndOpacityGiveThePremultipliedPixel) {
    struct Case {
        Color4B texel;        // straight
        Color3B tint;
        uint8_t opacity;
        uint8_t parentOpacity;   // cascaded by the parent
        Color4B expected;     // premultiplied, over a transparent target
        const char* why;
    };
    // In the fourth row alpha is 128 * 128 / 255, about 64, and full red premultiplied by it is 64
    // too. The last row reaches the same 64 through the parent's opacity and the sprite's own.
    const Case cases[] = {
        {{255, 255, 255, 255}, {255, 128, 0}, 255, 255, {255, 128, 0, 255}, "tint multiplies RGB"},
        {{200, 100, 50, 255}, {128, 255, 255}, 255, 255, {100, 100, 50, 255}, "tint scales the texel"},
        {{255, 255, 255, 255}, {255, 255, 255}, 128, 255, {128, 128, 128, 128}, "opacity scales all channels"},
        {{255, 0, 0, 128}, {255, 255, 255}, 128, 255, {64, 0, 0, 64}, "opacity on a half-transparent texel"},
        {{255, 255, 255, 255}, {0, 255, 0}, 255, 128, {0, 128, 0, 128}, "a cascading parent's opacity"},
        {{255, 255, 255, 255}, {255, 255, 255}, 128, 128, {64, 64, 64, 64}, "own and cascaded opacity multiply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Texture2D> texture = solidTexture(4, 4, c.texel);
        RefPtr<Node> parent = Node::create();
        // Without this the parent's opacity would not reach the sprite, and the last two cases
        // would come out too strong.
        parent->setCascadeOpacityEnabled(true);
        parent->setOpacity(c.parentOpacity);
        // 4 texels at scale 5 make 20 pixels around (50, 50), so the sprite covers 40 to 60 and
        // pixel 60 is the first one outside.
        RefPtr<Sprite> sprite = spriteAt(texture.get(), 50, 50, 5);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        parent->addChild(sprite);

        beginScreenFrame();
        parent->visit(renderer(), DrawState{});
        EXPECT_TRUE(pixelNear(readPixel(50, 50), c.expected));
        EXPECT_TRUE(pixelNear(readPixel(60, 60), {0, 0, 0, 0}, 0)) << "outside the 20x20 sprite";
        endScreenFrame();
    }
}

TEST_F(SpriteDrawTest, PictureKeepsItsOrientationThroughFlipsAndRects) {
    // 4x4 picture of 2x2 blocks, top row first: red green / blue white. Drawn one texel a pixel,
    // so every pixel samples one texel.
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Row 0 is the top of the picture, so y < 2 gives the red and green blocks.
            Color4B c = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    RefPtr<Texture2D> texture = Texture2D::createWithImage(Image(4, 4, pixels));
    ASSERT_TRUE(texture);

    struct Case {
        bool flipX, flipY;
        Rect rect;   // empty: the whole picture
        Color4B topLeft, topRight, bottomLeft, bottomRight;
        const char* why;
    };
    // Rects are in texels from the top left: {2, 0, 2, 2} is the green block and {0, 2, 4, 2} the
    // lower two rows. In the last row the flip in y changes nothing, because both rows of that
    // rect are alike.
    const Case cases[] = {
        {false, false, {}, red, green, blue, white, "as the picture is stored, top row up"},
        {true, false, {}, green, red, white, blue, "flipped in x"},
        {false, true, {}, blue, white, red, green, "flipped in y"},
        {false, false, {2, 0, 2, 2}, green, green, green, green, "rect from the top left: the green block"},
        {false, false, {0, 2, 4, 2}, blue, white, blue, white, "rect of the bottom row"},
        {true, true, {0, 2, 4, 2}, white, blue, white, blue, "flips apply within the rect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Sprite> sprite = spriteAt(texture.get(), 100, 100);
        // A width of 0 marks a case without a rect; the sprite then keeps the whole picture.
        if (c.rect.size.width > 0) sprite->setTextureRect(c.rect);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // The corners come from the sprite's box because a rect changes its size. The whole
        // picture covers 98 to 102, so the outermost pixels are 98 and 101; the maximum is an edge
        // and not a pixel, hence the - 1.
        Rect box = sprite->getBoundingBox();
        int left = static_cast<int>(box.getMinX()), right = static_cast<int>(box.getMaxX()) - 1;
        int bottom = static_cast<int>(box.getMinY()), top = static_cast<int>(box.getMaxY()) - 1;
        beginScreenFrame();
        sprite->visit(renderer(), DrawState{});
        EXPECT_TRUE(pixelNear(readPixel(left, top), c.topLeft, 0));
        EXPECT_TRUE(pixelNear(readPixel(right, top), c.topRight, 0));
        EXPECT_TRUE(pixelNear(readPixel(left, bottom), c.bottomLeft, 0));
        EXPECT_TRUE(pixelNear(readPixel(right, bottom), c.bottomRight, 0));
        EXPECT_TRUE(pixelNear(readPixel(left - 1, bottom), {0, 0, 0, 0}, 0)) << "nothing beside the sprite";
        endScreenFrame();
    }
}

TEST_F(SpriteDrawTest, ConsecutiveSpritesSharingStateBatchIntoOneDrawCall) {
    RefPtr<Texture2D> first = solidTexture(8, 8, {255, 0, 0, 255});
    RefPtr<Texture2D> second = solidTexture(8, 8, {0, 0, 255, 255});
    constexpr int kSprites = 12;
    struct Case {
        // Both functions get the sprite's index, so a case can change the texture or the blend
        // anywhere in the row.
        std::function<Texture2D*(int)> textureOf;
        std::function<BlendFunc(int)> blendOf;
        uint32_t drawCalls;
        const char* why;
    };
    auto normal = [](int) { return BlendFunc::ALPHA_PREMULTIPLIED; };
    // A batch ends where the texture or the blend changes. Alternating textures change at every
    // sprite and give 12 calls; the one additive sprite at index 6 leaves runs of 6, 1 and 5, so 3
    // calls.
    const Case cases[] = {
        {[&](int) { return first.get(); }, normal, 1, "one texture: one draw call"},
        {[&](int i) { return i % 2 ? second.get() : first.get(); }, normal, kSprites, "alternating textures"},
        {[&](int i) { return i < kSprites / 2 ? first.get() : second.get(); }, normal, 2, "two runs of textures"},
        {[&](int) { return first.get(); },
         [](int i) { return i == kSprites / 2 ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED; }, 3,
         "a different blend in the middle splits the run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> root = Node::create();
        for (int i = 0; i < kSprites; ++i) {
            // 8 pixels wide and 30 apart, the sprites do not overlap. They are batched by their
            // order and shared state, not by where they stand.
            RefPtr<Sprite> sprite = spriteAt(c.textureOf(i), 20.0f + 30 * i, 40);
            sprite->setBlendFunc(c.blendOf(i));
            root->addChild(sprite);
        }
        beginScreenFrame();
        root->visit(renderer(), DrawState{});
        endScreenFrame();
        EXPECT_EQ(renderer().getDrawCallsLastFrame(), c.drawCalls);
        // Batching joins draw calls and drops no sprite: the quads stay at 12 in each case.
        EXPECT_EQ(renderer().getQuadsLastFrame(), static_cast<uint32_t>(kSprites));
    }
}

TEST_F(SpriteDrawTest, SpriteOfAMissingFileIsEmptyAndDrawsNothing) {
    const std::string missing = std::string(CRUSTAROO_TEST_FIXTURES) + "/render/no-such-picture.png";
    render_test::LogCapture log;
    RefPtr<Sprite> sprite = Sprite::create(missing);
    EXPECT_FALSE(sprite->hasPicture());
    EXPECT_EQ(sprite->getContentSize(), Size());
    // An assertion, because the next check reads lines[0].
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no-such-picture.png"), std::string::npos) << log.lines[0];

    sprite->setPosition(50, 50);
    beginScreenFrame();
    sprite->visit(renderer(), DrawState{});
    EXPECT_TRUE(pixelNear(readPixel(50, 50), {0, 0, 0, 0}, 0));
    endScreenFrame();
    // The empty sprite does not even issue a draw call, which a transparent pixel alone would not
    // prove.
    EXPECT_EQ(renderer().getDrawCallsLastFrame(), 0u);
}

TEST_F(SpriteDrawTest, OpaqueAndSeeThroughSpritesOfOneBatchShowWhatIsBelowRightly) {
    // Over a blue ground, sprites one texel a pixel; a 4x4 picture whose left half is clear
    // tells an opaque picture from one that is not. Every case is one batch of two sprites.
    const Color4B red{255, 0, 0, 255};
    std::vector<uint8_t> halfClear;
    // Columns 0 and 1 have alpha 0 but keep red in their straight colour, so a picture wrongly
    // drawn as opaque could not pass for a clear one.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) halfClear.insert(halfClear.end(), {255, 0, 0, static_cast<uint8_t>(x < 2 ? 0 : 255)});
    RefPtr<Texture2D> opaque = solidTexture(4, 4, red);
    RefPtr<Texture2D> seeThrough = Texture2D::createWithImage(Image(4, 4, halfClear));
    ASSERT_TRUE(opaque && seeThrough);
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_FALSE(seeThrough->isOpaque());
    EXPECT_FALSE(solidTexture(4, 4, {255, 0, 0, 254})->isOpaque()) << "one level short of opaque";
    // A texture may be made without pixels, to be filled later; until then it must not count as
    // opaque.
    EXPECT_FALSE(Texture2D::createWithPremultipliedPixels(nullptr, 4, 4)->isOpaque()) << "no pixels yet";

    const Color4B blue{0, 0, 255, 255};
    struct Case {
        Texture2D* texture;
        Color3B tint;
        uint8_t opacity;   // of the second sprite; the first is white and opaque
        Color4B left, right;   // the second sprite's left and right halves
        const char* why;
    };
    // At half opacity red gives 255 * 128 / 255 = 128 and the blue ground keeps 255 - 128 = 127,
    // with alpha back at 255. The tint without red turns the red picture black but leaves it
    // opaque.
    const Case cases[] = {
        {opaque.get(), {255, 255, 255}, 255, red, red, "opaque picture, white: the picture"},
        {opaque.get(), {0, 255, 255}, 255, {0, 0, 0, 255}, {0, 0, 0, 255}, "opaque picture, tinted: the tint"},
        {opaque.get(), {255, 255, 255}, 128, {128, 0, 127, 255}, {128, 0, 127, 255}, "half opacity: blended"},
        {seeThrough.get(), {255, 255, 255}, 255, blue, red, "clear texels show the ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> root = Node::create();
        root->addChild(render_test::block(0, 0, 200, 200, blue));
        // Stays white and opaque in every case, so the batch mixes it with a second sprite that
        // may need blending.
        root->addChild(spriteAt(c.texture, 50, 50));
        RefPtr<Sprite> second = spriteAt(c.texture, 100, 100);
        second->setColor(c.tint);
        second->setOpacity(c.opacity);
        root->addChild(second);
        beginScreenFrame();
        root->visit(renderer(), DrawState{});
        // The second sprite covers 98 to 102, so pixel 99 is in its left half and 101 in its right
        // half.
        EXPECT_TRUE(pixelNear(readPixel(99, 100), c.left, 1));
        EXPECT_TRUE(pixelNear(readPixel(101, 100), c.right, 1));
        EXPECT_TRUE(pixelNear(readPixel(51, 50), red, 0)) << "the first sprite";
        EXPECT_TRUE(pixelNear(readPixel(120, 120), blue, 0)) << "the ground beside them";
        endScreenFrame();
        // Tint and opacity differ between the two sprites without splitting their batch; only the
        // untextured ground needs a call of its own.
        EXPECT_EQ(renderer().getDrawCallsLastFrame(), 2u) << "the ground, then both sprites";
    }

    // New pixels with a clear part make the picture see-through again.
    opaque->updatePixels(halfClear.data());
    // The answer follows the current pixels: updatePixels must work it out again and not keep what
    // was found at creation.
    EXPECT_FALSE(opaque->isOpaque());
}
