// Draw nodes and the screen's projection: polygons with borders, dots and segments cover what
// they should; the design size is stretched over the framebuffer's pixels.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/scene/DrawNode.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "engine/render/EglContext.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::pixelNear;
using engine::test::readPixel;

namespace {
// Draws shapes through a DrawNode and reads pixels just inside and just outside their edges. The
// first test keeps one node through three frames: as built, faded by its opacity, then cleared.
// The second opens its own frame with a design size of half the pixels, to show that coordinates
// are in design units while readPixel counts framebuffer pixels.
class DrawNodeTest : public engine::test::GLTest {};
constexpr Color4B kNone{0, 0, 0, 0};
}  // namespace

TEST_F(DrawNodeTest, ShapesCoverTheirAreaWithPremultipliedColours) {
    RefPtr<DrawNode> shapes = DrawNode::create();
    const Vec2 square[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    // The border reaches 2 units outward from the outline. At the right edge, x = 80, it ends at
    // 82, so pixel 81 is green and pixel 84 is empty.
    shapes->drawPolygon(square, 4, Color4F{1, 0, 0, 0.5f}, 2, Color4F{0, 1, 0, 1});
    shapes->drawDot({150, 50}, 10, Color4F{0, 0, 1, 1});
    shapes->drawSegment({20, 150}, {120, 150}, 5, Color4F{1, 1, 1, 1});

    struct Case { int x, y; Color4B expected; const char* why; };
    // The fill is red at alpha 0.5, stored as 0.5 * 255, about 128, in both red and alpha. The
    // segment's 5 is a radius: it covers y 145 to 155, and its round cap runs from x = 120 to 125.
    const Case cases[] = {
        {50, 50, {128, 0, 0, 128}, "the fill, premultiplied"},
        {78, 50, {0, 255, 0, 255}, "the border inside the outline"},
        {81, 50, {0, 255, 0, 255}, "the border reaches its width outside the outline"},
        {84, 50, kNone, "past the border"},
        {150, 50, {0, 0, 255, 255}, "the dot's centre"},
        {150, 62, kNone, "beyond the dot's radius"},
        {70, 153, {255, 255, 255, 255}, "inside the segment's width"},
        {70, 157, kNone, "outside the segment's width"},
        {123, 150, {255, 255, 255, 255}, "the round cap past the end"},
        {127, 150, kNone, "beyond the cap"},
    };
    beginScreenFrame();
    shapes->visit(renderer(), DrawState{});
    for (const Case& c : cases) EXPECT_TRUE(pixelNear(readPixel(c.x, c.y), c.expected)) << c.why;
    endScreenFrame();

    // The dot is opaque blue, so at opacity 128 both its blue and its alpha drop to 128, as
    // premultiplied colour requires.
    shapes->setOpacity(128);
    beginScreenFrame();
    shapes->visit(renderer(), DrawState{});
    EXPECT_TRUE(pixelNear(readPixel(150, 50), {0, 0, 128, 128})) << "node opacity fades every shape";
    endScreenFrame();

    shapes->clear();
    beginScreenFrame();
    shapes->visit(renderer(), DrawState{});
    EXPECT_TRUE(pixelNear(readPixel(150, 50), kNone, 0)) << "cleared";
    endScreenFrame();
}

TEST_F(DrawNodeTest, DesignSizeIsStretchedOverTheScreensPixels) {
    // Half the pixels in design units: a unit is two pixels each way.
    ASSERT_NE(engine::test::ensureGLContext(), nullptr);
    RefPtr<DrawNode> box = DrawNode::create();
    box->drawSolidRect({10, 10}, {20, 20}, Color4F{1, 0, 0, 1});
    // The frame is begun by hand to pass a design size that differs from the pixel size, so it is
    // also ended with the renderer's own endFrame.
    renderer().beginFrame(engine::test::ensureGLContext()->getFramebuffer(), engine::test::kScreenPixelsWide,
                          engine::test::kScreenPixelsHigh,
                          Size(engine::test::kScreenPixelsWide / 2.0f, engine::test::kScreenPixelsHigh / 2.0f));
    renderer().clear({0, 0, 0, 0});
    EXPECT_EQ(renderer().getTargetDesignSize(), Size(384, 512));
    box->visit(renderer(), DrawState{});
    // Units 10 to 20 become pixels 20 to 40. Pixels 21 and 38 are just inside, 18 and 41 just
    // outside.
    EXPECT_TRUE(pixelNear(readPixel(21, 21), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(38, 38), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(41, 30), kNone, 0));
    EXPECT_TRUE(pixelNear(readPixel(18, 30), kNone, 0));
    renderer().endFrame();
}
