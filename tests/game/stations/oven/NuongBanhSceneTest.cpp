/*
 * Follows the pizza through the baking station: the tray is dragged up into the oven, a timed bake
 * runs with door, timer, hum and bell, and the pizza goes on to cutting or back. Tests that open
 * the oven keep its layer in oven_, which the tray helpers read without a check, so it must be set
 * first. Timing is checked in game time counted from the drop, using the logged sounds, stops and
 * scene changes. Looks are checked by reading pixels of flat-coloured test pictures. The shared
 * Pizza's baked overlay carries the result between stations: hidden while raw, shown at cutting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/table/CutScene.h"
#include "stations/table/TablePizza.h"
#include "support/DrawnApart.h"

using engine::Vec2;
using namespace table_pizza;

namespace {

constexpr double kFrame = 1.0 / 60;

class NuongBanhSceneTest : public TablePizzaTest {
protected:
    // Lays the pizza before the scene is made, so that the tray has one to show. It does not set
    // oven_; the caller must store the result, which is null if another layer is on show.
    NuongBanhScene* showOven() {
        layPizza();
        showScene(NuongBanhScene::createScene());
        return dynamic_cast<NuongBanhScene*>(sceneLayer());
    }
    engine::Sprite* tray() const { return oven_->getTray(); }
    float ovenY() const { return oven_->getOven()->getPositionY(); }
    // Grabs the tray at its centre and drags it to height y, one move a frame, then lets go.
    void dragTrayTo(float y) {
        // Starts from where the tray is now, so it also works after an earlier drag. The finger
        // keeps its x and moves in height alone.
        Vec2 from = tray()->getPosition();
        drag(from, Vec2(from.x, y), 20);
    }
    // The game time of each "sound" event of a file.
    std::vector<double> timesOf(const std::string& file) const {
        std::vector<double> times;
        for (const engine::trace::Event& event : events())
            if (event.event == "sound" && event.find("file")->asString() == file) times.push_back(event.t);
        return times;
    }
    // In the order played, so back() is the latest copy. A play with effects off appears here as
    // -1.
    std::vector<int> handlesOf(const std::string& file) const {
        std::vector<int> handles;
        for (const engine::trace::Event& event : events())
            if (event.event == "sound" && event.find("file")->asString() == file)
                handles.push_back(static_cast<int>(event.find("handle")->asInt()));
        return handles;
    }
    // Stops of every sound, not just the hum; match them by handle against handlesOf.
    std::vector<int> stoppedHandles() const {
        std::vector<int> handles;
        for (const engine::trace::Event& event : eventsNamed("sound-stop"))
            handles.push_back(static_cast<int>(event.find("handle")->asInt()));
        return handles;
    }
    // The same clock that stamps the events, so an event's t less an earlier now() is the time
    // elapsed between them.
    double now() const { return engine::Director::getInstance()->getTotalTime(); }
    // A plain pointer that keeps nothing alive. Once another scene is on show it must not be used,
    // and when the oven opens again it has to be fetched anew.
    NuongBanhScene* oven_ = nullptr;
};

// The parameter is the screen's height; the width is 768 in both cases.
class OvenShapes : public NuongBanhSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(OvenShapes, TheLayoutFollowsTheScreensShape) {
    // The host gets its size before the scene is made, because the layout is worked out from it.
    startHost(768, GetParam());
    oven_ = showOven();
    ASSERT_NE(oven_, nullptr);
    const float w = visibleSize().width, h = visibleSize().height;
    const bool shortScreen = h / w < 1.5f;
    // The oven grows on tall screens but does not shrink below its own size: 1024 / 1152 is under
    // 1 and gives 1, while 1366 / 1152 gives about 1.19.
    const float s = std::max(1.0f, h / 1152);

    engine::Sprite* oven = oven_->getOven();
    EXPECT_FLOAT_EQ(oven->getScale(), s);
    EXPECT_FLOAT_EQ(oven->getBoundingBox().getMinY(), shortScreen ? 290 : 355) << "the oven stands on the counter";
    EXPECT_FLOAT_EQ(oven->getPositionX(), w / 2);
    EXPECT_EQ(tray()->getPosition(), Vec2(w / 2, shortScreen ? 165 : 185)) << "on the counter, wholly on screen";

    engine::Node* picture = tray()->getChildByTag(NuongBanhScene::kPizzaPictureTag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), Vec2(250, 230));
    EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);

    engine::Sprite* door = oven_->getDoor();
    EXPECT_GT(door->getBoundingBox().getMinX(), w) << "the door waits off screen to the right";
    // The offset grows with the oven, 30 on the short screen and about 35.6 on the tall one, so
    // the door stays level with the opening.
    EXPECT_FLOAT_EQ(door->getPositionY(), oven->getPositionY() - 30 * s);
    EXPECT_FLOAT_EQ(door->getScaleX(), 1.25f);
    EXPECT_FALSE(node("dim")->isVisible());
    engine::Node* clock = node("clock");
    EXPECT_LT(clock->getBoundingBox().getMaxY(), 0) << "the timer waits below the screen";
    EXPECT_FLOAT_EQ(clock->getScale(), shortScreen ? 0.75f : 1);
    // The anchor is the middle of the needle's foot, so it turns about its end and not its centre.
    EXPECT_EQ(node("needle")->getAnchorPoint(), Vec2(0.5f, 0));
    engine::Rect back = screenBoxOf("back-button");
    EXPECT_FLOAT_EQ(back.getMinX(), 10);
    EXPECT_FLOAT_EQ(back.getMinY(), 70);
    engine::Rect hint = screenBoxOf("hint");
    EXPECT_FLOAT_EQ(hint.getMidX(), w / 2);
    EXPECT_FLOAT_EQ(hint.getMaxY(), h - 12) << "the banner above the oven";

    // The tray carries the raw pizza, half size, in its middle.
    Vec2 trayMiddle = screenBoxOf("tray").center();
    EXPECT_EQ(pixelAt(trayMiddle), kCrust);
    // Offsets on the pizza are halved, because the tray shows its picture at half size.
    EXPECT_EQ(pixelAt(trayMiddle + kToppingOffset * 0.5f), kTopping);
    EXPECT_EQ(pixelAt(trayMiddle + kBakedOffset * 0.5f), kCrust) << "not baked yet";
}

// As drawn: the tray with its pizza, the banner and the back button keep apart and on screen.
TEST_P(OvenShapes, TheTrayTheBannerAndTheBackButtonKeepApartOnScreen) {
    constexpr float kClearance = 6, kLimit = 40;
    constexpr int kEdgeMargin = 6;
    startHost(768, GetParam());
    oven_ = showOven();
    ASSERT_NE(oven_, nullptr);
    // Runs one frame and returns it; handed to drawnAlone as its way of getting a picture of the
    // current state.
    auto frame = [this] {
        runFrames(1);
        return lastFrame();
    };
    const char* names[] = {"tray", "hint", "back-button"};
    std::vector<drawn_apart::Shape> shapes;
    for (const char* name : names) {
        shapes.push_back(drawn_apart::drawnAlone(scene(), node(name), frame));
        // A node that drew nothing would leave the margin and the gaps below without meaning, so
        // it ends the test here.
        ASSERT_FALSE(shapes.back().isEmpty()) << name;
        EXPECT_GE(drawn_apart::edgeMargin(shapes.back()), kEdgeMargin) << name << " runs off the screen";
    }
    // Starting b after a compares each pair once: tray with hint, tray with back button, hint with
    // back button.
    for (size_t a = 0; a < shapes.size(); ++a)
        for (size_t b = a + 1; b < shapes.size(); ++b)
            EXPECT_GE(drawn_apart::gapBetween(shapes[a], shapes[b], kLimit), kClearance) << names[a] << " and " << names[b];
}

// The parameter is printed into the test's name, so a failure names the height 1024 or 1366.
INSTANTIATE_TEST_SUITE_P(BothScreenShapes, OvenShapes, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

// The bake as the child watches it: the window glows warmer and warmer, steam rises, the wedge of
// time left shrinks with the needle, and at the bell the timer rocks and rings out.
TEST_F(NuongBanhSceneTest, TheOvenGlowsAndSteamsTheWedgeShrinksAndTheBellRings) {
    oven_ = showOven();
    dragTrayTo(ovenY());
    const double dropped = now();
    // Advances to a moment counted from the drop. Time cannot run back, so a moment already past
    // advances by 0; the calls have to be in rising order.
    auto at = [&](double seconds) { advance(std::max(0.0, seconds - (now() - dropped))); };
    const Vec2 window(visibleSize().width / 2, oven_->getDoor()->getPositionY());
    // Red plus green, which grows as the window goes towards yellow and orange light. Blue is left
    // out.
    auto warmth = [&] {
        engine::Color4B p = pixelAt(window);
        return p.r + p.g;
    };
    engine::Node* clock = node("clock");
    // Twelve o'clock is 0 and angles run clockwise, hence sine for x and cosine for y: 90 gives
    // the point 50 to the right of the centre, times the clock's scale.
    auto onDial = [&](float degreesClockwise) {   // a point of the dial between centre and ticks
        float radians = degreesClockwise * 3.14159265f / 180;
        return pixelAt(clock->getPosition() + Vec2(std::sin(radians), std::cos(radians)) * (50 * clock->getScale()));
    };
    // The bare dial is white (dimmed with the kitchen), the wedge orange.
    auto isWhite = [](engine::Color4B p) { return p.r - p.b < 20 && p.b > 150; };

    at(1.2);   // the door shut, the timer wound up
    const int shut = warmth();
    // The countdown runs from 2.05 s to the bell at 8.05 s, so 3 of its 6 s are gone. The wedge
    // now reaches from twelve to about six o'clock on the right-hand side.
    at(5.05);  // half way down: the needle at six o'clock
    const int halfWay = warmth();
    EXPECT_FALSE(isWhite(onDial(90))) << "the time left covers three o'clock";
    EXPECT_TRUE(isWhite(onDial(270))) << "and not nine o'clock";
    // One puff in sight is enough, whichever of the four it is. It must also have some opacity,
    // since a visible node can be fully transparent.
    bool steaming = false;
    for (int index = 0; index < 4; ++index)
        if (engine::Node* puff = node("steam-" + std::to_string(index)); puff->isVisible() && puff->getOpacity() > 0) steaming = true;
    EXPECT_TRUE(steaming) << "steam rises from the door";
    // 0.55 s of 6 are left, which is about 32 of the 350 degrees: 90 is already bare and 10 still
    // covered.
    at(7.5);
    const int nearlyDone = warmth();
    EXPECT_TRUE(isWhite(onDial(90))) << "less than a quarter left";
    EXPECT_FALSE(isWhite(onDial(10))) << "but some";
    EXPECT_LT(shut, halfWay) << "the glow grows as it bakes";
    EXPECT_LT(halfWay, nearlyDone);

    // 0.1 s after the bell at 8.05, while the rocking is under way.
    at(8.15);  // just after the bell
    EXPECT_NE(clock->getRotation(), 0) << "the timer rocks as it rings";
    EXPECT_TRUE(node("bell-ring")->isVisible());
    // 0.1 s before the change at 9.05: the clock must be upright again by then.
    at(8.95);
    EXPECT_FLOAT_EQ(clock->getRotation(), 0) << "and comes to rest before the hand-off";
    EXPECT_FALSE(node("bell-ring")->isVisible());
}

TEST_F(NuongBanhSceneTest, OnlyATouchOnTheTrayDragsItAndOnlyUpAndDown) {
    oven_ = showOven();
    Vec2 start = tray()->getPosition();
    touchDown({start.x + 300, start.y});
    touchMove({start.x + 300, start.y + 100});
    EXPECT_FALSE(oven_->isDragging()) << "a touch beside the tray is not claimed";
    touchUp({start.x + 300, start.y + 100});
    // The hint is removed by a grab and not by just any touch, so after a miss the node must still
    // exist.
    EXPECT_NE(node("hint"), nullptr) << "and leaves the hint";
    EXPECT_EQ(tray()->getPosition(), start);

    touchDown(start);
    EXPECT_TRUE(oven_->isDragging());
    EXPECT_EQ(node("hint"), nullptr) << "the first grab removes the hint";
    // The second finger comes down on the tray itself, so it is refused because the first one
    // holds the tray, not for missing it.
    touchDown(start + Vec2(20, 0), 1);
    touchMove(start + Vec2(20, 90), 1);
    EXPECT_EQ(tray()->getPosition(), start) << "a second finger is not claimed";
    // The finger goes 40 left and 60 up, and just the 60 reaches the tray.
    touchMove(start + Vec2(-40, 60));
    EXPECT_EQ(tray()->getPosition(), start + Vec2(0, 60)) << "vertical only";
    touchMove(start + Vec2(-40, -600));
    EXPECT_EQ(tray()->getPosition(), start + Vec2(0, -600)) << "nothing stops it below the screen";
    // Let go far from the oven, so that no bake starts and the drag simply ends.
    touchUp(start + Vec2(-40, -600));
    touchUp(start + Vec2(20, 90), 1);
    EXPECT_FALSE(oven_->isDragging());
}

TEST_F(NuongBanhSceneTest, TheTrayGoesInOnlyWhenTheOvensCentreIsInsideItsBox) {
    // fromOvenCentre is how far above the oven's centre (below, if negative) the tray's centre is
    // when let go; `why` names the case in a failure.
    struct Case { float fromOvenCentre; bool bakes; const char* why; };
    // The tray reaches 165 above and below its centre, so 160 still has the oven's centre 5 inside
    // the box and 170 has it 5 outside. The pairs pin both edges.
    const Case cases[] = {
        {-160, true, "just below the oven: the centre is 5 inside the tray's top edge"},
        {-170, false, "a little lower: the centre is above the tray"},
        {160, true, "from above, just inside the bottom edge"},
        {170, false, "too far above the oven"},
        {600, false, "far above: nothing limits the tray, but it does not bake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh scene for each case, because a baking tray takes no more touches and a missed
        // one stays where it was dropped.
        oven_ = showOven();
        dragTrayTo(ovenY() + c.fromOvenCentre);
        // Input is switched off as soon as the drop is accepted, so the outcome can be read before
        // anything has moved.
        EXPECT_EQ(!oven_->isInputEnabled(), c.bakes);
        // Time for the slide into the oven to finish; after a miss it shows that the tray does not
        // drift back.
        advance(0.5);
        if (c.bakes) {
            EXPECT_EQ(tray()->getPosition(), Vec2(384, oven_->getDoor()->getPositionY())) << "slid into the oven";
            EXPECT_FLOAT_EQ(tray()->getScale(), 0.6f);
            continue;
        }
        EXPECT_FLOAT_EQ(tray()->getPositionY(), ovenY() + c.fromOvenCentre) << "left where it was let go";
        EXPECT_EQ(node("hint"), nullptr) << "the hint does not come back";
        Vec2 at = tray()->getPosition();
        // Grabs the tray where it was left, even far above the oven, to show that a miss does not
        // lock it.
        drag(at, at + Vec2(0, -50), 5);
        EXPECT_FLOAT_EQ(tray()->getPositionY(), at.y - 50) << "and it can be grabbed again";
    }
}

TEST_F(NuongBanhSceneTest, ACancelledDragLeavesTheTrayFreeToGrabAgain) {
    oven_ = showOven();
    Vec2 start = tray()->getPosition();
    touchDown(start);
    touchMove(start + Vec2(0, 40));
    touchCancel(start + Vec2(0, 40));
    EXPECT_FALSE(oven_->isDragging());
    EXPECT_TRUE(oven_->isInputEnabled()) << "a cancel is no drop";
    // Starts from the height at which the cancel left the tray, so it succeeds only if the tray
    // stayed there and the earlier drag was fully given up.
    drag(start + Vec2(0, 40), start + Vec2(0, 100), 5);
    EXPECT_FLOAT_EQ(tray()->getPositionY(), start.y + 100);
}

TEST_F(NuongBanhSceneTest, BakingRunsOnTheClockFromTheDropToTheCuttingStation) {
    oven_ = showOven();
    // 100 below the oven's centre, well within the 165 that count as inside.
    dragTrayTo(ovenY() - 100);
    const double drop = now();
    ASSERT_FALSE(oven_->isInputEnabled());

    // Advances to a moment counted from the drop, without a lower limit, so each call must name a
    // later time than the one before.
    auto atTime = [&](double seconds) { advance(drop + seconds - now()); };
    // Three frames, 0.05 s. Each completion callback may come up to a frame late, and the delays
    // add up along the chain.
    const double tolerance = 3 * kFrame;   // the steps are chained by completion callbacks

    atTime(0.31);
    ASSERT_EQ(timesOf(NuongBanhScene::kSlideInSound).size(), 1u);
    EXPECT_NEAR(timesOf(NuongBanhScene::kSlideInSound)[0] - drop, 0.3, tolerance);
    atTime(0.85);
    EXPECT_FLOAT_EQ(oven_->getDoor()->getPositionX(), 384) << "the door has shut over the tray";
    EXPECT_TRUE(node("dim")->isVisible());
    atTime(1.15);
    EXPECT_EQ(node("clock")->getPosition(), Vec2(384, 180));
    ASSERT_EQ(timesOf(NuongBanhScene::kWindSound).size(), 1u);
    EXPECT_NEAR(timesOf(NuongBanhScene::kWindSound)[0] - drop, 1.1, tolerance);
    atTime(2.1);
    ASSERT_EQ(timesOf(NuongBanhScene::kTickSound).size(), 1u);
    EXPECT_NEAR(timesOf(NuongBanhScene::kTickSound)[0] - drop, 2.05, tolerance);
    // The needle already runs back at about 58 degrees a second (350 in 6 s), so 0.05 s after the
    // start it may have lost nearly 3 degrees; the tolerance of 4 allows for that.
    EXPECT_NEAR(node("needle")->getRotation(), 350, 4) << "wound up";

    // No touch moves the tray once it is in.
    Vec2 inOven = tray()->getPosition();
    // Aimed at the tray where it stands in the oven, so it is refused because input is off and not
    // because it misses.
    drag(inOven, inOven + Vec2(0, -200), 10);
    EXPECT_EQ(tray()->getPosition(), inOven);

    atTime(8.1);
    ASSERT_EQ(timesOf(NuongBanhScene::kBellSound).size(), 1u);
    EXPECT_NEAR(timesOf(NuongBanhScene::kBellSound)[0] - drop, 8.05, tolerance);
    EXPECT_NEAR(node("needle")->getRotation(), 0, 0.01) << "run down to where it started";
    std::vector<int> hums = handlesOf(NuongBanhScene::kHumSound);
    ASSERT_GE(hums.size(), 8u) << "the hum restarts every second";
    // Exactly one stop: earlier hums are left to end by themselves, and just the copy still
    // running at the bell is cut.
    EXPECT_EQ(stoppedHandles(), std::vector<int>{hums.back()}) << "the bell stops the latest hum";
    std::vector<double> humTimes = timesOf(NuongBanhScene::kHumSound);
    // Neighbouring hums may be off by one frame, plus a trace for rounding.
    for (size_t i = 1; i < humTimes.size(); ++i) EXPECT_NEAR(humTimes[i] - humTimes[i - 1], 1.0, kFrame + 1e-6);
    // The overlay must still be hidden at the bell, so that the pizza is not seen baked before it
    // leaves the oven.
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());

    atTime(9.0);
    EXPECT_EQ(handlesOf(NuongBanhScene::kHumSound).size(), hums.size()) << "no hum after the bell";
    EXPECT_EQ(sceneName(), "NuongBanhScene");
    // Clears the log just before the change, so that the sounds and scene events read next belong
    // to it alone.
    clearEvents();
    atTime(9.1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Screen_Slide.mp3"});
    ASSERT_EQ(eventsNamed("scene").size(), 1u);
    EXPECT_EQ(eventsNamed("scene")[0].find("name")->asString(), "CutScene");
    // One second after the bell at 8.05.
    EXPECT_NEAR(eventsNamed("scene")[0].t - drop, 9.05, tolerance);
    EXPECT_TRUE(Pizza::getInstance()->getBakedOverlay()->isVisible()) << "the pizza goes on baked";
    EXPECT_TRUE(waitForScene("CutScene"));
    // The first slide since the log was cleared, so it is the one played by the change.
    const int slide = handlesOf("Screen_Slide.mp3").at(0);
    // Leaving the oven may stop sounds of its own, but a stop that caught this handle would cut
    // the slide short.
    for (int stopped : stoppedHandles()) EXPECT_NE(stopped, slide) << "the slide of the change is heard out";
    EXPECT_TRUE(engine::AudioEngine::getInstance().isEffectPlaying(slide));
}

TEST_F(NuongBanhSceneTest, BackDuringBakingLeavesStopsTheHumAndHidesTheBakedLook) {
    oven_ = showOven();
    Pizza::getInstance()->getBakedOverlay()->setVisible(true);   // as a visit to cutting left it
    dragTrayTo(ovenY());
    advance(3);
    // Marks where the log stands before the tap, so that the search below finds the first sound
    // the button causes and not one from the bake.
    size_t eventsBefore = events().size();
    tap("back-button");
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
    auto firstSound = std::find_if(events().begin() + static_cast<long>(eventsBefore), events().end(),
                                   [](const engine::trace::Event& event) { return event.event == "sound"; });
    ASSERT_NE(firstSound, events().end());
    EXPECT_EQ(firstSound->find("file")->asString(), "Screen_Slide.mp3");
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    // Searched and not compared as a whole, because other sounds may be stopped on the way out as
    // well.
    std::vector<int> stopped = stoppedHandles();
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), handlesOf(NuongBanhScene::kHumSound).back()), stopped.end())
        << "the latest hum stops when the oven is left";
    size_t hums = handlesOf(NuongBanhScene::kHumSound).size();
    // With the 3 s before, this passes both the bell at 8.05 and the change at 9.05, so a timer
    // that outlived the scene would give itself away.
    advance(7);
    EXPECT_EQ(sceneName(), "VeBanhScene") << "the timer does not carry the child on to cutting";
    EXPECT_EQ(handlesOf(NuongBanhScene::kHumSound).size(), hums) << "no hum after leaving";
    EXPECT_TRUE(timesOf(NuongBanhScene::kBellSound).empty()) << "no bell after leaving";
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

TEST_F(NuongBanhSceneTest, WithEffectsOffThereIsNoHumToRepeatOrStop) {
    // Set before the sound manager is reset and the oven opened, since the hum starts with the
    // scene and not with the drop.
    engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", false);
    SoundManager::sharedSoundManager()->resetForNewRun();
    oven_ = showOven();
    EXPECT_EQ(oven_->getOvenSoundHandle(), -1);
    // Three repeat periods of one second: with effects on there would be several hums by now.
    advance(3.5);
    EXPECT_EQ(handlesOf(NuongBanhScene::kHumSound), std::vector<int>{-1}) << "played once, not repeated";
    dragTrayTo(ovenY());
    advance(9.5);
    EXPECT_TRUE(waitForScene("CutScene"));
    // The handle is -1 all along, so there is nothing to stop, neither at the bell nor on leaving.
    EXPECT_TRUE(eventsNamed("sound-stop").empty());
}

TEST_F(NuongBanhSceneTest, BakingBrownsThePiecesOnThePizzaToo) {
    // Not through showOven(), which would lay the pizza again after the extra piece was added, or
    // before it could be.
    layPizza();
    // A small piece in the middle of the baked square: the baked look lies over it and the base.
    writeSolidPicture("test-small-topping.png", 20, 20, kTopping);
    engine::RefPtr<engine::Sprite> piece = engine::Sprite::create("test-small-topping.png");
    piece->setPosition(Pizza::getInstance()->getCentre() + kBakedOffset);
    piece->setLocalZOrder(99);
    // The piece goes in twice: as a child node, so that it is drawn, and into the list of
    // toppings.
    Pizza::getInstance()->addNode(piece.get());
    Pizza::getInstance()->getToppings().push_back(piece);
    showScene(NuongBanhScene::createScene());
    oven_ = dynamic_cast<NuongBanhScene*>(sceneLayer());
    dragTrayTo(ovenY());
    advance(9.5);
    ASSERT_TRUE(waitForScene("CutScene"));
    // The new scene must have been drawn once before its pixels are read.
    runFrames(1);
    const Vec2 centre = dynamic_cast<CutScene*>(sceneLayer())->getCutCentre();
    EXPECT_NE(pixelAt(centre + kBakedOffset), kTopping) << "the piece under the baked look is baked";
    // The baked look multiplies and does not cover: what shows is the piece's colour times the
    // look's, channel by channel.
    EXPECT_TRUE(isNear(pixelAt(centre + kBakedOffset), multiplied(kTopping, kBaked)));
    // The piece reaches 10 from its middle, so 15 to the side and up is bare base that still lies
    // under the baked square.
    EXPECT_TRUE(isNear(pixelAt(centre + kBakedOffset + Vec2(15, 15)), kBakedCrust)) << "the base around it is baked";
    EXPECT_EQ(pixelAt(centre + kToppingOffset), kTopping) << "where the look is clear nothing changes";
}

// The game's own baked look over pieces of the usual colours: each comes out browned (darker and
// warmer), none lighter or greyer, and each keeps the channel that gives it its colour.
TEST_F(NuongBanhSceneTest, TheBakedLookBrownsEveryPieceWithoutWashingItOut) {
    layPizza();
    Pizza* pizza = Pizza::getInstance();
    // Puts the game's picture in place of the flat test square, so the real colours are judged
    // here.
    pizza->getBakedOverlay()->setTexture("sau_nuong.png");
    pizza->getBakedOverlay()->setPosition(pizza->getCentre());
    struct Piece { const char* name; engine::Color4B colour; Vec2 offset; };
    // At least 100 apart in both directions and 30 wide, so no piece covers the point read for
    // another.
    const Piece pieces[] = {
        {"cheese", {250, 205, 70, 255}, {-120, 100}},
        {"pepperoni", {190, 50, 45, 255}, {120, -100}},
        {"pepper", {60, 170, 60, 255}, {0, 0}},
        {"mushroom", {225, 215, 195, 255}, {-120, -100}},
    };
    for (const Piece& piece : pieces) {
        std::string file = std::string("test-") + piece.name + ".png";
        writeSolidPicture(file, 30, 30, piece.colour);
        engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(file);
        sprite->setPosition(pizza->getCentre() + piece.offset);
        sprite->setLocalZOrder(99);
        pizza->addNode(sprite.get());
        pizza->getToppings().push_back(sprite);
    }
    // Opens the cutting station anew each time, because the overlay has to be set before the scene
    // makes its picture of the pizza.
    auto pictureAt = [&](bool baked) {
        pizza->getBakedOverlay()->setVisible(baked);
        showScene(CutScene::createScene());
        runFrames(1);
        return dynamic_cast<CutScene*>(sceneLayer())->getPizzaPicture()->readPixels();
    };
    // Declared in this order, the raw picture is taken first, and the overlay is left visible at
    // the end.
    const engine::Image raw = pictureAt(false), baked = pictureAt(true);
    // 0, 1 or 2 for red, green or blue, with ties going to the earlier one: pepper at 60, 170, 60
    // gives 1.
    auto strongest = [](engine::Color4B c) { return c.r >= c.g && c.r >= c.b ? 0 : (c.g >= c.b ? 1 : 2); };
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const Vec2 at = pizzaCentre() + piece.offset;
        const engine::Color4B before = pixelOf(raw, at), after = pixelOf(baked, at);
        EXPECT_EQ(before, piece.colour);
        // The loss summed over the three channels must be at least 12, so a change too faint to
        // see does not pass.
        EXPECT_GE((before.r - after.r) + (before.g - after.g) + (before.b - after.b), 12) << "browned";
        EXPECT_LE(after.r, before.r);
        EXPECT_LE(after.g, before.g);
        EXPECT_LE(after.b, before.b);
        EXPECT_EQ(strongest(after), strongest(before)) << "keeps its colour";
        // The distance between the strongest and weakest channel stands for how colourful the
        // piece is, and more than half must remain: cheese starts at 250 - 70 = 180 and has to
        // keep over 90.
        EXPECT_GT(std::max({after.r, after.g, after.b}) - std::min({after.r, after.g, after.b}),
                  (std::max({before.r, before.g, before.b}) - std::min({before.r, before.g, before.b})) / 2)
            << "not greyed";
        EXPECT_EQ(after.a, 255);
    }
    const Vec2 crust = pizzaCentre() + Vec2(0, 190);
    // Less blue makes a light crust look yellower.
    EXPECT_LT(pixelOf(baked, crust).b, pixelOf(raw, crust).b) << "the crust turns golden";
    // 330 from the centre lies beyond the pizza, so the overlay's picture must leave the
    // background fully transparent there.
    EXPECT_EQ(pixelOf(baked, pizzaCentre() + Vec2(330, 0)).a, 0) << "nothing is drawn beside the pizza";
}

TEST_F(NuongBanhSceneTest, TheBakedLookShowsAtCuttingAndHidesWhenThePlayerBacksOut) {
    oven_ = showOven();
    dragTrayTo(ovenY());
    advance(9.5);
    ASSERT_TRUE(waitForScene("CutScene"));
    runFrames(1);
    Vec2 centre = dynamic_cast<CutScene*>(sceneLayer())->getCutCentre();
    EXPECT_TRUE(isNear(pixelAt(centre + kBakedOffset), kBakedCrust)) << "baked at cutting";

    tap("back-button");
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    // The station is a new scene after coming back, so the old pointer must be replaced before
    // use.
    oven_ = dynamic_cast<NuongBanhScene*>(sceneLayer());
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
    Vec2 trayMiddle = screenBoxOf("tray").center();
    // This spot was baked at cutting a moment ago, so reading plain crust shows that backing out
    // undid the look in the tray's picture too.
    EXPECT_EQ(pixelAt(trayMiddle + kBakedOffset * 0.5f), kCrust) << "the tray shows the raw pizza again";
    EXPECT_EQ(pixelAt(trayMiddle + kToppingOffset * 0.5f), kTopping) << "with its toppings";
    tap("back-button");
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

}  // namespace
