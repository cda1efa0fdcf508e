/*
 * Checks the table of scene changes as data, then its use. The first tests walk the rows, make
 * each target scene and look for duplicate keys; the others call SceneFlow::go() or tap a button
 * and follow the sound, the transition and the scene that results. The last one empties the
 * SceneExit handler by hand and then launches afresh, since the launch is what puts the flow in
 * place.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/director/Director.h"
#include "game/app/SceneFlow.h"
#include "game/services/SceneExit.h"
#include "game/title/HomeScene.h"
#include "support/GameTestHarness.h"

namespace {

class SceneFlowTest : public GameTestHarness {};

TEST_F(SceneFlowTest, EveryRowMakesTheSceneItNames) {
    for (const SceneChange& row : SceneFlow::table()) {
        SCOPED_TRACE(std::string(row.from) + " / " + row.control);
        ASSERT_NE(row.createScene, nullptr);
        // The RefPtr holds the scene for this pass of the loop; it is inspected without ever being
        // shown.
        engine::RefPtr<engine::Scene> scene = row.createScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u) << "the scene holds its one layer";
        EXPECT_EQ(scene->getChildren().front()->getDescription(), row.to);
    }
}

TEST_F(SceneFlowTest, EachControlOfASceneHasOneRow) {
    std::set<std::pair<std::string, std::string>> seen;
    // insert() reports false for a pair already in the set, so a second row for the same scene and
    // control fails here.
    for (const SceneChange& row : SceneFlow::table())
        EXPECT_TRUE(seen.insert({row.from, row.control}).second) << row.from << " / " << row.control << " twice";
}

TEST_F(SceneFlowTest, AChangeThatCannotBeMadeDoesNothingButLog) {
    showScene(HomeScene::createScene());
    clearEvents();
    EXPECT_FALSE(SceneFlow::go("HomeScene", "no-such-control"));
    EXPECT_TRUE(logContains("no scene change for 'no-such-control'"));
    bool sideEffect = false;
    // Asked again with scene work attached: a refused change must not run it either, or the scene
    // would be left half changed.
    EXPECT_FALSE(SceneFlow::go("HomeScene", "no-such-control", [&] { sideEffect = true; }));
    runFrames(1);
    EXPECT_FALSE(sideEffect);
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_EQ(sceneName(), "HomeScene");
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
}

TEST_F(SceneFlowTest, AChangePlaysItsSoundThenShowsTheNextSceneThroughItsTransition) {
    showScene(HomeScene::createScene());
    clearEvents();
    bool sceneWorkRan = false;
    ASSERT_TRUE(SceneFlow::go("HomeScene", "btnPP.png", [&] { sceneWorkRan = true; }));
    EXPECT_TRUE(sceneWorkRan);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3"}));
    runFrames(1);
    EXPECT_TRUE(engine::Director::getInstance()->isInTransition());
    advance(SceneFlow::kTransitionSeconds);
    // Past the transition's own length there is a thirtieth of a second to spare, so a slower
    // change fails.
    EXPECT_TRUE(waitForScene("PrivacyScene", 1.0 / 30));
}

TEST_F(SceneFlowTest, ScenesLeaveThroughTheFlowThatTheLaunchInstalls) {
    SceneExit::setHandler({});
    showScene(HomeScene::createScene());
    clearEvents();
    tap("play-button");
    runFrames(1);
    EXPECT_EQ(sceneName(), "HomeScene") << "with no flow installed a scene stays where it is";
    EXPECT_TRUE(soundsPlayed().empty());
    EXPECT_TRUE(logContains("no scene flow"));

    // A new host and launch install the handler again; the same tap now leaves the scene.
    restartHost();
    launchGame();
    ASSERT_EQ(sceneName(), "HomeScene");
    tap("play-button");
    EXPECT_TRUE(waitForScene("TronBanhScene"));
}

}  // namespace
