// With no pictures and no sounds at all, each cooking station still builds, takes touches and
// runs on: its nodes are empty and silent, nothing crashes, and the station does not leave.
#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "game/stations/dough/RollScene.h"
#include "game/stations/dough/TronBanhScene.h"
#include "game/stations/sauce/SotCaChua.h"
#include "game/stations/sauce/TronBanhScene2.h"
#include "support/GameTestHarness.h"

using engine::Vec2;

namespace {

class StationsWithoutAssetsTest : public GameTestHarness {};

TEST_F(StationsWithoutAssetsTest, EachStationStillRunsAndTakesTouches) {
    struct Station { const char* name; engine::RefPtr<engine::Scene> (*createScene)(); };
    const Station stations[] = {{"TronBanhScene", &TronBanhScene::createScene},
                                {"RollScene", &RollScene::createScene},
                                {"TronBanhScene2", &TronBanhScene2::createScene},
                                {"SotCaChua", &SotCaChua::createScene}};
    useOnlyTestAssets();
    for (const Station& station : stations) {
        SCOPED_TRACE(station.name);
        showScene(station.createScene().get());
        ASSERT_EQ(sceneName(), station.name);
        // Where the empty nodes sit, and a few drags across the screen.
        for (const char* name : {"tray-item-0", "bowl", "spoon", "rolling-pin", "crust", "sauce-icon"}) {
            if (!node(name)) continue;
            const Vec2 at = node(name)->convertToWorldSpace(Vec2());
            drag(at, at + Vec2(30, -40), 5);
        }
        drag(Vec2(700, 300), Vec2(100, 500), 20);
        touchDown(Vec2(384, 512));
        touchCancel(Vec2(384, 512));
        advance(6);
        EXPECT_EQ(sceneName(), station.name);
        EXPECT_TRUE(logContains("cannot")) << "the missing pictures were named in the log";
    }
}

}  // namespace
