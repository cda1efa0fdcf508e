// Script points: a name is resolved when its line runs, to the centre of the node's box on
// screen; a node with no size of its own stands for the box its visible children cover.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/headless/ScriptRunner.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// The position is where the anchor lands in the parent. With the default centre anchor, a 100 by
// 40 box at 200,300 spans 150 to 250 and 280 to 320; with anchor 0,0 the position is the box's
// lowest corner.
RefPtr<Node> box(const char* name, Vec2 at, engine::Size size, Vec2 anchor = {0.5f, 0.5f}) {
    RefPtr<Node> node = Node::create();
    node->setName(name);
    node->setContentSize(size);
    node->setAnchorPoint(anchor);
    node->setPosition(at);
    return node;
}

// Builds one small tree with a node for each way a box can come about. The Director is shared by
// the whole process, so it is reset on both sides of a test and no scene leaks from one to the
// next.
class ScriptPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(box("plain", {200, 300}, {100, 40}));
        // With no size of its own, holder takes the union of a (500 to 520 both ways) and b (580
        // to 600 by 540 to 560): 500 to 600 by 500 to 560, centre 550,530.
        RefPtr<Node> holder = box("holder", {500, 500}, {0, 0}, {0, 0});
        holder->addChild(box("a", {0, 0}, {20, 20}, {0, 0}));
        holder->addChild(box("b", {80, 40}, {20, 20}, {0, 0}));
        // Placed far off on purpose: if it counted, holder's box would start at 200,200 and its
        // centre would move to 400,380.
        RefPtr<Node> hidden = box("hidden", {-300, -300}, {10, 10}, {0, 0});
        hidden->setVisible(false);
        holder->addChild(hidden);
        scene->addChild(holder);
        RefPtr<Node> scaled = box("scaled", {100, 100}, {50, 50});
        scaled->setScale(2);
        scene->addChild(scaled);
        RefPtr<Node> turned = box("turned", {400, 100}, {100, 20});
        turned->setRotation(90);
        scene->addChild(turned);
        RefPtr<Node> parent = box("parent", {10, 10}, {0, 0}, {0, 0});
        parent->addChild(box("inner", {5, 5}, {10, 10}, {0, 0}));
        scene->addChild(parent);
        scene->addChild(box("empty", {30, 40}, {0, 0}, {0, 0}));
        // resolvePoint() is given no scene, so the tree has to be the Director's before a test
        // body starts.
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }
};

}  // namespace

TEST_F(ScriptPointTest, NamesResolveToTheCentreOfTheirBoxOnScreen) {
    struct Case { hosts::ScriptPoint point; Vec2 expected; const char* why; };
    const Case cases[] = {
        {{"", {384, 300}, {}}, {384, 300}, "X Y stands for itself"},
        {{"plain", {}, {}}, {200, 300}, "anchored at its centre"},
        {{"plain", {}, {10, -20}}, {210, 280}, "+DX,DY moves the point, either sign"},
        {{"holder", {}, {}}, {550, 530}, "a container covers its visible children only"},
        {{"holder/b", {}, {}}, {590, 550}, "a/b: b under a, in screen space"},
        {{"scaled", {}, {}}, {100, 100}, "scale grows the box about the anchor"},
        {{"turned", {}, {}}, {400, 100}, "rotation keeps the centre"},
        {{"parent/inner", {}, {}}, {20, 20}, "parents' positions add up"},
        {{"empty", {}, {}}, {30, 40}, "nothing to cover: the node's own position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string whyNot;
        std::optional<Vec2> at = hosts::ScriptRunner::resolvePoint(c.point, &whyNot);
        ASSERT_TRUE(at.has_value()) << whyNot;
        // Turning and scaling go through float arithmetic, so the result may miss the whole number
        // by a hair.
        EXPECT_NEAR(at->x, c.expected.x, 1e-3);
        EXPECT_NEAR(at->y, c.expected.y, 1e-3);
    }
}

TEST_F(ScriptPointTest, UnknownNameSaysWhereItLooked) {
    std::string whyNot;
    EXPECT_FALSE(hosts::ScriptRunner::resolvePoint({"ghost", {}, {}}, &whyNot).has_value());
    EXPECT_NE(whyNot.find("no node named 'ghost'"), std::string::npos) << whyNot;
}

TEST_F(ScriptPointTest, ShownMeansItAndEveryAncestorVisible) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    EXPECT_TRUE(hosts::ScriptRunner::isShown(scene->findDescendantByName("holder/a")));
    EXPECT_FALSE(hosts::ScriptRunner::isShown(scene->findDescendantByName("hidden")));
    // The node a keeps its own visible flag; only its parent changes, so the answer below must
    // come from walking up the ancestors.
    scene->findDescendantByName("holder")->setVisible(false);
    EXPECT_FALSE(hosts::ScriptRunner::isShown(scene->findDescendantByName("holder/a")));
}
