/*
 * Checks a node that shows its children only through a rectangular window centred on its own
 * origin, and how setting a width or height changes that window. Two tests read pixels, using a
 * red child far larger than the window so that the red area is the window itself; the last reads
 * the rectangle directly and needs no scene. Each setter starts again from the full 400 x 300, so
 * a new reduction replaces the one before.
 */
#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "game/widgets/ClipEntity.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

const Vec2 kAt{384, 512};
const engine::Color4B kRed{255, 0, 0, 255};

class ClipEntityTest : public GameTestHarness {
protected:
    // A 400 x 300 entity at kAt whose one child paints the whole screen red.
    ClipEntity* showEntity() {
        RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({0, 0, 0, 255}));
        RefPtr<ClipEntity> entity = ClipEntity::create(400, 300);
        entity->setPosition(kAt);
        RefPtr<engine::LayerColor> paint = engine::LayerColor::create(kRed, 2000, 2000);
        // Measured from the entity at (384, 512), the paint spans x -616 to 1384 and y -488 to
        // 1512. Black on the screen therefore means clipped, not unpainted.
        paint->setPosition(-1000, -1000);
        entity->addChild(paint);
        scene->addChild(entity);
        showScene(scene);
        return entity.get();
    }
    bool redAt(Vec2 offset) const { return pixelAt(kAt + offset) == kRed; }
};

TEST_F(ClipEntityTest, ChildrenShowOnlyInsideTheWindowAroundTheEntitysOrigin) {
    showEntity();
    // The window ends at 200 across and 150 up or down. The probes stand 3 units inside or 4
    // outside, clear of any rounding at the edge.
    struct Case { Vec2 offset; bool shown; const char* why; };
    const Case cases[] = {
        {{0, 0}, true, "the origin is the centre"},
        {{-197, -147}, true, "lower left, inside"},
        {{197, 147}, true, "upper right, inside"},
        {{-204, 0}, false, "left of the window"},
        {{204, 0}, false, "right of it"},
        {{0, 154}, false, "above it"},
        {{0, -154}, false, "below it"},
    };
    for (const Case& c : cases) EXPECT_EQ(redAt(c.offset), c.shown) << c.why;
}

TEST_F(ClipEntityTest, TheLastReductionWinsAndKeepsTheEdgesOfItsDirection) {
    ClipEntity* entity = showEntity();
    // The window becomes y 50 to 150 at full width, so (0, 100) is in and the origin is out.
    entity->setHeight(100);   // direction 0 keeps the top
    runFrames(1);
    EXPECT_TRUE(redAt({0, 100}));
    EXPECT_TRUE(redAt({-197, 147}));
    EXPECT_FALSE(redAt({0, 0})) << "the lower part is cut off";

    // The window becomes x -200 to -100 with y -150 to 150 again: (-150, -140) returns, and (0,
    // 140), visible a moment ago, goes.
    entity->setWidth(100);   // now only the width is reduced, at the left edge, full height
    runFrames(1);
    EXPECT_TRUE(redAt({-150, -140}));
    EXPECT_FALSE(redAt({0, 140}));

    // The left edge stays at -200 and the right one moves to 400, so 350 shows although the
    // original window ended at 200.
    entity->setWidth(600);   // wider than the content: larger on the kept side
    runFrames(1);
    EXPECT_TRUE(redAt({350, 0}));
}

TEST_F(ClipEntityTest, EachDirectionKeepsItsEdges) {
    // Rectangles are x, y, width, height. Directions 0 and 1 keep the left edge, 2 and 3 the
    // right; 0 and 2 keep the top, 1 and 3 the bottom; 4 keeps the centre. Keeping the right edge
    // at width 100 gives x = 200 - 100 = 100.
    struct Case { ClipEntity::DIRECTION direction; engine::Rect afterWidth; engine::Rect afterHeight; };
    const Case cases[] = {   // setWidth(100) / setHeight(100) on 400 x 300
        {ClipEntity::DIRECTION(0), {-200, -150, 100, 300}, {-200, 50, 400, 100}},
        {ClipEntity::DIRECTION(1), {-200, -150, 100, 300}, {-200, -150, 400, 100}},
        {ClipEntity::DIRECTION(2), {100, -150, 100, 300}, {-200, 50, 400, 100}},
        {ClipEntity::DIRECTION(3), {100, -150, 100, 300}, {-200, -150, 400, 100}},
        {ClipEntity::DIRECTION(4), {-50, -150, 100, 300}, {-200, -50, 400, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        RefPtr<ClipEntity> entity = ClipEntity::create(400, 300);
        EXPECT_EQ(entity->getWindowRect(), engine::Rect(-200, -150, 400, 300));
        entity->setDirection(c.direction);
        EXPECT_EQ(entity->getWindowRect(), engine::Rect(-200, -150, 400, 300)) << "redrawn only by the setters";
        entity->setWidth(100);
        EXPECT_EQ(entity->getWindowRect(), c.afterWidth);
        // The width was 100 just before, yet the expected rectangles are 400 wide again.
        entity->setHeight(100);
        EXPECT_EQ(entity->getWindowRect(), c.afterHeight);
    }
}

}  // namespace
