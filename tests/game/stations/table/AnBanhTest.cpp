/*
 * Drives the eating station through a running game host with taps and frame steps, then checks
 * what was drawn, heard, logged and written to disk. Most tests lay a pizza, choose a cut pattern
 * and open the station, in that order, because the station builds its picture from the pizza's
 * current state. Bites are judged in the picture's own pixels, where a hole has alpha 0, while
 * screen pixels show the plate through that hole. The pizza, settings and sound log are shared
 * through singletons and the host, so tests clear the events before the action whose sounds they
 * compare. Saving runs on a background worker, so its results are read after the worker has
 * finished and a frame has run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/director/TransitionScene.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "game/keepsakes/PictureStore.h"
#include "game/stations/table/AnBanh.h"
#include "game/state/Pizza.h"
#include "stations/table/CutLinesCheck.h"
#include "stations/table/TablePizza.h"
#include "game/stations/table/CutScene.h"
#include "game/services/CalmMode.h"
#include "game/widgets/FailedSign.h"
#include "support/DrawnApart.h"
#include "support/WorkerGate.h"

using engine::Vec2;
using namespace table_pizza;

namespace {

// Flat colours stand in for the table and plate pictures, so a single pixel tells which of the two
// is showing. They differ by 100 or more in each colour channel, which leaves no doubt between
// them.
const engine::Color4B kTable{150, 100, 60, 255};
const engine::Color4B kPlate{250, 250, 245, 255};
constexpr float kBiteRadius = 20;   // the test's bite: an opaque disc in a larger clear square
constexpr float kBiteEdgeScale = 1.2f;   // the bitten edge reaches no further than this

// Replaces the station's pictures with plain ones of known colour and shape, so the tests can
// compare exact pixels. Tests that need the real artwork derive from TablePizzaTest directly
// instead.
class AnBanhTest : public TablePizzaTest {
protected:
    // The base class goes first because the pictures are written into the asset folder it
    // provides. They must be in place before a scene is created, since the scene takes its
    // pictures from there.
    void SetUp() override {
        TablePizzaTest::SetUp();
        writePictures();
    }
    void writePictures() {
        writeSolidPicture("bg-xxx.png", 1040, 1366, kTable);
        writeSolidPicture("dia33.png", 700, 700, kPlate);
        // Starts as a fully clear 80 by 80 square. Only pixels inside the disc become opaque, so a
        // bite that used the whole square, and not the picture's alpha, would erase too much and
        // be noticed.
        std::vector<uint8_t> bite(80 * 80 * 4, 0);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (std::hypot(x + 0.5f - 40, y + 0.5f - 40) <= kBiteRadius)
                    for (int c = 0; c < 4; ++c) bite[(y * 80 + x) * 4 + c] = 255;   // white, as the shipped one
        ASSERT_TRUE(engine::Image(80, 80, std::move(bite)).savePngAtomically(assetDir() + AnBanh::kBitePicture, true));
    }
    // Puts a baked, cut pizza on the table and opens the station on it. The overlay and the
    // pattern are set before createScene because the station draws its pizza picture on arrival.
    // The cast gives null if another scene's layer is showing.
    AnBanh* showEating(int cutPattern) {
        layPizza();
        Pizza::getInstance()->getBakedOverlay()->setVisible(true);
        Pizza::getInstance()->setCutPattern(cutPattern);
        showScene(AnBanh::createScene());
        eating_ = dynamic_cast<AnBanh*>(sceneLayer());
        return eating_;
    }
    // Reads the pizza's render texture back into a new image on each call, so an image taken
    // before a tap stays unchanged for comparison. It has no plate behind it: eaten and cut places
    // have alpha 0.
    engine::Image picture() const { return eating_->getPizzaPicture()->readPixels(); }
    Vec2 centre() const { return eating_->getCutCentre(); }
    // A spot on the crust away from the cuts of patterns 1 and 2 and from the two marks.
    Vec2 onCrust() const { return centre() + Vec2(-120, 120); }
    // What the saved picture shows where neither pizza nor bite is: the plate's square or the table.
    engine::Color4B underneath(Vec2 at) const {
        // The test's plate picture is a solid square, so its bounding box is exactly the area it
        // covers. With a round plate the corners of the box would show the table.
        engine::Rect plate = screenBoxOf("plate");
        return plate.containsPoint(at) ? kPlate : kTable;
    }
    // Drawn: the node and everything above it visible.
    bool isShown(const std::string& name) const {
        // A visible node under a hidden parent is not drawn, so the walk goes up to the root. A
        // missing node skips the loop and yields false at the end.
        for (engine::Node* at = node(name); at; at = at->getParent())
            if (!at->isVisible()) return false;
        return node(name) != nullptr;
    }
    // Counts over the whole sound log since the last clearEvents, so a test that bites twice
    // without clearing expects 2, not 1.
    int bitesHeard() const {
        int count = 0;
        for (const std::string& file : soundsPlayed()) count += file == AnBanh::kBiteSound;
        return count;
    }
    // Lets the worker finish and then runs a frame, in which the game receives the result. Two
    // frames of game time pass here, which tests that time an animation from the tap must
    // subtract.
    void finishSaves() {
        runFrames(1);
        engine::Director::getInstance()->waitForBackgroundWork();
        runFrames(1);
    }
    AnBanh* eating_ = nullptr;
};

// The parameter is the screen's height for a width of 768.
class EatingShapes : public AnBanhTest, public ::testing::WithParamInterface<int> {};

TEST_P(EatingShapes, TheButtonsArriveFromTheRightAndTheStarFitsTheScreen) {
    // This starts a host of the wanted size after SetUp has already run, so the plain pictures are
    // written again for it. Clearing the events then makes the arrival sound the first one in the
    // log.
    startHost(768, GetParam());
    writePictures();
    clearEvents();
    ASSERT_NE(showEating(2), nullptr);
    const float w = visibleSize().width, h = visibleSize().height;
    // The ratio decides the layout: 1024 / 768 is about 1.33 and counts as short, 1366 / 768 is
    // about 1.78 and counts as tall.
    const bool shortScreen = h / w < 1.5f;
    EXPECT_EQ(soundsPlayed().front(), AnBanh::kArrivalSound);
    // The background picture is 1366 high, so it is scaled to fill the height exactly. A screen
    // 1024 high gives about 0.75, a scale below 1 that must be kept.
    EXPECT_FLOAT_EQ(node("background")->getScale(), h / 1366) << "not raised to 1 here";
    EXPECT_EQ(node("plate")->getPosition(), Vec2(w / 2, h / 2 - 100));
    EXPECT_EQ(node("pizza-picture")->getPosition(), Vec2(w / 2, h / 2));
    EXPECT_EQ(node("hint")->getPosition(), Vec2(w / 2, shortScreen ? h - 60 - 50 : h - 300))
        << "on a short screen the hint joins the top row, off the plate";
    EXPECT_TRUE(node("hint")->isVisible());
    // The station shows its own flattened picture of the pizza. If the pizza's node tree were
    // visible too, it would be drawn over the cuts and bites and hide them.
    engine::Node* container = Pizza::getInstance()->getPizza();
    EXPECT_EQ(container->getParent(), sceneLayer()) << "the pizza's tree stays with the scene, hidden";
    EXPECT_FALSE(container->isVisible());

    struct Place { const char* button; Vec2 at; };
    // The star is placed by its drawn width, so its size is measured with the scale included. Its
    // box can be read while it waits off screen, because only the size is used.
    engine::Rect star = screenBoxOf("rate-button");
    const float starScale = shortScreen ? 1.5f : 1.05f;
    EXPECT_FLOAT_EQ(node("rate-button")->getScale(), starScale);
    const Place places[] = {
        {"eat-again-button", {w - 60 - 10, h - 60 - 50}},
        {"save-button", {60 + 10, 60 + 10}},
        {"home-button", {w - 60 - 10, 60 + 10}},
        {"rate-button", {star.size.width / 2 + (shortScreen ? 0 : 20), h - 60 - 50}},
    };
    for (const Place& place : places) EXPECT_GE(pointOf(place.button).x, w) << place.button << " waits off screen";
    // The arrival has two stages: at 0.25 s the buttons are still hidden beyond the right edge,
    // and by 0.6 s in all they rest in place. Other tests advance 0.6 s first so that their taps
    // on buttons land.
    advance(0.25);
    for (const Place& place : places) EXPECT_FALSE(isShown(place.button)) << place.button << " waits hidden";
    advance(0.35);
    for (const Place& place : places) {
        EXPECT_NEAR(pointOf(place.button).x, place.at.x, 0.01) << place.button;
        EXPECT_NEAR(pointOf(place.button).y, place.at.y, 0.01) << place.button;
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, EatingShapes, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

// Reaches the station through the cutting scene and its real transition. Showing the scene
// directly would skip the slide, in which buttons parked beside the station could pass across the
// screen.
TEST_F(AnBanhTest, WhileTheStationSlidesInNoneOfItsButtonsIsOnTheScreen) {
    layPizza();
    Pizza::getInstance()->getBakedOverlay()->setVisible(true);
    showScene(CutScene::createScene());
    tap("cut-button-2");
    tap("forward-button");
    runFrames(1);
    const engine::Rect screen(0, 0, visibleSize().width, visibleSize().height);
    int slideFrames = 0;
    // While the slide runs, the running scene is the transition itself, so its type tells when the
    // slide ends. The limit of 60 frames keeps a slide that never ends from hanging the test.
    while (dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()) && slideFrames < 60) {
        SCOPED_TRACE(testing::Message() << "frame " << slideFrames << " of the slide");
        ASSERT_EQ(sceneName(), "AnBanh");
        // A button passes if it is hidden or if its box lies wholly outside the screen, so either
        // way of keeping it out of sight is accepted.
        for (const char* button : {"eat-again-button", "save-button", "home-button", "rate-button"})
            EXPECT_FALSE(isShown(button) && screenBoxOf(button).intersectsRect(screen)) << button;
        runFrames(1);
        ++slideFrames;
    }
    // At 60 frames a second, 0.3 s is 18 frames, and one has run before the count begins. Without
    // this lower bound the test would pass if no slide had taken place and the loop had checked
    // nothing.
    EXPECT_GE(slideFrames, 17) << "the 0.3 s slide";
    advance(0.35);
    for (const char* button : {"eat-again-button", "save-button", "home-button", "rate-button"}) {
        engine::Rect box = screenBoxOf(button);
        EXPECT_TRUE(isShown(button)) << button;
        EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= screen.getMaxX() && box.getMinY() >= 0 &&
                    box.getMaxY() <= screen.getMaxY())
            << button << " in its place once the station is in";
    }
}

// The eating station as drawn, with its real pictures: the buttons and the hint keep clear of
// the plate and of each other, and off the screen's edges; arriving logs nothing about its effects.
class EatingLayout : public TablePizzaTest, public ::testing::WithParamInterface<int> {};

TEST_P(EatingLayout, TheButtonsAndTheHintKeepClearOfThePlateAndOffTheEdges) {
    constexpr float kClearance = 6, kLimit = 40;
    constexpr int kEdgeMargin = 10;
    startHost(768, GetParam());
    layPizza();
    showScene(AnBanh::createScene());
    // A missing or unreadable particle file would be named in the log, so no line written while
    // the scene is built may mention one.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find(".plist"), std::string::npos) << line;
    advance(0.6);
    // Handed to drawnAlone, which needs a freshly drawn frame to find out which pixels belong to a
    // node.
    auto frame = [this] {
        runFrames(1);
        return lastFrame();
    };
    // Grows as the loop goes on: each control is compared with the plate and the controls before
    // it, so all 15 pairs of the six shapes are compared once.
    std::vector<std::pair<std::string, drawn_apart::Shape>> drawn;
    drawn.emplace_back("plate", drawn_apart::drawnAlone(scene(), node("plate"), frame));
    for (std::string name : {"hint", "eat-again-button", "rate-button", "save-button", "home-button"}) {
        SCOPED_TRACE(name);
        drawn_apart::Shape shape = drawn_apart::drawnAlone(scene(), node(name), frame);
        // A control that drew nothing has no pixels near an edge or a neighbour, so the checks
        // below would say nothing about it. The test stops here instead.
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_GE(drawn_apart::edgeMargin(shape), kEdgeMargin);
        for (const auto& [other, otherShape] : drawn)
            EXPECT_GE(drawn_apart::gapBetween(shape, otherShape, kLimit), kClearance) << other;
        drawn.emplace_back(name, std::move(shape));
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, EatingLayout, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

TEST_F(AnBanhTest, ThePizzaArrivesCutAsChosenAroundItsOwnCentre) {
    for (int pattern = 0; pattern < 5; ++pattern) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        showEating(pattern);
        // checkCuts returns an empty string for a correct picture and otherwise a description of
        // what is wrong, so comparing with "" puts that description in the failure message.
        EXPECT_EQ(cut_check::checkCuts(picture(), centre(), pattern), "");
        // The baked crust is compared loosely and the topping exactly. Together they show that the
        // overlay and the toppings were drawn into the picture at their own offsets from the
        // centre, not just the bare crust.
        EXPECT_TRUE(isNear(pixelOf(picture(), centre() + kBakedOffset), kBakedCrust));
        EXPECT_EQ(pixelOf(picture(), centre() + kToppingOffset), kTopping);
    }
}

// Compares the picture before and after one bite, pixel by pixel, in three zones: the hole, the
// clear part of the bite picture, and the area past the bitten edge.
TEST_F(AnBanhTest, ABiteErasesOnlyWhereTheBitePictureIsOpaque) {
    showEating(2);
    advance(0.6);
    const engine::Image before = picture();
    clearEvents();
    tap(onCrust());
    EXPECT_EQ(bitesHeard(), 1);
    EXPECT_FALSE(node("hint")->isVisible());
    EXPECT_EQ(eating_->getBiteParticles()->getPosition(), onCrust());
    EXPECT_TRUE(eating_->getBiteParticles()->isActive()) << "a burst where the finger is";

    engine::Image after = picture();
    int erasedOutside = 0, keptInside = 0, changedBeyondEdge = 0;
    // The window covers 40 units each way, the full extent of the 80-wide bite picture, so a bite
    // that used its clear corners would be seen. Half a unit is added to sample pixel centres.
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            Vec2 at = onCrust() + Vec2(dx + 0.5f, dy + 0.5f);
            float distance = std::hypot(dx + 0.5f, dy + 0.5f);
            engine::Color4B was = pixelOf(before, at), is = pixelOf(after, at);
            // A band of 1.5 units at each border is left out because the disc's edge pixels may be
            // partly erased. The hole is checked within 18.5 units, unchanged alpha beyond 21.5,
            // and unchanged colour beyond 25.5. Between 20 and 24 the colour may change, since the
            // bread edge is painted there.
            if (distance < kBiteRadius - 1.5f && is.a != 0) ++keptInside;
            if (distance > kBiteRadius + 1.5f && is.a != was.a) ++erasedOutside;
            if (distance > kBiteRadius * kBiteEdgeScale + 1.5f && !(is == was)) ++changedBeyondEdge;
        }
    EXPECT_EQ(keptInside, 0) << "the opaque disc is bitten out";
    EXPECT_EQ(erasedOutside, 0) << "the clear part of the bite picture takes nothing";
    EXPECT_EQ(changedBeyondEdge, 0) << "past the bitten edge the pizza is as it was";
    advance(1.5);   // the petals fly off and fade
    // This reads the screen, not the pizza picture, so the petals must be gone first or one of
    // them could cover the spot.
    EXPECT_EQ(pixelAt(onCrust()), kPlate) << "the plate shows through";

    // Each new touch bites once; moving the finger takes no more.
    touchDown(onCrust() + Vec2(0, -60));
    touchMove(onCrust() + Vec2(60, -60));
    touchUp(onCrust() + Vec2(60, -60));
    // The log still holds the first bite, so 2 means that this press, move and release added one.
    EXPECT_EQ(bitesHeard(), 2);
    // The finger ended 60 units from where it was pressed, well beyond the 24 units a bite with
    // its edge can reach. This spot can lose its crust only if moving the finger bites.
    EXPECT_EQ(pixelOf(picture(), onCrust() + Vec2(60, -60)).a, 255);
}

TEST_F(AnBanhTest, ABiteLeavesABreadyEdgeOnThePizzaAndNoneOnThePlate) {
    // A bite big enough to measure its edge: an opaque white disc of radius 60.
    constexpr float radius = 60;
    // Overwrites the smaller bite picture before the scene is created. With radius 60 the edge may
    // reach 72, a ring 12 units wide, enough to sample bread and crust separately. With radius 20
    // it would be 4 units.
    std::vector<uint8_t> big(160 * 160 * 4, 0);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            if (std::hypot(x + 0.5f - 80, y + 0.5f - 80) <= radius)
                for (int c = 0; c < 4; ++c) big[(y * 160 + x) * 4 + c] = 255;
    ASSERT_TRUE(engine::Image(160, 160, std::move(big)).savePngAtomically(assetDir() + AnBanh::kBitePicture, true));
    showEating(1);
    advance(0.6);
    const engine::Image before = picture();
    // Allows 12 levels of difference in each colour channel for blending, but none in alpha: the
    // edge must be painted on pizza that is still fully opaque.
    auto near = [](engine::Color4B is, engine::Color4B want) {
        return std::abs(is.r - want.r) <= 12 && std::abs(is.g - want.g) <= 12 && std::abs(is.b - want.b) <= 12 && is.a == 255;
    };
    const engine::Color4B bread{248, 221, 166, 255}, golden{217, 145, 74, 255};

    // In the middle of the crust: pale bread next to the hole, golden crust outside it.
    const Vec2 middle = onCrust() + Vec2(20, -20);
    // This bite is centred 100 units left of the pizza's centre. The farthest sample lies 74 units
    // out, so it stays 26 units from the vertical cut of pattern 1, clear of its 8.5 half width. A
    // horizontal cut, as in pattern 2, would not be avoided so simply.
    tap(middle);
    engine::Image after = picture();
    struct Ring { float from, to; const char* what; };
    // Twelve directions are sampled, 30 degrees apart, along a unit vector. In each one the
    // samples lie at 57 (hole), 62.5 (bread), 67.5 (crust) and 74 (untouched) units from the
    // middle of the bite.
    for (float angle = 0; angle < 360; angle += 30) {
        const Vec2 way(std::cos(angle * 3.14159265f / 180), std::sin(angle * 3.14159265f / 180));
        SCOPED_TRACE(testing::Message() << "at " << angle << " degrees");
        EXPECT_EQ(pixelOf(after, middle + way * (radius - 3)).a, 0) << "the hole";
        EXPECT_PRED2(near, pixelOf(after, middle + way * (radius + 2.5f)), bread) << "bread next to the hole";
        EXPECT_PRED2(near, pixelOf(after, middle + way * (radius + 7.5f)), golden) << "then the crust";
        const Vec2 beyond = middle + way * (radius * kBiteEdgeScale + 2);
        EXPECT_EQ(pixelOf(after, beyond), pixelOf(before, beyond)) << "then the pizza as it was";
    }

    // Half over the pizza's edge: the part of the edge over the plate paints nothing; a second
    // bite over the first hole leaves that hole clear.
    const Vec2 rim = centre() + Vec2(-kCrustSide / 2, 40);
    tap(rim);
    // The second bite is centred on the right rim of the first hole, so part of its bread ring, 60
    // to 72 units out, falls inside that hole. Bread painted there would float over the plate.
    tap(middle + Vec2(radius, 0));
    after = picture();
    // Samples the strip from 2 to 72 units left of the pizza's edge, as far as the bread ring can
    // reach. Starting at 2 avoids the border pixels of the crust.
    for (float y = -70; y <= 70; y += 5)
        for (float x = 2; x <= 75; x += 5) {
            const Vec2 off = rim + Vec2(-x, y);
            EXPECT_EQ(pixelOf(after, off).a, 0) << "beside the pizza at " << x << "," << y;
        }
    EXPECT_EQ(pixelOf(after, middle + Vec2(-radius + 3, 0)).a, 0) << "the first hole stays a hole";
    // The middle of the first hole is exactly 60 units from the second bite's centre, where that
    // bite's bread edge begins, so it would be among the first places to be painted over.
    EXPECT_EQ(pixelOf(after, middle).a, 0);
}

TEST_F(AnBanhTest, TouchesOnTheButtonsNeverBite) {
    showEating(1);
    advance(0.6);
    const engine::Image before = picture();
    clearEvents();
    // Eat again redraws the pizza, and since nothing has been eaten the result must match the
    // earlier picture byte for byte. A bite under either button would break that match, and would
    // also hide the hint.
    tap("eat-again-button");
    tap("save-button");
    finishSaves();
    EXPECT_EQ(bitesHeard(), 0);
    EXPECT_EQ(picture().getData(), before.getData());
    EXPECT_TRUE(node("hint")->isVisible());
}

TEST_F(AnBanhTest, EatAgainBringsBackTheWholePizzaCutAsBefore) {
    for (int pattern : {3, 0}) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        showEating(pattern);
        advance(0.6);
        const engine::Image whole = picture();
        // With pattern 3 these three spots lie on the diagonal cuts. A bite still changes the
        // picture there, because its radius of 20 is wider than the cut's half width of 8.5.
        for (Vec2 bite : {Vec2(-120, 120), Vec2(0, 0), Vec2(150, -150)}) tap(centre() + bite);
        // Proves that the bites took something. If they had not, the later comparison with the
        // whole pizza would pass even with a button that does nothing.
        ASSERT_NE(picture().getData(), whole.getData());
        clearEvents();
        tap("eat-again-button");
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"SoftClick3.mp3"});
        EXPECT_EQ(picture().getData(), whole.getData());
        EXPECT_FALSE(node("hint")->isVisible()) << "the hint does not come back";
        // Redrawing the picture needs the pizza's node tree, which must be hidden again afterwards
        // or it would cover later bites.
        EXPECT_FALSE(Pizza::getInstance()->getPizza()->isVisible());
    }
}

TEST_F(AnBanhTest, TheSavedPictureHoldsThePlateWithTheBittenCutPizzaAndNoButtons) {
    showEating(2);
    advance(0.6);
    tap(onCrust());
    clearEvents();
    tap("save-button");
    // The first save has to finish before the second tap, since a tap made while a picture is
    // being written is not taken.
    finishSaves();
    tap("save-button");
    finishSaves();
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3", AnBanh::kKeptSound, "SoftClick3.mp3",
                                                        AnBanh::kKeptSound}))
        << "each tap clicks, each picture kept chimes";
    EXPECT_EQ(eventsNamed("picture").size(), 2u);
    EXPECT_EQ(engine::SettingsStore::getInstance().getIntegerForKey(PictureStore::kCounterKey), 2);

    const float w = visibleSize().width, h = visibleSize().height;
    // Both files are checked in full, so a second save that was empty, or that caught an animation
    // left over from the first, would fail too.
    for (int number : {1, 2}) {
        SCOPED_TRACE(number);
        engine::Image saved;
        ASSERT_TRUE(saved.loadFile(dataDir() + PictureStore::fileName(number)));
        ASSERT_EQ(saved.getWidth(), static_cast<int>(w));
        ASSERT_EQ(saved.getHeight(), static_cast<int>(h));
        EXPECT_EQ(pixelOf(saved, onCrust()), kPlate) << "the bite";
        EXPECT_EQ(pixelOf(saved, centre() + Vec2(0, 100)), kPlate) << "the vertical cut";
        // This spot is 60 units from the vertical cut, 100 from the horizontal one and about 181
        // from the bite, so plain crust must remain.
        EXPECT_EQ(pixelOf(saved, centre() + Vec2(60, 100)), kCrust) << "the pizza between them";
        EXPECT_TRUE(isNear(pixelOf(saved, centre() + kBakedOffset), kBakedCrust));
        // Each button's centre must show what lies behind it, plate or table, which shows that the
        // controls were left out of the saved picture.
        for (const char* button : {"save-button", "home-button", "eat-again-button", "rate-button"})
            EXPECT_EQ(pixelOf(saved, pointOf(button)), underneath(pointOf(button))) << "no " << button;
        EXPECT_EQ(pixelOf(saved, node("hint")->getPosition()), underneath(node("hint")->getPosition())) << "no hint";
        EXPECT_EQ(pixelOf(saved, {2, 2}), kTable) << "the table fills the picture";
    }
}

TEST_F(AnBanhTest, APictureThatWasNotKeptShakesAndGreysTheSaveButtonAndUsesNoNumber) {
    showEating(2);
    advance(0.6);
    // The data folder disappears under the game (a card pulled out, a folder removed): the
    // counter and the picture both fail to be written.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setWritablePath(dataDir() + "card/");
    // The path is set while the folder can still be made, so that the failure comes later, in the
    // middle of play. Removing the folder and putting an ordinary file of the same name there
    // makes any path below it impossible to open or create.
    ASSERT_FALSE(files.getWritablePath().empty());
    std::filesystem::remove_all(dataDir() + "card");
    writeDataFile("card", "a file where the folder was");
    clearEvents();

    tap("save-button");
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3", AnBanh::kKeptSound}))
        << "the tap is heard as always, and the picture taken";
    EXPECT_NE(node("kept-picture"), nullptr) << "shrinking into its frame while it is written";
    finishSaves();
    engine::Node* save = node("save-button");
    EXPECT_TRUE(eventsNamed("picture").empty());
    EXPECT_EQ(node("kept-picture"), nullptr) << "the picture not kept does not fly to the gallery";
    // The counter has to stay at 0 in memory as well, or the next successful save would skip
    // number 1.
    EXPECT_EQ(engine::SettingsStore::getInstance().getIntegerForKey(PictureStore::kCounterKey), 0)
        << "no number is used up by a picture that was never written";
    // A tenth of a second is early enough to find the button in the middle of its shake. Later it
    // has gone back to its normal colour and angle, as checked further down.
    advance(0.1);
    EXPECT_LT(save->getColor().r, 200) << "greyed";
    EXPECT_NE(save->getRotation(), 0.0f) << "shaking";
    // The picture sign: on the screen, above the save button, with words for the grown-ups.
    advance(FailedPictureSign::kPopSeconds);
    ASSERT_TRUE(isShown(FailedPictureSign::kName));
    const engine::Rect sign = screenBoxOf(FailedPictureSign::kName);
    EXPECT_GE(sign.getMinX(), 0);
    EXPECT_LE(sign.getMaxX(), visibleSize().width);
    EXPECT_GT(sign.getMinY(), screenBoxOf("save-button").getMaxY() - 1);
    EXPECT_GT(sign.size.width, 200) << "big enough to read";
    // Compares a point high on the card with what would show there without it, so an empty sign
    // node with the right size does not pass.
    EXPECT_NE(pixelAt(sign.origin + Vec2(sign.size.width / 2, sign.size.height * 0.7f)), underneath(sign.origin))
        << "the card is drawn";
    advance(2);
    EXPECT_EQ(save->getColor().r, 255) << "back to normal a moment later";
    EXPECT_EQ(save->getRotation(), 0.0f);
    EXPECT_EQ(node("gallery-badge"), nullptr) << "nothing went to the gallery";
    // Two seconds of the sign's life have just been spent, so the rest is the shown time plus the
    // fade, less those 2.
    advance(FailedPictureSign::kShownSeconds + FailedPictureSign::kFadeSeconds - 2);
    EXPECT_EQ(node(FailedPictureSign::kName), nullptr) << "the sign goes by itself";

    files.setWritablePath(dataDir());   // the folder is back: the same button saves picture 1
    clearEvents();
    tap("save-button");
    finishSaves();
    // One event and the file for number 1 show that the failed attempt left nothing behind that
    // blocks the button or moves the numbering on.
    EXPECT_EQ(eventsNamed("picture").size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir() + "IMGE_1.png"));
}

TEST_F(AnBanhTest, AKeptPictureFlashesThenThePlateShrinksIntoAFrameThatFliesToTheGalleryWithAChime) {
    struct Case { bool calm; const char* why; };
    // The same story is played twice in one data folder, at normal pace and in calm mode. Calm
    // mode drops the flash and changes the speed of the actions, but the picture must still be
    // kept.
    for (const Case c : {Case{false, "as it plays"}, Case{true, "in calm mode"}}) {
        SCOPED_TRACE(c.why);
        CalmMode::set(c.calm);
        showEating(2);
        advance(0.6);
        const Vec2 corner(4, visibleSize().height / 2);   // the table beside the plate
        const engine::Rect plate = screenBoxOf("plate");
        // Converts between the plate and its small copy. For a plate drawn 700 wide the factor is
        // 240 / 700, about 0.343, so a point 40 units right of the centre in the frame comes from
        // about 117 units right on the plate.
        const float shrink = 240 / plate.size.width;   // the snapshot's side over the plate's
        const Vec2 onPlate = Vec2(plate.getMidX(), plate.getMidY()) + Vec2(40 / shrink, 0);
        // Read before the tap, while neither the flash nor the snapshot covers the plate.
        const engine::Color4B plateThere = pixelAt(onPlate);
        clearEvents();
        tap("save-button");
        finishSaves();
        EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3", AnBanh::kKeptSound}));
        EXPECT_EQ(node(FailedPictureSign::kName), nullptr);
        if (c.calm) {
            EXPECT_EQ(node("save-flash"), nullptr) << "no flash";
            EXPECT_EQ(pixelAt(corner), kTable);
        } else {
            // The table's green is 100, so the flash must have lifted it above 140 two frames
            // after the tap.
            EXPECT_GT(pixelAt(corner).g, kTable.g + 40) << "the flash";
        }
        ASSERT_NE(node("kept-picture"), nullptr);
        EXPECT_NEAR(pointOf("kept-picture").x, plate.getMidX(), 1) << "it starts as the plate";
        EXPECT_NEAR(pointOf("kept-picture").y, plate.getMidY(), 1);

        // Shrunk into its frame, still over the plate: the wooden frame and the plate's picture in it.
        const float pace = c.calm ? CalmMode::kActionSpeed : 1;
        // Dividing by the pace turns an action's nominal length into the time it really takes.
        // Waiting the undivided time would miss the end of the shrink in calm mode.
        advance(AnBanh::kShrinkSeconds / pace - 2 * kFrameSeconds);   // from the tap; the saves took two frames
        const engine::Rect framed = screenBoxOf("kept-picture/frame");
        EXPECT_NEAR(framed.size.width, 264, 8);
        EXPECT_EQ(pixelAt(corner), kTable) << "the flash is over";
        // Samples just inside the left side of the frame. Red well above blue means brown wood;
        // the near-white plate would fail, with only 5 levels between them.
        const engine::Color4B wood = pixelAt({framed.getMinX() + 12, framed.getMidY()});
        EXPECT_GT(wood.r, wood.b + 80) << "the frame is drawn";
        EXPECT_EQ(pixelAt({framed.getMidX() + 40, framed.getMidY()}), plateThere) << "the plate's snapshot in the frame";

        // Flown into the badge above the home button, small.
        ASSERT_NE(node("gallery-badge"), nullptr) << "the picture is in place: it flies";
        // The extra frame lets the flight reach its end point before the positions are compared.
        advance(AnBanh::kFlightSeconds / pace + kFrameSeconds);
        const Vec2 badge = pointOf("gallery-badge");
        EXPECT_NEAR(pointOf("kept-picture").x, badge.x, 1);
        EXPECT_NEAR(pointOf("kept-picture").y, badge.y, 1);
        EXPECT_GT(badge.y, pointOf("home-button").y + 60) << "above the home button";
        EXPECT_NEAR(badge.x, pointOf("home-button").x, 1);
        EXPECT_LT(screenBoxOf("kept-picture/frame").size.width, 80);

        advance(2);
        for (const char* gone : {"save-flash", "kept-picture", "gallery-badge"}) EXPECT_EQ(node(gone), nullptr) << gone;
        // The first pass leaves one picture and the second adds another to the same folder, hence
        // 1 and then 2.
        EXPECT_EQ(PictureStore::numbersOnDisk().size(), c.calm ? 2u : 1u);
    }
}

TEST_F(AnBanhTest, OnASlowDiskTheFramedPlateWaitsForItsPictureBeforeItFlies) {
    showEating(2);
    advance(0.6);
    // As on the desktop: the worker's results come when they are ready.
    engine::Director::getInstance()->setBackgroundWork(engine::Director::BackgroundWork::Asynchronous);
    // Holds the worker back, so the picture stays unwritten until the gate is opened. The
    // asynchronous mode is needed as well, because the frames must go on running meanwhile.
    WorkerGate gate;
    tap("save-button");
    // Goes half a second past the end of the shrink. A flight started by the animation alone would
    // have begun by now, so still resting over the plate shows that it waits for the file.
    advance(AnBanh::kShrinkSeconds + 0.5);
    ASSERT_NE(node("kept-picture"), nullptr);
    EXPECT_NEAR(pointOf("kept-picture").y, screenBoxOf("plate").getMidY(), 1) << "framed, waiting over the plate";
    EXPECT_EQ(node("gallery-badge"), nullptr);
    // The gate has to open before the wait below, or the main thread would wait for a worker that
    // cannot go on. The frame after the wait hands the result to the station.
    gate.open();
    engine::Director::getInstance()->waitForBackgroundWork();
    runFrames(1);
    EXPECT_NE(node("gallery-badge"), nullptr) << "in place: off it goes";
    advance(AnBanh::kFlightSeconds + kFrameSeconds);
    EXPECT_NEAR(pointOf("kept-picture").x, pointOf("gallery-badge").x, 1);
    EXPECT_EQ(PictureStore::numbersOnDisk(), std::vector<int>{1});
}

TEST_F(AnBanhTest, ATapWhileThePictureIsOnItsWayIsNotTaken) {
    showEating(2);
    advance(0.6);
    clearEvents();
    {
        WorkerGate gate;   // the first save waits on the worker, as on a slow disk
        // The second and third taps come while the first save is held up. The gate goes out of
        // scope at the end of the block and lets the worker continue, so finishSaves can return.
        tap("save-button");
        tap("save-button");
        tap("save-button");
    }
    finishSaves();
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3", AnBanh::kKeptSound})) << "one save, one click";
    EXPECT_EQ(eventsNamed("picture").size(), 1u);
    EXPECT_EQ(PictureStore::numbersOnDisk(), std::vector<int>{1});
    // A tap that is not taken must not look like a failed save, which would grey the button.
    EXPECT_EQ(node("save-button")->getColor().r, 255) << "no sign of a failure: nothing failed";
    tap("save-button");
    finishSaves();
    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2})) << "once written, the next tap saves";
}

TEST_F(AnBanhTest, HomeAndTheStarDoWhatTheySay) {
    engine::SettingsStore::getInstance().setBoolForKey("isShow", true);   // agreed to rate before
    showEating(1);
    advance(0.6);
    clearEvents();
    tap("rate-button");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"SoftClick3.mp3"});
    // The count is asserted before the first element is read, since indexing an empty list would
    // be undefined.
    ASSERT_EQ(eventsNamed("host").size(), 1u) << "the star asks even after the player agreed";
    EXPECT_EQ(eventsNamed("host")[0].find("call")->asString(), "showRateme");

    clearEvents();
    tap("home-button");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"SoftClick3.mp3"});
    runFrames(1);
    EXPECT_NE(dynamic_cast<engine::TransitionSlideInL*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_TRUE(waitForScene("HomeScene"));
}

TEST_F(AnBanhTest, HomeLetsTheFinishedPizzaGoOnceTheTableHasGone) {
    showEating(1);
    advance(0.6);
    // The serial number identifies this pizza, so a new one can be told apart from it even if it
    // were built at the same address.
    const int finished = Pizza::getInstance()->getSerial();
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Checks that the texture is loaded to begin with. Otherwise finding it gone at the end would
    // prove nothing.
    ASSERT_NE(cache.getTextureForKey("sau_nuong.png"), nullptr) << "the baked look is the pizza's own picture";

    tap("home-button");
    EXPECT_FALSE(Pizza::hasCurrent()) << "the game is over: nothing carries its pizza on";
    runFrames(1);
    ASSERT_TRUE(engine::Director::getInstance()->isInTransition());
    // The game has already let go of the pizza, yet the outgoing scene must hold its nodes until
    // the slide is over, or the table would slide out empty.
    EXPECT_NE(eating_->getChildByTag(Pizza::kContainerTag), nullptr) << "the table slides out with its pizza on it";
    ASSERT_TRUE(waitForScene("HomeScene"));
    runFrames(1);
    EXPECT_EQ(cache.getTextureForKey("sau_nuong.png"), nullptr) << "the pizza's pictures went with the table";
    // With no current pizza, getInstance makes a new one, and its different serial shows that the
    // finished pizza was not brought back.
    EXPECT_NE(Pizza::getInstance()->getSerial(), finished) << "the next pizza starts blank";
}

TEST_F(AnBanhTest, EatingEverythingLeavesAnEmptyPlateAndNothingMore) {
    showEating(4);
    advance(0.6);
    const float half = kCrustSide / 2;
    // Taps lie 25 units apart. The point farthest from any tap inside a grid square is its middle,
    // about 17.7 units away, which a bite of radius 20 still reaches, so no crumbs are left
    // between them.
    for (float y = -half; y <= half; y += 25)
        for (float x = -half; x <= half; x += 25) tap(centre() + Vec2(x, y));
    advance(1);
    EXPECT_EQ(sceneName(), "AnBanh");
    engine::Image eaten = picture();
    // Counts every sampled spot with any alpha left, so a faint remnant counts as much as a whole
    // piece. The scan steps 3 units and starts 1 unit inside the crust's border.
    int left = 0;
    for (float y = -half + 1; y < half; y += 3)
        for (float x = -half + 1; x < half; x += 3) left += pixelOf(eaten, centre() + Vec2(x, y)).a != 0;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(pixelAt(centre()), kPlate);
}

}  // namespace
