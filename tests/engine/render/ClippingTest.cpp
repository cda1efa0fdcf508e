// Clipping: children show only where the stencil drew (above the alpha threshold), or only
// where it did not when inverted; clips nest; it works on the screen and inside render textures,
// and each render texture clips on its own stencil.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::pixelNear;
using engine::test::readPixel;
using render_test::block;

namespace {

// Renders clipped scenes and checks single pixels of the result. drawInto takes a scene to the
// screen or into a 200x200 render texture and hands back a pixel reader, so one table of expected
// colours serves both targets. On the screen path the frame is still open when drawInto returns,
// and the test must read its pixels first and then end the frame itself. The last test skips
// ClippingNode and drives the renderer's clip calls directly, with a render texture filled in the
// middle of the clip.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kNone{0, 0, 0, 0};

class ClippingTest : public engine::test::GLTest {
protected:
    // Draws `scene` either on the screen or into a render texture of 200x200, then gives the
    // pixel at a point of that target.
    std::function<Color4B(int, int)> drawInto(bool intoRenderTexture, Node* scene) {
        // The reader looks at the live framebuffer, so the frame stays open here and the caller
        // ends it after its last read.
        if (!intoRenderTexture) {
            beginScreenFrame();
            scene->visit(renderer(), DrawState{});
            return [](int x, int y) { return readPixel(x, y); };
        }
        RefPtr<RenderTexture> target = RenderTexture::create(200, 200);
        target->begin();
        scene->visit();
        target->end();
        // The render texture is released when this function returns, so the reader keeps its own
        // copy of the pixels, captured by value.
        Image picture = target->readPixels();
        return [picture](int x, int y) {
            // The image is stored top row first while y counts up from the bottom, hence 199 - y.
            // Point (40, 70) is row 129, byte (129 * 200 + 40) * 4 = 103360.
            const uint8_t* p = &picture.getData()[(static_cast<size_t>(199 - y) * 200 + x) * 4];
            return Color4B{p[0], p[1], p[2], p[3]};
        };
    }
};

// Takes two corners, unlike block, which takes a corner and a size. The fill is opaque white, so
// as a stencil the whole rectangle counts.
RefPtr<DrawNode> rectangle(float x0, float y0, float x1, float y1) {
    RefPtr<DrawNode> node = DrawNode::create();
    node->drawSolidRect({x0, y0}, {x1, y1}, Color4F{1, 1, 1, 1});
    return node;
}

}  // namespace

TEST_F(ClippingTest, RenderTextureMaskWithThresholdZeroShowsOnlyWhereItIsPainted) {
    // The mask, 100x100: the left half left transparent, a faint smear (alpha 0.25) on the right.
    RefPtr<RenderTexture> mask = RenderTexture::create(100, 100);
    ASSERT_TRUE(mask);
    mask->begin();
    block(50, 0, 50, 100, {255, 255, 255, 64})->visit();
    mask->end();

    struct Case { float threshold; bool inverted; Color4B left, right, outside; const char* why; };
    // With threshold 0 the left half, alpha 0, is not above the threshold and drops out, while the
    // smear at 64/255 stays. Threshold 1 is no plain comparison: neither half has an alpha above
    // 1, yet the whole sprite counts.
    const Case cases[] = {
        {0, false, kNone, kRed, kNone, "threshold 0: only the painted part"},
        {0, true, kRed, kNone, kRed, "inverted: everywhere but the painted part"},
        {1, false, kRed, kRed, kNone, "threshold 1: the whole mask sprite counts"},
    };
    for (bool intoRenderTexture : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + (intoRenderTexture ? ", inside a render texture" : ", on the screen"));
            RefPtr<ClippingNode> clip = ClippingNode::create(mask->getSprite());
            clip->setAlphaThreshold(c.threshold);
            clip->setInverted(c.inverted);
            clip->setPosition(20, 20);   // the mask covers (20, 20) to (120, 120)
            // In the scene this covers (0, 0) to (180, 180), more than the mask on every side.
            // That leaves red to be seen at (150, 70) when the clip is inverted.
            clip->addChild(block(-20, -20, 180, 180));
            auto pixel = drawInto(intoRenderTexture, clip.get());
            // Less the clip's offset of 20, x = 40, 100 and 150 are 20, 80 and 130 in the mask:
            // left half, right half and past its edge at 100.
            EXPECT_TRUE(pixelNear(pixel(40, 70), c.left, 0)) << "left half of the mask";
            EXPECT_TRUE(pixelNear(pixel(100, 70), c.right, 0)) << "right half of the mask";
            EXPECT_TRUE(pixelNear(pixel(150, 70), c.outside, 0)) << "beside the mask";
            if (!intoRenderTexture) endScreenFrame();
        }
}

TEST_F(ClippingTest, NestedClipsShowOnlyWhereEveryLevelAllows) {
    // Outer stencil x 0..60, inner x 40..100; a sibling clip afterwards must not see their bits.
    struct Case { bool innerInverted; Color4B at20, at50, at80; const char* why; };
    // x = 80 lies inside the inner stencil but outside the outer one, so it stays empty in both
    // rows: an inner clip can only narrow what the outer allows, even when inverted.
    const Case cases[] = {
        {false, kNone, kRed, kNone, "inside both: 40..60"},
        {true, kRed, kNone, kNone, "inside the outer, outside the inner: 0..40"},
    };
    for (bool intoRenderTexture : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + (intoRenderTexture ? ", inside a render texture" : ", on the screen"));
            RefPtr<Node> scene = Node::create();
            RefPtr<ClippingNode> outer = ClippingNode::create(rectangle(0, 0, 60, 100));
            RefPtr<ClippingNode> inner = ClippingNode::create(rectangle(40, 0, 100, 100));
            inner->setInverted(c.innerInverted);
            inner->addChild(block(0, 0, 100, 100));
            outer->addChild(inner);
            scene->addChild(outer);
            RefPtr<ClippingNode> sibling = ClippingNode::create(rectangle(0, 150, 100, 200));
            // This block also covers the nested clips' area. If their stencil bits were still set,
            // blue would show at (50, 50), far below the sibling's own stencil, which starts at y
            // = 150.
            sibling->addChild(block(0, 0, 100, 200, {0, 0, 255, 255}));   // over the nested clips too
            scene->addChild(sibling);

            auto pixel = drawInto(intoRenderTexture, scene.get());
            EXPECT_TRUE(pixelNear(pixel(20, 50), c.at20, 0));
            EXPECT_TRUE(pixelNear(pixel(50, 50), c.at50, 0));
            EXPECT_TRUE(pixelNear(pixel(80, 50), c.at80, 0));
            EXPECT_TRUE(pixelNear(pixel(50, 125), kNone, 0)) << "sibling clip: below its stencil";
            EXPECT_TRUE(pixelNear(pixel(50, 175), {0, 0, 255, 255}, 0)) << "sibling clip: inside its stencil";
            if (!intoRenderTexture) endScreenFrame();
        }
}

TEST_F(ClippingTest, RenderTextureDrawnWhileTheScreenClipsIsNotClipped) {
    RefPtr<RenderTexture> picture = RenderTexture::create(100, 100);
    ASSERT_TRUE(picture);
    beginScreenFrame();
    // The order matters: what is drawn after beginClipStencil shapes the stencil, what is drawn
    // after beginClipContent is cut by it, and endClip closes the pair.
    renderer().beginClipStencil(1, false);
    rectangle(0, 0, 10, 10)->visit(renderer(), DrawState{});
    renderer().beginClipContent();
    // Switches targets while the screen's clip is open. The picture must ignore that clip, and end
    // must bring it back for the green block that follows.
    picture->begin();
    block(0, 0, 100, 100)->visit();
    picture->end();
    block(0, 0, 100, 100, {0, 255, 0, 255})->visit(renderer(), DrawState{});
    renderer().endClip();
    EXPECT_TRUE(pixelNear(readPixel(5, 5), {0, 255, 0, 255}, 0)) << "the screen clip holds after the picture";
    EXPECT_TRUE(pixelNear(readPixel(50, 50), kNone, 0));
    endScreenFrame();

    Image read = picture->readPixels();
    // The centre is far outside the 10x10 screen clip, so red here means the picture was not cut.
    // It is one colour all over, so the row order does not matter.
    const uint8_t* p = &read.getData()[(50 * 100 + 50) * 4];
    EXPECT_TRUE(pixelNear({p[0], p[1], p[2], p[3]}, kRed, 0)) << "the picture has its own stencil";
}
