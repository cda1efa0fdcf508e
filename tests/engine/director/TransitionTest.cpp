// Scene changes: applied in the frame's scene step, enter/exit order around transitions, no
// touches while one runs, and a replace asked for during a transition applied when it ends.
#include <gtest/gtest.h>

#include "engine/system/Trace.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Shared by all Stations, so entries from different scenes line up in the order they happened.
// Each entry ends with a space, and so do the expected strings.
std::string journal;

class Station : public Layer {
public:
    explicit Station(std::string name) : name_(std::move(name)) {}
    void onEnter() override {
        Layer::onEnter();
        journal += name_ + ".enter ";
    }
    void onExit() override {
        Layer::onExit();
        journal += name_ + ".exit ";
    }
    void cleanup() override {
        Layer::cleanup();
        journal += name_ + ".cleanup ";
    }
    std::string getDescription() const override { return name_; }
    std::string name_;
};

// The scene and its only layer share a name, so the journal (written by the layer) and scenes_
// (taken from trace events) can be compared. The scene keeps the Station alive after the local
// reference is gone.
RefPtr<Scene> stationScene(const std::string& name) {
    RefPtr<Scene> scene = Scene::create(name);
    scene->addChild(RefPtr<Station>(new Station(name)));
    return scene;
}

// With steps of 1/60 s, a transition of 0.3 s takes 18 frames, and the frame counts in the tests
// rest on this.
void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(1.0f / 60);
}

class TransitionTest : public ::testing::Test {
protected:
    // The journal is cleared after the reset, so anything a leftover Station writes while being
    // torn down is wiped as well.
    void SetUp() override {
        Director::getInstance()->reset();
        journal.clear();
        // The listener captures this fixture, so it must be removed before the fixture is
        // destroyed.
        traceId_ = trace::addListener([this](const trace::Event& e) {
            if (e.event == "scene") scenes_ += e.find("name")->asString() + " ";
        });
    }
    // The listener goes first, so scene events from the reset no longer reach it.
    void TearDown() override {
        trace::removeListener(traceId_);
        Director::getInstance()->reset();
    }
    int traceId_ = 0;
    std::string scenes_;
};

}  // namespace

TEST_F(TransitionTest, ReplaceIsAppliedInTheFrameNotAtOnce) {
    Director* director = Director::getInstance();
    director->runWithScene(stationScene("A"));
    RefPtr<Scene> b = stationScene("B");
    director->replaceScene(b);
    EXPECT_EQ(director->getRunningScene()->getDescription(), "A") << "kept until the frame";
    runFrames(1);
    EXPECT_EQ(director->getRunningScene(), b.get());
    // Without a transition the old scene exits and is cleaned up before the new one enters. With a
    // transition the order is reversed, as the next test shows.
    EXPECT_EQ(journal, "A.enter A.exit A.cleanup B.enter ");
    EXPECT_EQ(scenes_, "A B ");
}

TEST_F(TransitionTest, IncomingEntersAtTheStartOutgoingExitsAtTheEnd) {
    Director* director = Director::getInstance();
    director->runWithScene(stationScene("A"));
    journal.clear();
    director->replaceScene(TransitionSlideInR::create(0.3f, stationScene("B")));
    // This frame only applies the replacement and starts the transition; its time does not count
    // towards the 0.3 s. The end therefore comes on frame 1 + 18 = 19, after the 17 and the 1
    // below.
    runFrames(1);
    EXPECT_TRUE(director->isInTransition());
    EXPECT_EQ(journal, "B.enter ");
    // During the transition the active scene is already the incoming one.
    EXPECT_EQ(director->getActiveScene()->getDescription(), "B");
    runFrames(17);
    EXPECT_TRUE(director->isInTransition()) << "17 of the 18 frames of 0.3 s";
    runFrames(1);
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(journal, "B.enter A.exit A.cleanup ");
    EXPECT_EQ(director->getRunningScene()->getDescription(), "B");
    // The slide moves the incoming scene, so it has to come to rest at exactly the origin, with no
    // remainder from the last step.
    EXPECT_EQ(director->getRunningScene()->getPosition(), Vec2(0, 0));
}

TEST_F(TransitionTest, ABackdropEntersWithTheTransitionAndLeavesWithIt) {
    Director* director = Director::getInstance();
    director->runWithScene(stationScene("A"));
    journal.clear();
    RefPtr<TransitionFlipX> flip = TransitionFlipX::create(0.3f, stationScene("B"));
    RefPtr<Station> wall(new Station("Wall"));
    // The backdrop is set before the frame that starts the transition, because it enters together
    // with it. The test keeps its own reference in wall, so it can still question the layer after
    // the transition has let go of it.
    flip->setBackdrop(wall.get());
    EXPECT_EQ(flip->getBackdrop(), wall.get());
    director->replaceScene(flip);
    runFrames(1);
    EXPECT_EQ(journal, "Wall.enter B.enter ");
    EXPECT_TRUE(wall->isRunning());
    // One starting frame and 18 running ones finish the flip. The backdrop leaves last, after the
    // outgoing scene has been cleaned up.
    runFrames(18);
    EXPECT_FALSE(director->isInTransition());
    EXPECT_EQ(journal, "Wall.enter B.enter A.exit A.cleanup Wall.exit Wall.cleanup ");
    EXPECT_FALSE(wall->isRunning());
    EXPECT_EQ(director->getRunningScene()->getDescription(), "B") << "the backdrop is no scene of its own";
}

TEST_F(TransitionTest, NoTouchesAreDeliveredDuringATransition) {
    Director* director = Director::getInstance();
    RefPtr<Scene> b = stationScene("B");
    int began = 0;
    RefPtr<TouchListener> listener = TouchListener::create();
    // The comma expression counts the touch and then returns true, which claims it.
    listener->onTouchBegan = [&](Touch*) { return ++began, true; };
    b->addTouchListener(listener.get());
    director->runWithScene(stationScene("A"));
    director->replaceScene(TransitionFlipX::create(0.3f, b));
    // Two frames put the touch in the middle of the flip: the first starts it and the second moves
    // it.
    runFrames(2);
    director->getTouchDispatcher().touchBegan(0, {10, 10});
    director->getTouchDispatcher().touchEnded(0, {10, 10});
    EXPECT_EQ(began, 0);
    // That makes 22 frames, well past the 19 the flip needs. The count below is then 1, not 2, so
    // the earlier touch was dropped and not held back for later delivery.
    runFrames(20);
    director->getTouchDispatcher().touchBegan(0, {10, 10});
    EXPECT_EQ(began, 1);
}

TEST_F(TransitionTest, ReplaceDuringATransitionIsAppliedWhenItEnds) {
    Director* director = Director::getInstance();
    director->runWithScene(stationScene("A"));
    director->replaceScene(TransitionSlideInL::create(0.3f, stationScene("B")));
    // The second replacement is asked for on frame 3 and checked on frame 6, both inside the
    // transition. Frame 21 is past its end on frame 19, so C is running by then.
    runFrames(3);
    director->replaceScene(stationScene("C"));
    runFrames(3);
    EXPECT_EQ(director->getActiveScene()->getDescription(), "B") << "the first transition goes on";
    runFrames(15);
    EXPECT_EQ(director->getRunningScene()->getDescription(), "C");
    EXPECT_EQ(scenes_, "A B C ");
    // B is neither skipped nor cut short: it enters, outlasts A, and only then exits and is
    // cleaned up for C.
    EXPECT_EQ(journal, "A.enter B.enter A.exit A.cleanup B.exit B.cleanup C.enter ");
}

// The height follows from the screen's proportions at a width of 768, with a fraction taken up to
// the next whole number: 1080x1920 gives 768 * 1920 / 1080 = 1365.33, so 1366. A square screen
// gives 768, so there is no lower bound at 1024.
TEST(DirectorView, VisibleSizeKeepsTheWidthFixed) {
    struct Case { int w, h; float expectedHeight; };
    const Case cases[] = {{768, 1024, 1024}, {768, 1366, 1366}, {1080, 1920, 1366}, {1536, 2048, 1024},
                          {720, 1280, 1366}, {1000, 1000, 768}};
    for (const Case& c : cases) {
        Director::getInstance()->setScreenSize(c.w, c.h);
        EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(768, c.expectedHeight)) << c.w << "x" << c.h;
    }
    // The director is shared, so it is not left with the square screen of the last case.
    Director::getInstance()->setScreenSize(768, 1024);
}
