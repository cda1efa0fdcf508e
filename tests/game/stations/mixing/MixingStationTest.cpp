// The two mixing stations, driven by touches as a child would: dragging ingredients into the
// bowl, pouring the water, stirring, and leaving. Each behaviour runs on both stations, with
// each station's own table of ingredients, frames and thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "game/services/SoundManager.h"
#include "game/state/GameData.h"
#include "game/stations/dough/TronBanhScene.h"
#include "game/stations/mixing/MixingStation.h"
#include "game/stations/sauce/TronBanhScene2.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

// A step in the mixture's look: `picture` shows from stir number `at` on. The threshold test stirs
// to at - 1 and expects another picture, then makes one more move and expects this one.
struct Frame { int at; const char* picture; };

// What differs between the stations, read by the shared tests. The values are given by position,
// so a new field must go into both tables at the same place.
struct StationCase {
    const char* name;
    RefPtr<engine::Scene> (*createScene)();
    // Its length doubles as the number of ingredients, so it needs exactly one entry per tray
    // item.
    std::vector<const char*> landingSounds;   // in ingredient order
    const char* firstFrame;
    std::vector<Frame> frames;
    // The stir count that ends the mixing. It must lie above the last frame's `at`, because the
    // threshold test stirs on from there to finishCount - 1.
    int finishCount;
    const char* nextScene;
    const char* backScene;
    // The tray's height (less 90 on a short screen) over this is the distance between neighbouring
    // ingredients. It need not be a whole number.
    float spacingDivisor;
    // How far below 0.5 the anchor of a bowl item may lie: 0.08 allows 0.42 to 0.5, which shifts
    // the picture up and to the right by at most 8% of its size.
    float jitter;
    int pouredIndex;                          // -1: nothing poured
};
// Failures and the test list name the station, not the bytes of its case.
void PrintTo(const StationCase& station, std::ostream* out) { *out << station.name; }

// Five ingredients, the water last at index 4, so pouredIndex and the place of water.mp3 in the
// sounds must change together.
const StationCase kDough{"TronBanhScene", &TronBanhScene::createScene,
                         {"cf_sound_drip.mp3", "cf_sound_flour.mp3", "cf_sound_flour.mp3", "cf_sound_flour.mp3", "water.mp3"},
                         "ngoay-bot-1.png",
                         {{100, "ngoay-bot-2.png"}, {140, "ngoay-bot-3.png"}, {180, "ngoay-bot-4.png"},
                          {240, "ngoay-bot-5.png"}, {280, "ngoay-bot-6.png"}},
                         320, "RollScene", "HomeScene", 5.5f, 0.005f, 4};

const StationCase kSauce{"TronBanhScene2", &TronBanhScene2::createScene,
                         {"cf_sound_drip.mp3", "cf_sound_flour.mp3", "cf_sound_flour.mp3", "cf_sound_flour.mp3",
                          "cf_sound_flour.mp3", "cf_sound_butter.mp3"},
                         "tron-nuoc-sot-1.png",
                         {{100, "tron-nuoc-sot-2.png"}, {140, "tron-nuoc-sot-3.png"}, {200, "tron-nuoc-sot-4.png"},
                          {250, "tron-nuoc-sot-5.png"}},
                         300, "SotCaChua", "RollScene", 6.5f, 0.08f, -1};

// 4.9 s in all. The first 0.9 s pass before the stream and its sound start, and picking stays off
// until the end, so tests wait this long plus 0.05 s before the next drop.
constexpr double kPourSeconds = 0.5 + 0.4 + 4.0;   // jug moves, tips, then pours

class MixingStationTest : public GameTestHarness {
protected:
    // Opens the station and forgets the events of its opening, so later sound counts start from
    // nothing. The host is restarted just for a height other than 1024; a call with 1024 relies on
    // the running host having that height.
    void show(const StationCase& station, int screenHeight = 1024) {
        if (screenHeight != 1024) startHost(768, screenHeight);
        showScene(station.createScene().get());
        // A fatal check in a helper ends the helper and not the test, so a test goes on after a
        // failure here.
        ASSERT_NE(mixing(), nullptr);
        clearEvents();
    }
    // Null once the layer on show is not a mixing station, for example after the change to the
    // next scene.
    MixingStation* mixing() const { return dynamic_cast<MixingStation*>(sceneLayer()); }
    Sprite* sprite(const std::string& name) const { return dynamic_cast<Sprite*>(node(name)); }
    // Tray and bowl items share an index: tray item i is dragged, and bowl item i is what appears
    // when it lands.
    Sprite* trayItem(int i) const { return sprite("tray-item-" + std::to_string(i)); }
    Sprite* bowlItem(int i) const { return sprite("bowl-item-" + std::to_string(i)); }
    Vec2 bowlCentre() const { return node("bowl")->getPosition(); }
    int ingredientCount(const StationCase& station) const { return static_cast<int>(station.landingSounds.size()); }

    // Picks tray item i and lets it go at `at` (its centre follows the finger).
    void dropAt(int i, Vec2 at) {
        // The pick depends on the station's state: a hidden item, or picking switched off during
        // the pour, leaves nothing in hand, and the move and the lift then have no effect.
        touchDown(trayItem(i)->getPosition());
        touchMove(at);
        touchUp(at);
        runFrames(1);
    }
    void dropIntoBowl(int i) { dropAt(i, bowlCentre()); }
    // Every ingredient into the bowl, waiting out the pour, then the spoon's way in.
    void addEverything(const StationCase& station) {
        for (int i = 0; i < ingredientCount(station); ++i) {
            dropIntoBowl(i);
            // Picking is off while the water runs, so a drop made without this wait would be
            // ignored and the count would stay short.
            if (i == station.pouredIndex) advance(kPourSeconds + 0.05);
        }
        // The spoon needs about half a second to reach the bowl. Stirring tests start from its
        // resting place there.
        advance(0.6);
        ASSERT_TRUE(mixing()->isAllAdded());
    }
    void holdSpoon(int finger = 0) { touchDown(pointOf("spoon"), finger); }
    // n moves round the bowl, one per frame, each at a new angle.
    void stir(int n, int finger = 0) {
        // Each move adds one to the stir count while the spoon is held. The angle goes on from the
        // previous call, so a new drag does not repeat the last position.
        for (int k = 0; k < n; ++k) {
            // 0.3 radians a move, so 21 moves make one full turn (6.3 against 6.283).
            const double angle = 0.3 * (stirStep_++);
            // The finger circles at 150, outside the 120 on which the spoon travels, so a spoon
            // that simply followed the finger would be noticed.
            touchMove(bowlCentre() + Vec2(static_cast<float>(150 * std::cos(angle)), static_cast<float>(150 * std::sin(angle))),
                      finger);
            runFrames(1);
        }
    }
    void releaseSpoon(int finger = 0) { touchUp(node("spoon")->getPosition(), finger); }
    // Pictures are compared by texture pointer, which works because the cache hands out the same
    // texture for the same file. The raw pointer is not owned and relies on the cache keeping the
    // texture.
    static engine::Texture2D* picture(const char* file) { return engine::TextureCache::getInstance().addImage(file).get(); }
    // The comparison adds 1 or 0. Plays since the last clearEvents count, so tests clear the log
    // when earlier sounds would disturb the number.
    int countSounds(const std::string& file) const {
        int count = 0;
        for (const std::string& played : soundsPlayed()) count += played == file;
        return count;
    }

    // Starts at 0 for each test, because the framework builds a new fixture object every time. The
    // first move is therefore at angle 0, straight to the right of the bowl.
    int stirStep_ = 0;
};

class EachMixingStation : public MixingStationTest, public ::testing::WithParamInterface<StationCase> {};

TEST_P(EachMixingStation, LayoutFollowsTheTrayAndTheBowlOnBothShapes) {
    const StationCase& station = GetParam();
    // 1024 has to come first: show() does not restart the host for it, so after 1366 it would run
    // on the tall screen.
    for (int height : {1024, 1366}) {
        SCOPED_TRACE(height);
        show(station, height);
        const float w = 768, h = static_cast<float>(height);
        // 1024 / 768 is 1.33 and counts as short; 1366 / 768 is 1.78 and does not.
        const bool shortScreen = h / w < 1.5f;

        Sprite* tray = sprite("ingredient-tray");
        ASSERT_NE(tray, nullptr);
        EXPECT_EQ(tray->getPosition(), Vec2(w, h / 2));
        EXPECT_EQ(tray->getLocalZOrder(), -1);
        const float trayHeight = tray->getContentSize().height;
        const float trayBottom = tray->getBoundingBox().getMinY();
        // The height of the oil's picture sets where the lowest ingredient stands on a tall
        // screen.
        const float lowest = Sprite::create("oliverOil.png")->getContentSize().height;
        for (int i = 0; i < ingredientCount(station); ++i) {
            SCOPED_TRACE(i);
            const float step = static_cast<float>(i + 1);
            // On a short screen item i stands i + 1 steps above the tray's bottom, a step being
            // (trayHeight - 90) / spacingDivisor. On a tall screen the steps use the full height,
            // and the column is then lowered by one step less lowest / 2 - 5.
            const float y = shortScreen ? trayBottom + (trayHeight - 90) * step / station.spacingDivisor
                                        : trayBottom + trayHeight * step / station.spacingDivisor -
                                              (trayHeight / station.spacingDivisor - lowest / 2 + 5);
            EXPECT_FLOAT_EQ(trayItem(i)->getPositionX(), tray->getBoundingBox().getMaxX() - 90);
            EXPECT_FLOAT_EQ(trayItem(i)->getPositionY(), y);
            EXPECT_EQ(trayItem(i)->getLocalZOrder(), 4);
            EXPECT_TRUE(trayItem(i)->isVisible());

            Sprite* inBowl = bowlItem(i);
            // The bowl's copies exist from the start, hidden and fully transparent. Landing makes
            // them visible and raises them from z-order 6 to 50 or more.
            EXPECT_FALSE(inBowl->isVisible());
            EXPECT_EQ(inBowl->getOpacity(), 0);
            EXPECT_EQ(inBowl->getPosition(), bowlCentre());
            EXPECT_EQ(inBowl->getLocalZOrder(), 6);
            // Both coordinates must be equal, but the exact amount is left open within the
            // station's jitter, so the test checks a range.
            const Vec2 anchor = inBowl->getAnchorPoint();
            EXPECT_EQ(anchor.x, anchor.y) << "shifted along the diagonal";
            EXPECT_LE(anchor.x, 0.5f);
            EXPECT_GE(anchor.x, 0.5f - station.jitter);
        }
        // For the first item the step cancels out of the tall formula, leaving half the oil's
        // height less 5 above the tray's bottom. Checked apart, so that a slip in the long formula
        // shows.
        if (!shortScreen) {
            EXPECT_FLOAT_EQ(trayItem(0)->getPositionY(), trayBottom + lowest / 2 - 5);
        }

        EXPECT_EQ(bowlCentre(), Vec2(node("bowl")->getContentSize().width / 2, h / 2));
        EXPECT_EQ(node("bowl")->getLocalZOrder(), 2);
        Sprite* mixture = sprite("mixture");
        EXPECT_EQ(mixture->getPosition(), bowlCentre() + Vec2(-12, 10));
        EXPECT_EQ(mixture->getOpacity(), 0);
        EXPECT_EQ(mixture->getTexture(), picture(station.firstFrame));
        // Landed items get z-orders from 50 to 55 at most (six ingredients), so at 60 the mixture
        // covers them, and the spoon at 1000 stays above both.
        EXPECT_EQ(mixture->getLocalZOrder(), 60);
        Sprite* spoon = sprite("spoon");
        EXPECT_EQ(spoon->getPosition(), Vec2(w / 4, h / 4));
        EXPECT_FLOAT_EQ(spoon->getAnchorPoint().y * spoon->getContentSize().height, 45);
        EXPECT_EQ(spoon->getAnchorPoint().x, 0);
        EXPECT_EQ(spoon->getRotation(), 15);
        EXPECT_EQ(spoon->getLocalZOrder(), 1000);
        Sprite* hint = sprite("hint");
        EXPECT_EQ(hint->getPosition(), Vec2(w / 2, hint->getContentSize().height / 2));
        engine::Node* back = node("back-button");
        const engine::Size backSize = back->getContentSize();
        EXPECT_EQ(back->getPosition(), Vec2(backSize.width / 2 + 10, h - backSize.height / 2 - 10));
        // The stream belongs to the pour, so the sauce station must not have the node at all.
        EXPECT_EQ((node("pour-stream") != nullptr), station.pouredIndex >= 0);
    }
}

TEST_P(EachMixingStation, ADropJustTouchingTheSquareCountsAndAMissGoesBackWithZOrderOne) {
    const StationCase& station = GetParam();
    show(station);
    const engine::Rect square = mixing()->getDropSquare();
    // 100 to each side of the bowl's centre, whatever the size of the bowl's picture.
    EXPECT_EQ(square, engine::Rect(bowlCentre().x - 100, bowlCentre().y - 100, 200, 200));

    const Vec2 home = trayItem(1)->getPosition();
    const float halfWidth = trayItem(1)->getContentSize().width / 2;
    // The item's box is tested against the square, not the finger. With the finger at right edge +
    // halfWidth + 1 the item's left edge is 1 outside, so it misses.
    dropAt(1, Vec2(square.getMaxX() + halfWidth + 1, bowlCentre().y));   // its left edge 1 beyond
    EXPECT_EQ(trayItem(1)->getPosition(), home) << "back at once, no animation";
    EXPECT_EQ(trayItem(1)->getLocalZOrder(), 1);
    EXPECT_TRUE(trayItem(1)->isVisible());
    EXPECT_EQ(mixing()->getAddedCount(), 0);
    EXPECT_TRUE(soundsPlayed().empty());

    dropAt(1, Vec2(square.getMaxX() + halfWidth - 0.5f, bowlCentre().y));   // overlapping by half a unit
    EXPECT_EQ(mixing()->getAddedCount(), 1);
    EXPECT_FALSE(trayItem(1)->isVisible());
    EXPECT_TRUE(bowlItem(1)->isVisible());
    // Nothing had been added before this drop, so 0 + 50. The missed drop must not have raised the
    // count.
    EXPECT_EQ(bowlItem(1)->getLocalZOrder(), 50) << "the added count before it grew, + 50";
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{station.landingSounds[1]});
    advance(0.5);
    EXPECT_EQ(bowlItem(1)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(bowlItem(1)->getScale(), 1.0f) << "grown from 0.3";
    // fmod takes a finished turn stored as 360 and one stored as 0 as the same.
    EXPECT_NEAR(std::fmod(bowlItem(1)->getRotation(), 360.0f), 0, 0.01) << "one whole turn";
}

TEST_P(EachMixingStation, LandedItemsStayInTheBowlAndTheHintGoesAtTheFirstPick) {
    const StationCase& station = GetParam();
    show(station);
    touchDown(trayItem(0)->getPosition());
    EXPECT_FALSE(node("hint")->isVisible()) << "hidden at the first pick";
    touchMove(bowlCentre());
    touchUp(bowlCentre());
    runFrames(1);
    ASSERT_FALSE(trayItem(0)->isVisible());

    // The touch is on the very spot of the landed item, so a hit test that ignored visibility
    // would pick it again and could add it twice.
    touchDown(trayItem(0)->getPosition());   // where the oil stood: hidden items are skipped
    EXPECT_EQ(mixing()->getSelectedIndex(), -1);
    touchUp(trayItem(0)->getPosition());
    // Long enough for a delayed return of the hint to show itself.
    advance(6);
    EXPECT_FALSE(node("hint")->isVisible()) << "never shown again";
    EXPECT_EQ(mixing()->getAddedCount(), 1);
}

TEST_P(EachMixingStation, TheSpoonWaitsForEveryIngredientThenMovesIntoTheBowl) {
    const StationCase& station = GetParam();
    show(station);
    const int last = ingredientCount(station) - 1;
    for (int i = 0; i < last; ++i) {
        dropIntoBowl(i);
        if (i == station.pouredIndex) advance(kPourSeconds + 0.05);
    }
    advance(1);
    // A try with one ingredient missing: neither the count nor the spoon may react, and the failed
    // drag must not spoil the real one later.
    holdSpoon();
    stir(5);
    releaseSpoon();
    EXPECT_FALSE(mixing()->isAllAdded());
    EXPECT_EQ(mixing()->getStirCount(), 0) << "touching the spoon early does nothing";
    EXPECT_EQ(node("spoon")->getPosition(), Vec2(768.0f / 4, 1024.0f / 4));

    dropIntoBowl(last);
    // For the dough the last ingredient is the water, and the spoon comes in when the pour ends.
    // For the sauce the drop itself completes the set.
    if (last == station.pouredIndex) advance(kPourSeconds + 0.05);
    EXPECT_TRUE(mixing()->isAllAdded());
    advance(0.55);
    // A point on the spoon's circle at 30 degrees: 120 * cos 30 = 103.923 and 120 * sin 30 = 60.
    const Vec2 inBowl = bowlCentre() + Vec2(103.923f, 60);
    EXPECT_NEAR(node("spoon")->getPositionX(), inBowl.x, 0.01);
    EXPECT_NEAR(node("spoon")->getPositionY(), inBowl.y, 0.01);
    EXPECT_EQ(node("spoon")->getRotation(), 15) << "turns only with the first stirring move";

    std::vector<std::string> landings;
    // The slide sound is left out, as it is not an ingredient's. Any other extra or missing sound
    // breaks the comparison, so each ingredient must sound exactly once and in the order dropped.
    for (const std::string& file : soundsPlayed())
        if (file != "Screen_Slide.mp3") landings.push_back(file);
    EXPECT_EQ(landings, std::vector<std::string>(station.landingSounds.begin(), station.landingSounds.end()));
}

TEST_P(EachMixingStation, StirringCountsSurviveReleasingAndFramesChangeExactlyAtTheirThresholds) {
    const StationCase& station = GetParam();
    show(station);
    addEverything(station);
    Sprite* mixture = sprite("mixture");

    holdSpoon();
    stir(1);
    EXPECT_EQ(mixing()->getStirCount(), 1);
    // One move takes 3 from the items' opacity (255 to 252) and gives the mixture 2, so the
    // ingredients fade while the mixture appears.
    for (int i = 0; i < ingredientCount(station); ++i) EXPECT_EQ(bowlItem(i)->getOpacity(), 252);
    EXPECT_EQ(mixture->getOpacity(), 2);
    const Vec2 d = node("spoon")->getPosition() - bowlCentre();
    EXPECT_NEAR(d.length(), 120, 0.01) << "the spoon rides the circle, not the finger";
    // This first move is at angle 0, so the spoon stands 120 to the right of the centre and is
    // turned to 380. The expected angle is worked out from the spoon's own place, not the
    // finger's.
    EXPECT_NEAR(node("spoon")->getRotation(), 380 - std::atan2(d.y, d.x) * 180 / 3.14159265358979, 0.01);
    releaseSpoon();

    // The test's own tally, starting with the move above. It must keep step with the station's
    // count, or the thresholds below would be tested at the wrong move.
    int count = 1;
    // From 1 to 60 it makes 59 moves in drags of 37 and 22. The last drag is not released, so the
    // pictures are checked with the spoon still held. A target already reached does nothing.
    auto stirTo = [&](int target) {   // in drags of at most 37 moves, releasing between them
        while (count < target) {
            const int moves = std::min(37, target - count);
            holdSpoon();
            stir(moves);
            count += moves;
            if (count < target) releaseSpoon();
        }
    };
    stirTo(60);
    EXPECT_EQ(mixture->getTexture(), picture(station.firstFrame)) << "a move at 60 changes nothing visible";
    for (const Frame& frame : station.frames) {
        SCOPED_TRACE(frame.at);
        stirTo(frame.at - 1);
        // One move early the new picture must not be there yet, which pins the threshold from
        // below.
        EXPECT_NE(mixture->getTexture(), picture(frame.picture));
        stirTo(frame.at);
        EXPECT_EQ(mixing()->getStirCount(), frame.at);
        EXPECT_EQ(mixture->getTexture(), picture(frame.picture));
        releaseSpoon();
    }
    EXPECT_EQ(mixture->getOpacity(), 255);
    EXPECT_EQ(bowlItem(0)->getOpacity(), 0);

    // One move short of the end (319 for the dough, 299 for the sauce). The half second that
    // follows would reveal a change started too soon.
    stirTo(station.finishCount - 1);
    releaseSpoon();
    advance(0.5);
    EXPECT_EQ(sceneName(), station.name) << "not yet";
    clearEvents();
    // Something must be in the record, or finding it empty afterwards would prove nothing.
    GameData::getInstance()->getMixRecord()["in the bowl"] = engine::Value(1);
    holdSpoon();
    stir(1);
    EXPECT_EQ(countSounds("Screen_Slide.mp3"), 1);
    EXPECT_TRUE(GameData::getInstance()->getMixRecord().empty()) << "the mix record is emptied when mixing ends";
    EXPECT_TRUE(waitForScene(station.nextScene));
}

TEST_P(EachMixingStation, TheStirringSoundRepeatsWhileHeldAndStopsWhenReleased) {
    const StationCase& station = GetParam();
    show(station);
    addEverything(station);
    clearEvents();
    holdSpoon();
    stir(3);
    // Just past one repeat period of 3 s, so a second copy has started and a third has not.
    advance(3.05);
    stir(3);
    ASSERT_EQ(countSounds(MixingStation::kStirringSound), 2) << "a new copy every 3 s";
    // Read while the spoon is still held, to compare with the handle in the stop event after the
    // release.
    const int newest = mixing()->getSoundHandle();
    releaseSpoon();
    std::vector<engine::trace::Event> stops = eventsNamed("sound-stop");
    // Exactly one stop: the older copy is not stopped as well.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].find("handle")->asInt(), newest) << "the newest copy is stopped at once";
    // More than two repeat periods, so a repeat still scheduled after the release would be heard.
    advance(6.5);
    EXPECT_EQ(countSounds(MixingStation::kStirringSound), 2) << "no repeat after releasing";
    EXPECT_FALSE(mixing()->isStirring());
    const float rotation = node("mixture")->getRotation();
    advance(0.5);
    EXPECT_EQ(node("mixture")->getRotation(), rotation) << "the spinning halts where it is";
}

TEST_P(EachMixingStation, WithEffectsOffNothingRepeatsAndNothingIsStopped) {
    const StationCase& station = GetParam();
    // The switch is stored before the sound manager is reset and the scene opened, so the station
    // runs with effects off from its first frame.
    engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", false);
    SoundManager::sharedSoundManager()->resetForNewRun();
    show(station);
    addEverything(station);
    clearEvents();
    holdSpoon();
    stir(10);
    advance(7);
    releaseSpoon();
    // A play with effects off is still logged, with handle -1, so the expected count is 1 and not
    // 0.
    EXPECT_EQ(countSounds(MixingStation::kStirringSound), 1) << "played once, handle -1, never repeated";
    EXPECT_TRUE(eventsNamed("sound-stop").empty());
    EXPECT_EQ(mixing()->getStirCount(), 10) << "stirring itself works the same";
}

TEST_P(EachMixingStation, ASecondFingerWhileStirringHasNoEffect) {
    const StationCase& station = GetParam();
    show(station);
    addEverything(station);
    holdSpoon(0);
    stir(10, 0);
    const Vec2 spoonAt = node("spoon")->getPosition();
    touchDown(pointOf("spoon"), 1);
    // Twenty moves that would bring the count to 30 if they were taken for stirring.
    for (int k = 0; k < 20; ++k) {
        touchMove(bowlCentre() + Vec2(-150, static_cast<float>(k)), 1);
        runFrames(1);
    }
    touchUp(bowlCentre(), 1);
    EXPECT_EQ(mixing()->getStirCount(), 10);
    EXPECT_EQ(node("spoon")->getPosition(), spoonAt);
    EXPECT_TRUE(mixing()->isStirring()) << "the second finger's lift does not end the first one's stir";
    // The first finger goes on with its drag without a new touch, so 10 + 5.
    stir(5, 0);
    EXPECT_EQ(mixing()->getStirCount(), 15);
}

// The system may take a finger away (a call comes in): a dragged item goes back to the tray and
// stirring stops with its sound, as if the child had let go elsewhere.
TEST_P(EachMixingStation, ACancelledTouchReturnsTheItemAndStopsStirring) {
    const StationCase& station = GetParam();
    show(station);
    const Vec2 home = trayItem(2)->getPosition();
    touchDown(home);
    touchMove(bowlCentre());
    // Cancelled right over the bowl, where an ordinary lift would have landed the item.
    touchCancel(bowlCentre());
    runFrames(1);
    EXPECT_EQ(trayItem(2)->getPosition(), home);
    EXPECT_EQ(trayItem(2)->getLocalZOrder(), 1);
    EXPECT_EQ(mixing()->getAddedCount(), 0) << "not dropped into the bowl";
    EXPECT_EQ(mixing()->getSelectedIndex(), -1);

    // Also shows that the cancelled item can be picked again, since item 2 has to land here too.
    addEverything(station);
    clearEvents();
    holdSpoon();
    stir(4);
    touchCancel(node("spoon")->getPosition());
    EXPECT_FALSE(mixing()->isStirring());
    ASSERT_EQ(eventsNamed("sound-stop").size(), 1u);
    // Past the 3 s period, so a repeat that outlived the cancel would be counted.
    advance(3.5);
    EXPECT_EQ(countSounds(MixingStation::kStirringSound), 1);
    holdSpoon();
    stir(2);
    EXPECT_EQ(mixing()->getStirCount(), 6) << "the count survives a cancel";
}

TEST_P(EachMixingStation, TheBackButtonWorksInEveryStateAndClearsTheCatalogueSlots) {
    const StationCase& station = GetParam();
    show(station);
    GameData* data = GameData::getInstance();
    data->setCurrentSlot(4);
    // Filled beforehand, so that the empty record after leaving means it was cleared.
    data->getMixRecord()["x"] = engine::Value(1);
    dropIntoBowl(0);
    tap("back-button");
    EXPECT_EQ(soundsPlayed().back(), "Screen_Slide.mp3");
    EXPECT_TRUE(data->getMixRecord().empty());
    EXPECT_TRUE(data->getSlotRecord(0).empty());
    EXPECT_EQ(data->getCurrentSlot(), 4) << "reset2 keeps the current slot";
    EXPECT_TRUE(waitForScene(station.backScene));
}

// Test names end in the scene's name and not in 0 or 1. The framework accepts letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Stations, EachMixingStation, ::testing::Values(kDough, kSauce),
                         [](const ::testing::TestParamInfo<StationCase>& info) { return std::string(info.param.name); });

// --- What only one of them does ---

TEST_F(MixingStationTest, TheWaterPourBlocksPickingUntilItEnds) {
    show(kDough);
    // Taken before the drop, which itself runs a frame; hence the tolerance of one and a half
    // frames on the sound's time below.
    const double dropTime = engine::Director::getInstance()->getTotalTime();
    dropIntoBowl(4);
    EXPECT_EQ(mixing()->getAddedCount(), 1) << "the water counts from the drop";
    EXPECT_FALSE(mixing()->isPickingEnabled());

    const Vec2 oilHome = trayItem(0)->getPosition();
    // A full drag of the oil into the bowl, which would land it if picking were on.
    touchDown(oilHome);
    touchMove(bowlCentre());
    touchUp(bowlCentre());
    runFrames(1);
    EXPECT_EQ(trayItem(0)->getPosition(), oilHome) << "nothing can be picked while the water pours";
    EXPECT_EQ(mixing()->getAddedCount(), 1);

    // With the two frames already run this is about 0.98 s after the drop, just past the 0.9 s at
    // which the stream starts.
    advance(0.95);
    std::vector<engine::trace::Event> sounds = eventsNamed("sound");
    // One sound in all: the refused pick must not have made any.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].find("file")->asString(), "water.mp3");
    EXPECT_NEAR(sounds[0].t - dropTime, 0.9, 1.5 / 60) << "when the stream starts";
    Sprite* stream = sprite("pour-stream");
    Sprite* jug = trayItem(4);
    EXPECT_TRUE(stream->isVisible());
    EXPECT_EQ(stream->getPosition(), Vec2(jug->getPositionX() - 80, jug->getPositionY()));
    EXPECT_EQ(jug->getPosition(), bowlCentre() + Vec2(150, 220));
    EXPECT_NEAR(jug->getRotation(), -70, 0.01);
    // The water was counted at the drop, so the count is already 1 when this is set; an ordinary
    // item dropped first gets 50.
    EXPECT_EQ(bowlItem(4)->getLocalZOrder(), 51) << "the count after it grew, + 50";

    // About 4.78 s after the drop, still short of 4.9. The next 0.2 s take it past the end.
    advance(3.8);
    EXPECT_FALSE(mixing()->isPickingEnabled()) << "still pouring at 4.75 s";
    advance(0.2);
    EXPECT_TRUE(mixing()->isPickingEnabled());
    EXPECT_FALSE(jug->isVisible()) << "the jug is gone after the pour";
    EXPECT_FALSE(stream->isVisible());
    EXPECT_EQ(bowlItem(4)->getOpacity(), 255);
    dropIntoBowl(0);
    EXPECT_EQ(mixing()->getAddedCount(), 2);
}

TEST_F(MixingStationTest, WaterPouredLastBringsTheSpoonInWhenThePourEnds) {
    show(kDough);
    // Ordinary ingredients do not block picking, so the four go in without waiting for one another
    // to land.
    for (int i = 0; i < 4; ++i) dropIntoBowl(i);
    dropIntoBowl(4);
    EXPECT_EQ(mixing()->getAddedCount(), 5);
    EXPECT_FALSE(mixing()->isAllAdded()) << "the spoon waits for the pour";
    // Touching the spoon during the pour must not start stirring, though the count has already
    // reached five.
    holdSpoon();
    EXPECT_FALSE(mixing()->isStirring());
    releaseSpoon();
    advance(kPourSeconds + 0.05);
    EXPECT_TRUE(mixing()->isAllAdded());
}

TEST_F(MixingStationTest, TheSauceTakesASecondIngredientWhileTheFirstStillLands) {
    show(kSauce);
    dropIntoBowl(5);
    runFrames(3);   // the tomato is still spinning in
    // Makes sure the first landing is really under way; otherwise the second drop would prove
    // nothing about overlapping.
    ASSERT_GT(bowlItem(5)->getNumberOfRunningActions(), 0u);
    dropIntoBowl(1);
    EXPECT_EQ(mixing()->getAddedCount(), 2);
    EXPECT_EQ(bowlItem(1)->getLocalZOrder(), 51);
}

}  // namespace
