// Animate: a sprite's frames change on the frame that contains each change time, through every
// loop, and the original picture comes back at the end (or when stopped) if the animation asks.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Animate.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/actions/ProbeNode.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::firstFrameReaching;

namespace {
constexpr float kFrame = 1.0f / 60;

// Frame i of the sheet is the 1x1 pixel at x = i; the sprite's texture rect tells which shows.
class AnimateTest : public engine::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The sheet gets no pixel data, because the tests read which rect the sprite uses and
        // never its colours. A failed assertion here keeps the test body from running without a
        // sheet.
        sheet_ = Texture2D::createWithPremultipliedPixels(nullptr, 4, 1);
        ASSERT_TRUE(sheet_);
    }
    // Makes pictures 0, 1 and 2, each shown for `delay` seconds, so one loop lasts three delays.
    RefPtr<Animation> animation(float delay, unsigned loops, bool restore) {
        std::vector<RefPtr<SpriteFrame>> frames;
        for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(sheet_, Rect(float(i), 0, 1, 1)));
        RefPtr<Animation> result = Animation::createWithSpriteFrames(frames, delay, loops);
        result->setRestoreOriginalFrame(restore);
        return result;
    }
    // Pixel 3 is in the sheet but not in the animation, so a sprite that shows 3 can only be
    // showing its original picture.
    RefPtr<Sprite> spriteShowingPixel3() { return Sprite::createWithTexture(sheet_, Rect(3, 0, 1, 1)); }
    static int shown(const Sprite& sprite) { return static_cast<int>(sprite.getTextureRect().origin.x); }

    RefPtr<Texture2D> sheet_;
};
}  // namespace

TEST_F(AnimateTest, FramesChangeOnTheFrameContainingEachChange) {
    ActionManager manager;
    RefPtr<Sprite> sprite = spriteShowingPixel3();
    const float delay = 0.1f;
    // Nothing has been updated when the next check runs: adding the action unpaused is enough to
    // put the first picture on the sprite.
    manager.addAction(Animate::create(animation(delay, 2, false)), sprite.get(), false);
    EXPECT_EQ(shown(*sprite), 0) << "the first frame shows at once";

    std::vector<std::pair<int, int>> changes;   // (frame of the loop, picture shown)
    std::vector<std::pair<int, int>> expected;
    // The changes at 0.1 to 0.5 s lead to pictures 1, 2, 0, 1, 2; the 0 at 0.3 s is the start of
    // the second loop. Nothing is expected at 0.6 s, where the animation ends and picture 2 stays.
    // The first change falls on frame 6, as six frames add up to just over 0.1 s.
    for (int unit = 1; unit < 6; ++unit) expected.push_back({firstFrameReaching(unit * double(delay), kFrame), unit % 3});
    int last = shown(*sprite);
    for (int frame = 1; frame <= 60; ++frame) {
        manager.update(kFrame);
        // `last` is set while the pair is built, so a picture is logged once, on the frame where
        // it first appears.
        if (shown(*sprite) != last) changes.push_back({frame, last = shown(*sprite)});
    }
    EXPECT_EQ(changes, expected) << "two loops of three frames, 0.1 s each; the last stays";
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(sprite.get()), 0u);
}

TEST_F(AnimateTest, OriginalPictureComesBackOnlyWhenAsked) {
    struct Case { bool restore; bool stopHalfWay; int shownAfter; const char* why; };
    const Case cases[] = {
        {true, false, 3, "restore: back to the original at the end"},
        {false, false, 2, "no restore: the last frame stays"},
        {true, true, 3, "restore: stopping half way also brings it back"},
        {false, true, 1, "no restore: stopping leaves the frame it was on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ActionManager manager;
        RefPtr<Sprite> sprite = spriteShowingPixel3();
        manager.addAction(Animate::create(animation(0.25f, 1, c.restore)), sprite.get(), false);
        // This step ends the first picture, so picture 1 shows. A further 0.1 s makes 0.35 s,
        // still inside picture 1; a further 0.5 s makes 0.75 s, the exact end of three pictures.
        manager.update(0.25f);
        manager.update(c.stopHalfWay ? 0.1f : 0.5f);
        // No update follows, so the original picture has to come back as part of the removal
        // itself.
        if (c.stopHalfWay) manager.removeAllActionsFromTarget(sprite.get());
        EXPECT_EQ(shown(*sprite), c.shownAfter);
        EXPECT_EQ(sprite->getContentSize().width, 1);
    }
}

TEST_F(AnimateTest, ASpriteGivesBackTheFrameItShows) {
    RefPtr<Animation> frames = animation(0.1f, 1, false);
    RefPtr<Sprite> sprite = spriteShowingPixel3();
    // A plain pointer is enough, because `frames` owns this frame until the test ends.
    SpriteFrame* first = frames->getFrames()[0].get();
    sprite->setSpriteFrame(first);
    EXPECT_EQ(sprite->getSpriteFrame().get(), first) << "a looping animation asks for it at each loop";
    // Changing the rect directly leaves the frame set before out of date, so the sprite must hand
    // out another one that describes pixel 3.
    sprite->setTextureRect(Rect(3, 0, 1, 1));
    RefPtr<SpriteFrame> after = sprite->getSpriteFrame();
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), first) << "the picture changed since: a frame of what shows now";
    EXPECT_EQ(after->getRect().origin.x, 3);
}
