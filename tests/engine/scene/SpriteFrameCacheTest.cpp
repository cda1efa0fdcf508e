// The shared sprite-frame cache drops only the frames nothing else holds.
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;

// Uses the GL fixture because creating a texture needs a current context.
class SpriteFrameCacheTest : public test::GLTest {};

TEST_F(SpriteFrameCacheTest, RemovingUnusedFramesKeepsThoseAnAnimationHolds) {
    // 4 x 4 pixels of four bytes make the 64 bytes.
    RefPtr<Texture2D> texture = Texture2D::createWithImage(Image(4, 4, std::vector<uint8_t>(64, 255)));
    ASSERT_TRUE(texture);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4)), "loose");
    RefPtr<SpriteFrame> held = SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2));
    cache.addSpriteFrame(held, "held");
    RefPtr<Animation> animation = Animation::createWithSpriteFrames({held}, 0.07f);
    // Gives up the test's own reference, so that besides the cache only the animation holds the
    // frame; otherwise this variable would keep it in use.
    held.reset();

    cache.removeUnusedSpriteFrames();
    // Captures what the failed lookup may log, keeping an expected miss out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.getSpriteFrameByName("loose"), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(cache.getSpriteFrameByName("held"), nullptr) << "the animation still uses it";
    cache.removeAll();
}
