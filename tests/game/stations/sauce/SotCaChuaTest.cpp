// The sauce spreading station, driven as a child would: loading the spoon at the sauce icon,
// painting the crust, clearing, and handing the pizza on. The sauce mask is checked pixel by
// pixel against where the smears were stamped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/state/Pizza.h"
#include "game/stations/sauce/SotCaChua.h"
#include "support/GameTestHarness.h"

using engine::Image;
using engine::Rect;
using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

// Drives the sauce scene through simulated touches and reads back node state, sound events and
// rendered pixels. A drag must go through grabSpoon(), then moves, then letGo(), because the
// finger positions kept in fingers_ are what the later touches are computed from. Painting further
// needs the tip brought first to the icon and then to the crust. paintMove() records where smears
// should have landed, and the pixel tests compare those records with the station's mask. Checks of
// the handed-on picture hold a reference to the old pizza where they must tell it from its
// replacement.
class SotCaChuaTest : public GameTestHarness {
protected:
    // The size of the smear picture is read once here because paintMove() builds its expected
    // rectangles from it. A width of zero stops the test, since such rectangles would make the
    // sweep checks meaningless.
    void SetUp() override {
        GameTestHarness::SetUp();
        Pizza::getInstance()->reset1();
        smearSize_ = Sprite::create("thia3.png")->getContentSize();   // the asset folders are set now
        ASSERT_GT(smearSize_.width, 0);
    }
    void TearDown() override {
        Pizza::getInstance()->reset1();
        GameTestHarness::TearDown();
    }
    // The host is restarted only for a height other than 1024, and that must come before the scene
    // is created so the layout is built for the new size. Events are cleared last, so what a test
    // reads afterwards starts from a finished scene.
    void show(int screenHeight = 1024) {
        if (screenHeight != 1024) startHost(768, screenHeight);
        Pizza::getInstance()->reset1();
        showScene(SotCaChua::createScene().get());
        ASSERT_NE(station(), nullptr);
        clearEvents();
    }
    // Looks up the current scene's layer on each call instead of caching it, so after a scene
    // change it yields the new station, or null when another kind of layer is showing.
    SotCaChua* station() const { return dynamic_cast<SotCaChua*>(sceneLayer()); }
    engine::Node* spoon() const { return node("spoon"); }
    // Subtracting this from a target gives the spoon position that puts the tip on the target. It
    // is computed afresh on each call, so it stays right after the spoon's texture has changed.
    Vec2 tipOffset() const { return station()->getSpoonTip() - spoon()->getPosition(); }

    // The spoon is held at its centre; moves carry it by the finger's movement.
    void grabSpoon(int finger = 0) {
        // The touch lands on the spoon's centre, and this position becomes the base for the moves
        // that follow. The index must be 0 or 1, the size of fingers_.
        fingers_[finger] = spoon()->getPosition();
        touchDown(fingers_[finger], finger);
    }
    // Moves are relative: the stored finger position advances by delta and one frame runs, so each
    // call is a single jump lasting 1/60 s however far it goes.
    void moveSpoonBy(Vec2 delta, int finger = 0) {
        fingers_[finger] = fingers_[finger] + delta;
        touchMove(fingers_[finger], finger);
        runFrames(1);
    }
    // Moves the held spoon so that its tip lands on `point`.
    void moveTipTo(Vec2 point, int finger = 0) { moveSpoonBy(point - station()->getSpoonTip(), finger); }
    // Lifts at the last recorded position, so the release adds no movement of its own.
    void letGo(int finger = 0) { touchUp(fingers_[finger], finger); }
    // Load at the icon, then enable painting at the crust's centre.
    void loadAndReachCrust() {
        // The order matters, because reaching the crust with an unloaded spoon enables nothing.
        // The spoon is still held on return, so callers can paint at once and must let go
        // themselves.
        grabSpoon();
        moveTipTo(node("sauce-icon")->getPosition());
        moveTipTo(node("crust")->getPosition());
        ASSERT_TRUE(station()->isPaintingEnabled());
    }
    // One painting move; records the smear's rectangle where the move ended (the spoon box's lower
    // left + (0, 10)) and the way it came, along which the smear is swept.
    void paintMove(Vec2 delta) {
        moveSpoonBy(delta);
        // The box is read after the move, so it describes where the smear ended. Both lists grow
        // together, so smears_[i] and sweeps_[i] describe the same move.
        Rect box = spoon()->getBoundingBox();
        smears_.push_back(Rect(box.getMinX(), box.getMinY() + 10, smearSize_.width, smearSize_.height));
        sweeps_.push_back(delta);
    }
    // Whether the point lies in the area the rectangle covers while it moves back by `way`: some
    // t in [0, 1] puts the point inside the rectangle moved by -t * way.
    static bool isInSweep(const Rect& end, Vec2 way, Vec2 point) {
        // Each axis narrows the range of t that puts the point inside. For a rectangle spanning x
        // 10 to 20 with way.x = 5, a point at x = 8 gives a = 0.4 and b = 2.4, leaving 0.4 to 1,
        // so it is covered. A point at x = 3 gives a = 1.4, which is above 1, so it is not.
        float low = 0, high = 1;
        auto keep = [&](float p, float min, float max, float d) {
            // min - t d <= p <= max - t d
            if (d == 0) {
                // Without movement on this axis t has no influence, and dividing by d would fail.
                // Since low never drops below 0, a high of -1 makes the final comparison false
                // whatever the other axis yields.
                if (p < min || p > max) high = -1;
                return;
            }
            float a = (min - p) / d, b = (max - p) / d;
            // A negative d swaps which of a and b is the smaller, hence the min and max. The range
            // is only ever tightened, so the second axis cannot undo the first.
            low = std::max(low, std::min(a, b));
            high = std::min(high, std::max(a, b));
        };
        keep(point.x, end.getMinX(), end.getMaxX(), way.x);
        keep(point.y, end.getMinY(), end.getMaxY(), way.y);
        return low <= high;
    }
    static uint8_t alphaAt(const Image& picture, Vec2 point) {
        // Scene y grows upward while picture rows are counted from the top. In a picture 1024
        // high, y = 0.5 falls in row 1023 and y = 1023.5 in row 0. The point must lie inside the
        // picture, as no bounds are checked here.
        int row = picture.getHeight() - 1 - static_cast<int>(point.y);
        return picture.getData()[(static_cast<size_t>(row) * picture.getWidth() + static_cast<int>(point.x)) * 4 + 3];
    }
    static engine::Color4B pixelOf(const Image& picture, Vec2 point) {
        int row = picture.getHeight() - 1 - static_cast<int>(point.y);
        const uint8_t* p = &picture.getData()[(static_cast<size_t>(row) * picture.getWidth() + static_cast<int>(point.x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Image handedBase() {
        // The instance is fetched after the hand-over, so the pixels come from the pizza that is
        // current once it has run. Calling the station directly plays no button tap, which lets
        // one test hand over several times from the same scene.
        station()->handOverPizza();
        return Pizza::getInstance()->getBasePicture()->readPixels();
    }
    // What the forward control hands on.
    Image handedOnByTheForwardControl() {
        // Holding a reference keeps the old pizza alive, so its address cannot be reused by the
        // new one and the pointer comparison below stays meaningful.
        RefPtr<Pizza> before(Pizza::getInstance());
        tap("forward-button");
        EXPECT_NE(Pizza::getInstance(), before.get()) << "a fresh pizza";
        return Pizza::getInstance()->getBasePicture()->readPixels();
    }
    int countSounds(const std::string& file) const {
        int count = 0;
        for (const std::string& played : soundsPlayed()) count += played == file;
        return count;
    }

    // Last position sent for each of the two fingers.
    Vec2 fingers_[2];
    std::vector<Rect> smears_;
    std::vector<Vec2> sweeps_;   // the move that ended at each smear
    engine::Size smearSize_;
};

TEST_F(SotCaChuaTest, LayoutOnBothShapes) {
    for (int height : {1024, 1366}) {
        SCOPED_TRACE(height);
        show(height);
        // Both are floats so the divisions below keep their fractions: at height 1366, h / 4 - 10
        // is 331.5, where integer division would give 331.
        const float w = 768, h = static_cast<float>(height);
        EXPECT_EQ(node("plate")->getPosition(), Vec2(w / 2, h / 2));
        EXPECT_EQ(node("crust")->getPosition(), Vec2(w / 2, h / 2));
        engine::Node* icon = node("sauce-icon");
        EXPECT_EQ(icon->getPosition(), Vec2(w - icon->getContentSize().width / 2, h / 4 - 10));
        EXPECT_EQ(spoon()->getPosition(), Vec2(w / 2, h / 5));
        EXPECT_EQ(spoon()->getLocalZOrder(), 99);
        EXPECT_EQ(node("tip")->getPosition(), Vec2(w / 2, node("tip")->getContentSize().height / 2));
        EXPECT_EQ(node("hand")->getPosition(), spoon()->getPosition() + Vec2(-80, -100));
        EXPECT_EQ(node("hand")->getRotation(), -45);
        EXPECT_EQ(node("hand")->getLocalZOrder(), 1000);

        auto* layer = dynamic_cast<engine::RenderTexture*>(node("sauce-layer"));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer, station()->getSauceLayer());
        EXPECT_EQ(layer->getPixelsWide(), 768);
        EXPECT_EQ(layer->getPixelsHigh(), height);
        EXPECT_EQ(layer->getPosition(), Vec2(w / 2, h / 2));
        EXPECT_EQ(layer->getLocalZOrder(), 0);
        engine::RenderTexture* mask = station()->getSauceMask();
        EXPECT_EQ(mask->getPixelsWide(), 768);
        EXPECT_EQ(mask->getPixelsHigh(), height);
        EXPECT_EQ(mask->getPosition(), Vec2(w / 2, h / 2));
        EXPECT_EQ(mask->getParent(), nullptr) << "the mask itself is never shown";

        const engine::Size back = node("back-button")->getContentSize();
        EXPECT_EQ(node("back-button")->getPosition(), Vec2(back.width / 2 + 10, back.height / 2 + 70));
        const engine::Size forward = node("forward-button")->getContentSize();
        EXPECT_EQ(node("forward-button")->getPosition(), Vec2(w - forward.width / 2 - 10, forward.height / 2 + 70));
        EXPECT_FALSE(node("forward-button")->isVisible());
        // The x comes from the back button's width, not the clear button's own, so the two centres
        // share one vertical line.
        EXPECT_EQ(node("clear-button")->getPosition(),
                  Vec2(back.width / 2 + 10, h - node("clear-button")->getContentSize().height / 2 - 130));
    }
}

TEST_F(SotCaChuaTest, TheHandShowsTheWayUntilTheSpoonIsTouched) {
    show();
    const Vec2 start = node("hand")->getPosition();
    const Vec2 atSauce = node("sauce-icon")->getPosition() + Vec2(40, -30);
    const Vec2 atPlate = node("plate")->getPosition() + Vec2(40, -30);
    float nearestSauce = 1e9f, nearestPlate = 1e9f;
    // A value of -1 means not reached yet, so only the first arrival is kept for each of the three
    // times.
    double reachedSauce = -1, reachedPlate = -1, backAtStart = -1;
    bool faded = false;
    // 200 frames are 3.33 s, enough to see one full round end and the next begin.
    for (int frame = 1; frame <= 200; ++frame) {   // one round is 3.0 s
        runFrames(1);
        const double t = frame / 60.0;
        const Vec2 at = node("hand")->getPosition();
        nearestSauce = std::min(nearestSauce, (at - atSauce).length());
        nearestPlate = std::min(nearestPlate, (at - atPlate).length());
        if (reachedSauce < 0 && (at - atSauce).length() < 0.5f) reachedSauce = t;
        if (reachedPlate < 0 && (at - atPlate).length() < 0.5f) reachedPlate = t;
        faded = faded || node("hand")->getOpacity() < 30;
        // The hand also stands at the start, fully opaque, before its first trip. Requiring an
        // earlier fade keeps those opening frames from counting as the return.
        if (faded && backAtStart < 0 && at == start && node("hand")->getOpacity() == 255) backAtStart = t;
    }
    // The tolerance of 0.03 s is just under two frames, so an arrival planned for frame 108 may be
    // seen from frame 107 to 109.
    EXPECT_NEAR(reachedSauce, 1.8, 0.03) << "two pulses, then to the sauce";
    EXPECT_NEAR(reachedPlate, 2.3, 0.03) << "then to the plate";
    EXPECT_NEAR(backAtStart, 3.0, 0.03) << "faded, then again from beside the spoon";

    // This point is far from the spoon, which rests at about (384, 205), so the touch removes the
    // tip without starting a drag.
    tap(Vec2(600, 900));
    EXPECT_EQ(node("tip"), nullptr) << "the first touch anywhere removes the tip";
    EXPECT_TRUE(node("hand")->isVisible()) << "only a touch on the spoon stops the hand";
    EXPECT_FALSE(station()->isDragging());
    grabSpoon();
    letGo();
    EXPECT_FALSE(node("hand")->isVisible());
    EXPECT_TRUE(node("forward-button")->isVisible()) << "a tap on the spoon without moving reveals it";
}

TEST_F(SotCaChuaTest, TheTipLoadsOnlyStrictlyInsideTheIconsWidthAndTheIconComesFirst) {
    show();
    const Vec2 icon = node("sauce-icon")->getPosition();
    const float reach = node("sauce-icon")->getContentSize().width;
    grabSpoon();
    moveTipTo(node("crust")->getPosition());
    EXPECT_FALSE(station()->isSpoonLoaded());
    EXPECT_FALSE(station()->isPaintingEnabled()) << "the crust first does nothing";

    moveSpoonBy(icon + Vec2(-100, 0) - spoon()->getPosition());   // the centre is close, the tip is not
    EXPECT_FALSE(station()->isSpoonLoaded()) << "the tip counts, not the centre";

    // Exactly the icon's width away is outside; the spoon is placed so that the numbers are exact.
    spoon()->setPosition(icon - tipOffset() + Vec2(0, reach));
    // The tip is now exactly the icon's width above the icon's position, which must fail because
    // the comparison is strict. Setting the position directly avoids the rounding that a chain of
    // finger moves could add.
    EXPECT_FALSE(station()->isVaCham(icon, reach));
    runFrames(1);
    EXPECT_FALSE(station()->isSpoonLoaded());
    spoon()->setPosition(icon - tipOffset() + Vec2(0, reach - 0.01f));
    EXPECT_TRUE(station()->isVaCham(icon, reach));
    // The finger record knows nothing of the direct placements above, but that does no harm: the
    // delta is taken from the tip's present position, and the spoon follows finger movement, not
    // finger position.
    moveTipTo(icon + Vec2(0, reach - 0.5f));
    EXPECT_TRUE(station()->isSpoonLoaded());
    // This compares texture pointers, so it relies on the cache returning the same object for the
    // same file.
    EXPECT_EQ(static_cast<Sprite*>(spoon())->getTexture(), engine::TextureCache::getInstance().addImage("thia2.png").get());

    const Vec2 crust = node("crust")->getPosition();
    const float half = node("crust")->getContentSize().width / 2;
    // The tip offset is taken again here, after loading has switched the spoon's picture.
    spoon()->setPosition(crust - tipOffset() + Vec2(half, 0));
    EXPECT_FALSE(station()->isVaCham(crust, half));
    runFrames(1);
    EXPECT_FALSE(station()->isPaintingEnabled()) << "half the crust's width away is outside";
    moveTipTo(crust + Vec2(half - 0.5f, 0));
    EXPECT_TRUE(station()->isPaintingEnabled());
    letGo();
}

TEST_F(SotCaChuaTest, TheBasePictureShowsSauceExactlyWhereSmearsWereSwept) {
    show();
    loadAndReachCrust();
    // The moves add up from the crust's centre: after the second the tip is at (-120, 60.5)
    // relative to it, and after the last at (90, -99.5). They differ in length and direction, so
    // the sweep is tested along both axes and diagonally.
    for (Vec2 delta : {Vec2(0, 0.5f), Vec2(-120, 60), Vec2(-60, 80), Vec2(200, -40), Vec2(40, -200), Vec2(30, 0)})
        paintMove(delta);
    paintMove(Vec2(150, -330));   // beside the sauce picture: it paints the mask but shows nothing
    letGo();
    runFrames(1);

    engine::RenderTexture* mask = station()->getSauceMask();
    const Image painted = mask->readPixels();
    const int width = painted.getWidth(), height = painted.getHeight();
    int paintedCount = 0, outside = 0;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // The half pixel aims at the pixel's centre. For row 0 of 1024 the y is 1023.5, which
            // alphaAt() truncates to 1023 and turns back into row 0.
            const Vec2 point(static_cast<float>(x) + 0.5f, static_cast<float>(height - 1 - row) + 0.5f);
            if (alphaAt(painted, point) == 0) continue;
            ++paintedCount;
            bool inSmear = false;
            for (size_t i = 0; i < smears_.size(); ++i) inSmear = inSmear || isInSweep(smears_[i], sweeps_[i], point);
            // This catches paint outside the sweeps only. The check on each smear's middle and the
            // minimum count below cover the opposite failure, a mask left empty.
            outside += !inSmear;
        }
    EXPECT_EQ(outside, 0) << "the mask is painted only where the smears were swept";
    for (const Rect& smear : smears_) EXPECT_GT(alphaAt(painted, smear.center()), 0) << "each smear painted its middle";
    EXPECT_GT(paintedCount, 10000);

    // The hand-off draws crust and sauce through the mask; compare with the same crust handed with
    // the mask fully painted and fully clear.
    const Image withSmears = handedBase();
    // Clearing with alpha 1 marks the whole mask as painted, which destroys the smears. The
    // picture with smears therefore has to be taken before this, and the clear button then gives
    // the third, sauce-free state.
    mask->beginWithClear(0, 0, 0, 1);
    mask->end();
    const Image allSauce = handedBase();
    tap("clear-button");
    EXPECT_EQ(soundsPlayed().back(), "SoftClick3.mp3");
    const Image afterClear = mask->readPixels();
    // Starting at 3 and stepping by 4 visits just the alpha byte of each pixel.
    for (size_t i = 3; i < afterClear.getData().size(); i += 4) ASSERT_EQ(afterClear.getData()[i], 0) << "clear empties the mask";
    const Image noSauce = handedBase();

    // An independent drawing of the crust at the same place on a transparent ground. The
    // byte-for-byte comparison below would show any leftover sauce, plate or shift in position.
    RefPtr<engine::RenderTexture> crustAlone = engine::RenderTexture::create(width, height);
    RefPtr<Sprite> crust = Sprite::create("vobanh.png");
    crust->setPosition(node("crust")->getPosition());
    crustAlone->beginWithClear(0, 0, 0, 0);
    crust->visit();
    crustAlone->end();
    EXPECT_EQ(noSauce.getData(), crustAlone->readPixels().getData()) << "after clear the base holds only the crust";

    // A smear's soft rim shows the sauce partly: between crust and sauce, never anything else.
    int wrong = 0, sauced = 0, rim = 0;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(row) * width + x) * 4;
            const uint8_t maskAlpha = painted.getData()[at + 3];
            for (int c = 0; c < 4; ++c) {
                const int got = withSmears.getData()[at + c], none = noSauce.getData()[at + c], all = allSauce.getData()[at + c];
                // Fully clear and fully painted pixels must match their reference exactly. On the
                // rim one step of rounding is allowed: with crust 200 and sauce 100, anything from
                // 99 to 201 passes. Mismatches are counted per channel, so one pixel can add up to
                // four.
                if (maskAlpha == 0) wrong += got != none;
                else if (maskAlpha == 255) wrong += got != all;
                else wrong += got < std::min(none, all) - 1 || got > std::max(none, all) + 1;
            }
            // Counts fully painted pixels whose red differs between the two references. Without
            // this the comparison could pass even if the smears had missed the sauce picture.
            sauced += maskAlpha == 255 && allSauce.getData()[at] != noSauce.getData()[at];
            rim += maskAlpha > 0 && maskAlpha < 255;
        }
    EXPECT_EQ(wrong, 0) << "sauce where the mask is painted, crust elsewhere, a blend of the two on the rim";
    EXPECT_GT(sauced, 5000) << "and the smears did reach the sauce picture";
    EXPECT_GT(rim, 0) << "the smears have a soft rim";
    EXPECT_TRUE(station()->isPaintingEnabled()) << "clear keeps painting enabled";
}

TEST_F(SotCaChuaTest, TheHandedBaseHoldsCrustAndSauceAtTheirScreenPositions) {
    for (int height : {1024, 1366}) {
        SCOPED_TRACE(height);
        show(height);
        const Vec2 crust = node("crust")->getPosition();
        loadAndReachCrust();
        paintMove(Vec2(0, 1));
        // Copied before the next paintMove(), which appends another smear and would change what
        // back() refers to.
        const Vec2 sauced = smears_.back().center();
        paintMove(Vec2(300, -500));   // park the spoon away from the crust
        letGo();
        // A frame has to be drawn after the release, because lastFrame() is compared below and
        // should show the parked spoon. The screen is also read before the forward tap, which
        // leaves this scene.
        runFrames(1);
        ASSERT_TRUE(node("forward-button")->isVisible());
        const Image screen = lastFrame();
        const Image base = handedOnByTheForwardControl();
        for (Vec2 point : {sauced, crust + Vec2(-200, -100), crust + Vec2(150, 180)}) {
            SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
            const engine::Color4B shown = pixelOf(screen, point);
            const engine::Color4B handed = pixelOf(base, point);
            EXPECT_EQ(handed.a, 255);
            EXPECT_NEAR(handed.r, shown.r, 2);
            EXPECT_NEAR(handed.g, shown.g, 2);
            EXPECT_NEAR(handed.b, shown.b, 2);
        }
        // The sum is computed as int, so adding 60 to a green byte cannot wrap around.
        EXPECT_GT(pixelOf(base, sauced).r, pixelOf(base, sauced).g + 60) << "sauce is red";
        EXPECT_EQ(pixelOf(base, Vec2(20, 20)).a, 0) << "nothing but the crust: the plate stays behind";
        EXPECT_EQ(pixelOf(base, crust + Vec2(0, 320)).a, 0);
        // The same fixture serves both heights, so the records are dropped to keep smears of the
        // first screen out of the second round.
        smears_.clear();
        sweeps_.clear();
    }
}

TEST_F(SotCaChuaTest, AQuickStrokePaintsTheWholeBandBetweenItsTwoPositions) {
    struct Case { Vec2 stroke; const char* why; };
    const Case cases[] = {
        {{-300, 0}, "across the crust in one move"},
        {{0, 320}, "straight up"},
        {{220, -220}, "diagonally"},
        {{3, 1}, "a short move still paints where it ends"},
    };
    const float bandHalfWidth = 24;   // well inside the smear blob (about 84 x 64 across)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        show();
        loadAndReachCrust();
        // Starting half a stroke back centres the stroke on the crust: for (-300, 0) the tip goes
        // from 150 right of the centre to 150 left of it.
        moveTipTo(node("crust")->getPosition() - c.stroke * 0.5f);
        // Painting is already enabled, so the positioning move above may leave sauce too. Clearing
        // after it and before the stroke keeps that from filling gaps the test is meant to find.
        station()->getSauceMask()->beginWithClear(0, 0, 0, 0);   // only this stroke on the mask
        station()->getSauceMask()->end();
        const Rect box = spoon()->getBoundingBox();
        // The smear's centre at the start, using the same lower-left corner plus (0, 10) as
        // paintMove().
        const Vec2 from(box.getMinX() + smearSize_.width / 2, box.getMinY() + 10 + smearSize_.height / 2);
        paintMove(c.stroke);   // one move: the finger jumped this far in one frame
        const Vec2 to = from + c.stroke;
        letGo();
        runFrames(1);

        const Image painted = station()->getSauceMask()->readPixels();
        int checked = 0, unpainted = 0;
        const float length = c.stroke.length();
        // A unit vector along the stroke and its perpendicular. For (-300, 0) these are (-1, 0)
        // and (0, -1). The stroke must not have zero length, or the division fails.
        const Vec2 along = c.stroke * (1 / length), across(-along.y, along.x);
        // Samples the band at one-pixel steps. The 300-long stroke gives 301 positions along and
        // 49 across, 14749 points in all.
        for (float t = 0; t <= length; t += 1)
            for (float d = -bandHalfWidth; d <= bandHalfWidth; d += 1) {
                const Vec2 point = from + along * t + across * d;
                ++checked;
                if (alphaAt(painted, point) == 0) {
                    // Only the first gap is reported with its position, so a broken stroke does
                    // not flood the log; the total follows below.
                    if (unpainted++ == 0) ADD_FAILURE() << "first gap at " << point.x << "," << point.y;
                }
            }
        EXPECT_EQ(unpainted, 0) << "of " << checked << " points of the band";
        EXPECT_GT(alphaAt(painted, to), 0);
        // The blob reaches roughly 42 to either side of its centre, so a point 80 behind the start
        // must stay clear.
        EXPECT_EQ(alphaAt(painted, from - along * 80), 0) << "nothing before the stroke began";
    }
}

TEST_F(SotCaChuaTest, TheForwardControlHandsAFreshPizzaOn) {
    show();
    grabSpoon();
    letGo();
    ASSERT_TRUE(node("forward-button")->isVisible());
    // The reference keeps the old pizza's address occupied, so a new pizza cannot appear at the
    // same one.
    RefPtr<Pizza> before(Pizza::getInstance());
    tap("forward-button");
    EXPECT_EQ(soundsPlayed().back(), "Screen_Slide.mp3");
    EXPECT_NE(Pizza::getInstance(), before.get()) << "a fresh pizza";
    EXPECT_TRUE(waitForScene("VeBanhScene"));
}

TEST_F(SotCaChuaTest, TheScrapingSoundRunsWhileTheLoadedSpoonPaints) {
    show();
    loadAndReachCrust();
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 0) << "not before painting";
    paintMove(Vec2(1, 0));
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 1) << "starts in the drag that enabled painting";
    // The moves alternate between -2 and 2, so the spoon stays near the crust's centre. Together
    // with the move above they take 32 frames, past the first repeat at 0.5 s but well short of
    // another at 1.0 s.
    for (int k = 0; k < 31; ++k) paintMove(Vec2(k % 2 ? 2.0f : -2.0f, 0));   // 0.53 s in all
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 2) << "a new copy every 0.5 s";
    // Read before the release, so the handle is that of the copy still current while dragging. The
    // single stop event must name this one, not the first copy.
    const int newest = station()->getSoundHandle();
    letGo();
    std::vector<engine::trace::Event> stops = eventsNamed("sound-stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].find("handle")->asInt(), newest);
    // A full second is twice the repeat interval, so a repeat still running after the release
    // would raise the count.
    advance(1);
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 2);

    grabSpoon();
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 3) << "at once at the next grab of a painting spoon";
    letGo();
}

TEST_F(SotCaChuaTest, TheDragBelongsToTheSceneSoASecondFingerMovesThePaintingSpoonToo) {
    show();
    loadAndReachCrust();
    const Vec2 before = spoon()->getPosition();
    // Set by hand because grabSpoon() would put the finger on the spoon, and the point here is
    // that it starts elsewhere.
    fingers_[1] = Vec2(700, 900);
    touchDown(fingers_[1], 1);   // claimed, though not on the spoon
    moveSpoonBy(Vec2(-40, 0), 1);
    EXPECT_EQ(spoon()->getPosition(), before + Vec2(-40, 0));
    touchUp(fingers_[1], 1);
    EXPECT_FALSE(station()->isDragging()) << "either finger lifting ends the drag";
    // Finger 0 is still down, but the drag has ended, so its movement must leave the spoon where
    // finger 1 put it.
    moveSpoonBy(Vec2(-40, 0), 0);
    EXPECT_EQ(spoon()->getPosition(), before + Vec2(-40, 0));
    letGo();
}

TEST_F(SotCaChuaTest, ACancelledDragEndsLikeALiftedOne) {
    show();
    loadAndReachCrust();
    paintMove(Vec2(5, 0));
    touchCancel(fingers_[0]);
    EXPECT_FALSE(station()->isDragging());
    EXPECT_TRUE(node("forward-button")->isVisible());
    EXPECT_EQ(eventsNamed("sound-stop").size(), 1u);
    // Waiting past the 0.5 s interval shows that the cancel ended the repeating sound as well as
    // the drag.
    advance(1);
    EXPECT_EQ(countSounds(SotCaChua::kScrapingSound), 1);
}

TEST_F(SotCaChuaTest, BackLeadsToTheSauceMixingStationAndLeavesThePizzaAlone) {
    show();
    // Held across the scene change so that the comparison at the end is made against a pizza that
    // still exists.
    RefPtr<Pizza> before(Pizza::getInstance());
    tap("back-button");
    EXPECT_EQ(soundsPlayed().back(), "Screen_Slide.mp3");
    EXPECT_TRUE(waitForScene("TronBanhScene2"));
    EXPECT_EQ(Pizza::getInstance(), before.get());
}

// Back from the toppings and forward again: the pizza made before, with its toppings, is kept
// until the forward control, which then starts a blank one.
TEST_F(SotCaChuaTest, GoingBackAndForthStartsANewPizzaOnlyAtTheForwardControl) {
    show();
    grabSpoon();
    letGo();
    tap("forward-button");
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    RefPtr<Pizza> first(Pizza::getInstance());
    RefPtr<Sprite> topping = Sprite::create("meat1.png");   // as the topping station places one
    topping->setLocalZOrder(99);
    // The topping is registered twice, as a child that is drawn and as an entry in the toppings
    // list, so the checks below can follow both.
    first->addNode(topping.get());
    first->getToppings().push_back(topping);

    tap("back-button");
    ASSERT_TRUE(waitForScene("SotCaChua"));
    // station() now finds the newly created layer, so this reads the new scene's state and not
    // that of the one left earlier.
    EXPECT_FALSE(station()->isSpoonLoaded()) << "built anew";
    EXPECT_FALSE(node("forward-button")->isVisible());
    EXPECT_EQ(Pizza::getInstance(), first.get()) << "the pizza is replaced only by the forward control";
    EXPECT_EQ(first->getToppings().size(), 1u);

    grabSpoon();
    letGo();
    tap("forward-button");
    EXPECT_NE(Pizza::getInstance(), first.get());
    // The first pizza is still referenced here, so its list can be inspected after the
    // replacement. The topping has its own reference too, which keeps the parent check below valid
    // once the pizza has let go of it.
    EXPECT_TRUE(first->getToppings().empty()) << "the toppings placed before are gone";
    EXPECT_TRUE(Pizza::getInstance()->getToppings().empty());
    EXPECT_NE(topping->getParent(), Pizza::getInstance()->getPizza());
    ASSERT_TRUE(waitForScene("VeBanhScene"));
}

}  // namespace
