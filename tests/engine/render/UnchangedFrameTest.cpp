// A screen frame that changes nothing goes to GL as nothing: no draw call, the picture kept. Any
// change of what it draws (a node moved, a texture's pixels, a render texture drawn into, the
// view) draws it again, and draws hidden under an opaque full-screen quad are left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions/MoveBy.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TouchListener.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::kScreenPixelsHigh;
using engine::test::kScreenPixelsWide;
using engine::test::pixelNear;
using engine::test::readPixel;
using render_test::solidTexture;

namespace {

constexpr float kFrame = 1.0f / 60;
const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};
const Color4B kBlack{0, 0, 0, 255};   // what a frame clears to

// The Director is shared by the whole program and keeps its scene and last picture between tests.
// It is reset after the GL setup and again before the GL teardown, so it lets go of its scene
// while the base fixture is still in place.
class UnchangedFrameTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        Director::getInstance()->reset();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        GLTest::TearDown();
    }
    // The scene's frame through the Director, as a host runs it.
    static void frame() { Director::getInstance()->mainLoop(kFrame); }
    // Both this and drawCalls speak of the latest frame only, so they have to be read before the
    // next one runs.
    static bool drawn() { return Director::getInstance()->wasScreenDrawn(); }
    static uint32_t drawCalls() { return Director::getInstance()->getRenderer().getDrawCallsLastFrame(); }

    // The position is the sprite's middle. A 4 by 4 texture at scale 10 gives a 40 pixel square,
    // so at (100, 100) it covers 80 to 120 both ways.
    static RefPtr<Sprite> spriteAt(Texture2D* texture, float x, float y, float scale) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        return sprite;
    }
};

TEST_F(UnchangedFrameTest, AFrameThatChangesNothingDrawsNothingAndKeepsThePicture) {
    RefPtr<Texture2D> red = solidTexture(4, 4, kRed);
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(spriteAt(red.get(), 100, 100, 10));
    Director& director = *Director::getInstance();
    director.runWithScene(scene);

    frame();
    EXPECT_TRUE(drawn()) << "the first frame";
    EXPECT_GT(drawCalls(), 0u);
    // Taken before the idle frames, to be compared with the screen after them.
    const Image first = director.captureLastFrame();
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_FALSE(drawn()) << "frame " << i << " after the first moves nothing";
        EXPECT_EQ(drawCalls(), 0u);
        // Overdraw is the drawn area measured in whole screens, so a skipped frame reports exactly
        // 0.
        EXPECT_EQ(director.getRenderer().getOverdrawLastFrame(), 0.0f);
    }
    EXPECT_EQ(director.captureLastFrame().getData(), first.getData()) << "the screen keeps the picture";
    EXPECT_TRUE(pixelNear(readPixel(100, 100), kRed));
}

TEST_F(UnchangedFrameTest, WhateverChangesThePictureDrawsTheNextFrame) {
    struct Case {
        const char* what;
        // Receives the scene, its one sprite and that sprite's texture, so a case can change the
        // picture at any of the three levels.
        std::function<void(Scene&, Sprite&, Texture2D&)> change;
        bool drawn;
        Color4B at100;   // the pixel at (100, 100) once the frame is on screen
    };
    RefPtr<Texture2D> green = solidTexture(4, 4, kGreen);
    // The expected pixels follow from the sizes. Moved to (300, 300), the sprite covers 280 to 320
    // and leaves (100, 100) at the clear colour. A tint multiplies, so blue over pure red gives 0
    // in every channel, which is black. The action moves 60 units in a second, about one pixel a
    // frame, so the sprite still covers the point.
    const Case cases[] = {
        {"nothing", [](Scene&, Sprite&, Texture2D&) {}, false, kRed},
        {"a property set to the value it has", [](Scene&, Sprite& s, Texture2D&) { s.setPosition(100, 100); }, false,
         kRed},
        {"a node moved", [](Scene&, Sprite& s, Texture2D&) { s.setPosition(300, 300); }, true, kBlack},
        {"a node hidden", [](Scene&, Sprite& s, Texture2D&) { s.setVisible(false); }, true, kBlack},
        {"a tint", [](Scene&, Sprite& s, Texture2D&) { s.setColor({0, 0, 255}); }, true, kBlack},
        {"a node added", [&green](Scene& scene, Sprite&, Texture2D&) {
             // Scale 2 makes an 8 pixel square, covering 96 to 104, which lies over the middle of
             // the red sprite.
             scene.addChild(spriteAt(green.get(), 100, 100, 2));
         }, true, kGreen},
        {"the texture's pixels", [](Scene&, Sprite&, Texture2D& t) {
             std::vector<uint8_t> blue;
             // Sixteen pixels fill the 4 by 4 texture. The node itself stays untouched, so the
             // change has to be noticed through the texture.
             for (int i = 0; i < 16; ++i) blue.insert(blue.end(), {0, 0, 255, 255});
             t.updatePixels(blue.data());
         }, true, kBlue},
        {"an action running", [](Scene&, Sprite& s, Texture2D&) { s.runAction(MoveBy::create(1, {60, 0})); }, true,
         kRed},
        {"the screen's picture lost", [](Scene&, Sprite&, Texture2D&) { Director::getInstance()->redrawScreen(); },
         true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a Director without a scene, so nothing left by the case before can
        // cause a draw.
        Director::getInstance()->reset();
        RefPtr<Texture2D> red = solidTexture(4, 4, kRed);
        RefPtr<Scene> scene = Scene::create();
        RefPtr<Sprite> sprite = spriteAt(red.get(), 100, 100, 10);
        scene->addChild(sprite);
        Director::getInstance()->runWithScene(scene);
        // The first frame draws the new scene and the second must be idle. Only then can a draw
        // after the change be put down to the change itself.
        frame();
        frame();
        ASSERT_FALSE(drawn());
        c.change(*scene, *sprite, *red);
        frame();
        EXPECT_EQ(drawn(), c.drawn);
        if (!c.drawn) EXPECT_EQ(drawCalls(), 0u);   // (a frame of a hidden node only clears)
        // Checked for idle frames too: there the pixel has to be left over from the earlier draw.
        EXPECT_TRUE(pixelNear(readPixel(100, 100), c.at100));
        if (c.drawn) {
            // One frame further on, a single change must not keep the screen drawing.
            frame();
            // A running action moves its node every frame; anything else has settled.
            EXPECT_EQ(drawn(), std::string(c.what) == "an action running");
        }
    }
}

TEST_F(UnchangedFrameTest, ATouchThatChangesTheSceneDrawsTheNextFrame) {
    RefPtr<Texture2D> red = solidTexture(4, 4, kRed);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Sprite> sprite = spriteAt(red.get(), 100, 100, 10);
    scene->addChild(sprite);
    RefPtr<TouchListener> listener = TouchListener::create();
    int touches = 0;
    // Captures the sprite and the counter by reference; both are locals of this test and outlive
    // the frames run here.
    listener->onTouchBegan = [&](Touch*) {
        // The first touch presses the sprite down; the second one changes nothing.
        if (touches++ == 0) sprite->setScale(8);
        return true;
    };
    listener->onTouchEnded = [](Touch*) {};
    scene->addTouchListener(listener);
    Director& director = *Director::getInstance();
    director.runWithScene(scene);
    frame();
    frame();
    ASSERT_FALSE(drawn());

    TouchDispatcher& dispatcher = director.getTouchDispatcher();
    // Touches go in between two frames, so the frame that follows is the one that has to notice
    // the smaller sprite.
    dispatcher.touchBegan(0, {100, 100});
    frame();
    EXPECT_TRUE(drawn()) << "the pressed sprite is smaller";
    dispatcher.touchEnded(0, {100, 100});
    // Release and second press both happen before the next frame, and neither alters the sprite,
    // which keeps its scale of 8.
    dispatcher.touchBegan(0, {100, 100});
    frame();
    EXPECT_FALSE(drawn()) << "a touch that changes nothing draws nothing";
    // Shows that the second touch did reach the listener, so the idle frame above was not the
    // result of a lost touch.
    EXPECT_EQ(touches, 2);
}

TEST_F(UnchangedFrameTest, ARenderTextureDrawnIntoDrawsTheFramesThatShowIt) {
    RefPtr<Texture2D> blue = solidTexture(4, 4, kBlue);
    RefPtr<RenderTexture> canvas = RenderTexture::create(64, 64);
    ASSERT_TRUE(canvas->hasPicture());
    // Centred here, the 64 pixel canvas covers 68 to 132, and its own middle (32, 32) falls on
    // screen pixel (100, 100).
    canvas->setPosition(100, 100);
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(canvas);
    Director::getInstance()->runWithScene(scene);
    frame();
    frame();
    ASSERT_FALSE(drawn());
    EXPECT_TRUE(pixelNear(readPixel(100, 100), kBlack)) << "the canvas starts clear";

    RefPtr<Sprite> stroke = spriteAt(blue.get(), 32, 32, 4);
    // Draws into the canvas between two screen frames. No node of the scene has moved or changed,
    // so the next frame can differ only through the canvas's contents.
    canvas->begin();
    stroke->visit(Director::getInstance()->getRenderer(), DrawState{});
    canvas->end();
    frame();
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(pixelNear(readPixel(100, 100), kBlue)) << "the stroke shows";
    // The canvas has not been drawn into again, so showing it a second time costs nothing.
    frame();
    EXPECT_FALSE(drawn());
}

// Draws go straight to the renderer here instead of through a scene. Three quads are laid over
// each other in order, and the counts reveal whether the lowest one was left out.
TEST_F(UnchangedFrameTest, DrawsUnderAnOpaqueFullScreenQuadAreLeftOut) {
    const float wide = kScreenPixelsWide, high = kScreenPixelsHigh;
    RefPtr<Texture2D> red = solidTexture(4, 4, kRed);
    RefPtr<Texture2D> green = solidTexture(4, 4, kGreen);
    // The alpha lies in the texture itself, while the third case uses an opaque texture on a
    // translucent node. Either one must keep the red sprite from being dropped.
    RefPtr<Texture2D> clearish = solidTexture(4, 4, {0, 255, 0, 128});
    struct Case {
        const char* what;
        // A borrowed pointer: the textures declared above own the pictures and stay alive through
        // the loop.
        Texture2D* cover;   // a full-screen picture over a red half-screen sprite
        uint8_t opacity;
        uint32_t drawCalls;
        float overdraw;
        Color4B under;      // where the red sprite lies under it
    };
    // Red covers 0.5 of the screen, the cover 1 and blue 0.5. With red dropped, that is 2 draws
    // and 1 + 0.5 = 1.5; with red kept, 3 draws and 2.0. An alpha of 128 out of 255 mixes green at
    // 128 with what remains of red, 255 - 128 = 127.
    const Case cases[] = {
        {"opaque", green.get(), 255, 2, 1.5f, kGreen},
        {"half-transparent picture", clearish.get(), 255, 3, 2.0f, {127, 128, 0, 255}},
        {"translucent node", green.get(), 128, 3, 2.0f, {127, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        beginScreenFrame({0, 0, 0, 1});
        // Red over the left half; the cover over everything; blue over the right half on top.
        RefPtr<Sprite> redHalf = Sprite::createWithTexture(red.get());
        // The wanted width divided by the texture's 4 pixels: half a screen here, a whole one for
        // the cover below.
        redHalf->setScaleX(wide / 2 / 4);
        redHalf->setScaleY(high / 4);
        redHalf->setPosition(wide / 4, high / 2);
        redHalf->visit(renderer(), DrawState{});
        RefPtr<Sprite> cover = Sprite::createWithTexture(c.cover);
        cover->setScaleX(wide / 4);
        cover->setScaleY(high / 4);
        cover->setPosition(wide / 2, high / 2);
        cover->setOpacity(c.opacity);
        cover->visit(renderer(), DrawState{});
        RefPtr<Texture2D> blue = solidTexture(4, 4, kBlue);
        RefPtr<Sprite> top = Sprite::createWithTexture(blue.get());
        top->setScaleX(wide / 2 / 4);
        top->setScaleY(high / 4);
        top->setPosition(wide * 3 / 4, high / 2);
        // Comes after the cover, so it has to survive in every case: only draws before the opaque
        // quad may be left out.
        top->visit(renderer(), DrawState{});
        endScreenFrame();
        EXPECT_EQ(renderer().getDrawCallsLastFrame(), c.drawCalls);
        EXPECT_NEAR(renderer().getOverdrawLastFrame(), c.overdraw, 0.01f);
        // Middle of the left half, where the cover lies over red.
        EXPECT_TRUE(pixelNear(readPixel(static_cast<int>(wide / 4), static_cast<int>(high / 2)), c.under));
        EXPECT_TRUE(pixelNear(readPixel(static_cast<int>(wide * 3 / 4), static_cast<int>(high / 2)), kBlue));
    }
}

// The cover has the size and opacity that hid the red sprite in the test above. Being clipped, it
// must not count as covering the screen, or the right half would lose its red.
TEST_F(UnchangedFrameTest, AClippedFullScreenQuadHidesNothing) {
    const float wide = kScreenPixelsWide, high = kScreenPixelsHigh;
    RefPtr<Texture2D> red = solidTexture(4, 4, kRed);
    RefPtr<Texture2D> green = solidTexture(4, 4, kGreen);
    RefPtr<Scene> scene = Scene::create();
    // Scale 100 gives a 400 pixel square, reaching 200 pixels to each side of the screen's middle.
    RefPtr<Sprite> under = spriteAt(red.get(), wide / 2, high / 2, 100);
    scene->addChild(under);
    // Only the left half of the screen shows the cover.
    RefPtr<Sprite> stencil = Sprite::createWithTexture(green.get());
    stencil->setScaleX(wide / 2 / 4);
    stencil->setScaleY(high / 4);
    stencil->setPosition(wide / 4, high / 2);
    // The stencil only gives the shape. Its own green is not what shows on the left; the cover
    // added below is.
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil.get());
    RefPtr<Sprite> cover = Sprite::createWithTexture(green.get());
    cover->setScaleX(wide / 4);
    cover->setScaleY(high / 4);
    cover->setPosition(wide / 2, high / 2);
    clip->addChild(cover);
    scene->addChild(clip);
    Director::getInstance()->runWithScene(scene);
    frame();
    EXPECT_TRUE(pixelNear(readPixel(static_cast<int>(wide / 4), static_cast<int>(high / 2)), kGreen));
    EXPECT_TRUE(pixelNear(readPixel(static_cast<int>(wide * 3 / 4), static_cast<int>(high / 2)), kRed))
        << "outside the clip the sprite under the cover shows";
    frame();
    EXPECT_FALSE(drawn()) << "clips are part of what is compared";
}

}  // namespace

namespace {

TEST_F(UnchangedFrameTest, AFrameDrawnWhereItChangedGivesThePixelsOfAWholeDraw) {
    const float wide = kScreenPixelsWide, high = kScreenPixelsHigh;
    // A background of four colours, turned a little so that its edges are filtered, a sprite that
    // moves and turns over it, and one that fades.
    std::vector<uint8_t> pixels;
    // Four pixels for a 2 by 2 picture, with red at 0, 60, 120 and 180 and the same green and
    // blue, so a badly placed sample shows up as a different red.
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {static_cast<uint8_t>(60 * i), 200, 90, 255});
    RefPtr<Texture2D> quarters = Texture2D::createWithImage(Image(2, 2, pixels));
    // Alpha 200 lets the background show through. A partial draw that did not first restore what
    // lies under the sprites would blend them twice and give other pixels.
    RefPtr<Texture2D> red = solidTexture(4, 4, {255, 0, 0, 200});
    RefPtr<Scene> scene = Scene::create();
    // The scale is the screen height on a 2 pixel texture, so the square is twice as high as the
    // screen and still fills its height after the small turn.
    RefPtr<Sprite> background = spriteAt(quarters.get(), wide / 2, high / 2, high);
    background->setRotation(3);
    scene->addChild(background);
    RefPtr<Sprite> mover = spriteAt(red.get(), 200, 300, 12);
    scene->addChild(mover);
    RefPtr<Sprite> fader = spriteAt(red.get(), 500, 700, 20);
    scene->addChild(fader);
    Director& director = *Director::getInstance();
    Renderer& renderer = director.getRenderer();
    director.runWithScene(scene);
    frame();
    // Measured on the first frame, which has no earlier picture to build on and is drawn whole.
    const float wholeOverdraw = renderer.getOverdrawLastFrame();

    // The counter runs on from frame to frame, so the test works with the difference.
    const uint64_t inPartBefore = renderer.getFramesDrawnInPart();
    for (int i = 1; i <= 5; ++i) {
        // Fractional steps and turns put the sprite's edges between pixels. By the last round it
        // stands at (236.5, 315.5), turned by 55 degrees, and the area left behind has to be
        // repaired each time as well.
        mover->setPosition(200 + 7.3f * i, 300 + 3.1f * i);
        mover->setRotation(11.0f * i);
        // Falls from 225 to 105, so this sprite changes its pixels without changing its place.
        fader->setOpacity(static_cast<uint8_t>(255 - 30 * i));
        frame();
        ASSERT_TRUE(drawn());
    }
    EXPECT_EQ(renderer.getFramesDrawnInPart() - inPartBefore, 5u) << "only the sprites' part of the screen changed";
    EXPECT_LT(renderer.getOverdrawLastFrame(), wholeOverdraw / 4) << "fragments drawn in that part only";
    // Holds the result of five partial draws on top of each other, where any error would have
    // added up.
    const Image inParts = director.captureLastFrame();

    // Nothing in the scene changes between the two captures. The forced whole draw therefore shows
    // the same state, and any difference in the pixels would come from drawing in parts.
    director.redrawScreen();
    frame();
    EXPECT_EQ(renderer.getFramesDrawnInPart() - inPartBefore, 5u) << "drawn whole";
    EXPECT_NEAR(renderer.getOverdrawLastFrame(), wholeOverdraw, 0.05f);
    EXPECT_TRUE(director.captureLastFrame().getData() == inParts.getData()) << "the same pixels, byte for byte";
}

}  // namespace
