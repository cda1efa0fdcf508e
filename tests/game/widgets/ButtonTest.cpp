/*
 * Presses a button shown alone on black and checks its scale, its pixels and the number of taps
 * for the different pressed looks: growing, or swapping its picture for a grey, faded or enlarged
 * copy. The pictures are solid 100 x 40 blocks written before each test, so expected colours and
 * edges can be worked out by hand. Tests with a table of cases build a new button for each row and
 * set the shared tap counter back to 0 first.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "game/widgets/Button.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

const Vec2 kAt{384, 512};

class ButtonTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        writeSolidPicture("white.png", 100, 40, {255, 255, 255, 255});
        writeSolidPicture("red.png", 100, 40, {255, 0, 0, 255});
    }
    // Shows the item alone in a menu at (0, 0) over black, at kAt.
    template <typename Item>
    Item* show(const RefPtr<Item>& item) {
        item->setPosition(kAt);
        RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({0, 0, 0, 255}));
        RefPtr<engine::Menu> menu = engine::Menu::create({item.get()});
        // With the menu at the origin, the item's position is also its place on the screen, so kAt
        // serves for touches and for pixels.
        menu->setPosition(0, 0);
        scene->addChild(menu);
        showScene(scene);
        // The caller gets a plain pointer: the shown scene owns the item through the menu, so the
        // pointer is good only until another scene is shown.
        return item.get();
    }
    int taps_ = 0;
    engine::MenuItem::Callback countTaps() {
        // Captures the fixture, so every button made with this callback adds to the same counter.
        return [this](engine::Ref*) { ++taps_; };
    }
};

TEST_F(ButtonTest, PressedButtonsGrowAndGoBackWhenReleasedOrLeft) {
    struct Case { Vec2 releaseAt; bool cancel; bool tapped; const char* why; };
    const Case cases[] = {
        {kAt, false, true, "released over it"},
        {{kAt.x + 300, kAt.y}, false, false, "slid off, then released"},
        {kAt, true, false, "the touch was cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        taps_ = 0;
        Button* button = show(Button::create("red.png", countTaps()));
        touchDown(kAt);
        EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
        // In the second row this alone ends the pressed look; in the other two the finger stays
        // where it is.
        touchMove(c.releaseAt);
        if (c.cancel) touchCancel(c.releaseAt);
        else touchUp(c.releaseAt);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_EQ(taps_, c.tapped ? 1 : 0);
    }
}

TEST_F(ButtonTest, ThePressedScaleReplacesAScaleGivenOtherwise) {
    struct Case { bool setNormal; bool enableScale; float whilePressed; float afterPress; const char* why; };
    const Case cases[] = {
        {false, true, 1.02f, 1.0f, "shrunk to 0.85 only: 1.0 after the first press"},
        {true, true, 1.02f, 0.85f, "scale normal 0.85 too: rests at 0.85"},
        {false, false, 0.85f, 0.85f, "without enable scale pressing leaves the scale alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        taps_ = 0;
        RefPtr<Button> made = Button::create("red.png", countTaps());
        made->setScale(0.85f);
        // setScale alone leaves the normal scale at 1.0, and that is what a release puts back.
        // Only this call makes 0.85 the resting scale.
        if (c.setNormal) made->setScaleNormal(0.85f);
        made->setScaleSelect(1.02f);
        made->setEnableScale(c.enableScale);
        Button* button = show(made);
        touchDown(kAt);
        // The pressed scale is absolute and not a factor: 1.02, where multiplying would give 0.85
        // x 1.02 = 0.867.
        EXPECT_FLOAT_EQ(button->getScale(), c.whilePressed);
        touchUp(kAt);
        EXPECT_FLOAT_EQ(button->getScale(), c.afterPress);
        EXPECT_EQ(taps_, 1);
    }
}

TEST_F(ButtonTest, CopyLooksKeepTheButtonsOwnScaleAndShowTheCopyWhilePressed) {
    using Look = Button::PressedLook;
    // The probe is a point where the copy can be told from the normal picture. The picture ends 50
    // from the centre and the enlarged copy at 55, so at 53 only the copy paints.
    struct Case { Look look; Vec2 probe; engine::Color4B pressed; const char* why; };
    const Case cases[] = {
        {Look::GreyCopy, kAt, {166, 0, 0, 255}, "a grey copy"},
        {Look::FadedCopy, kAt, {150, 0, 0, 255}, "a faded copy over black"},
        {Look::EnlargedCopy, {kAt.x + 53, kAt.y}, {255, 0, 0, 255}, "an enlarged copy, drawn past the right edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        taps_ = 0;
        RefPtr<Button> made = Button::create("red.png", countTaps(), c.look);
        // A pressed look that set the scale would overwrite the -1 and flip the button back, so
        // mirroring shows whether the scale is left alone.
        made->setScaleX(-1);   // mirrored, as a forward button is
        Button* button = show(made);
        touchDown(kAt);
        EXPECT_FLOAT_EQ(button->getScaleX(), -1.0f) << "the button keeps its own scale";
        EXPECT_FLOAT_EQ(button->getScaleY(), 1.0f);
        EXPECT_TRUE(button->getSelectedImage()->isVisible());
        EXPECT_FALSE(button->getNormalImage()->isVisible());
        // Pixels come from a drawn frame, so a frame must run after each change before they are
        // read.
        runFrames(1);
        const engine::Color4B seen = pixelAt(c.probe);
        // The grey copy darkens the red without adding green or blue, and the faded one lets black
        // through: 255 x 150 / 255 = 150. The tolerance of 2 covers rounding in the blending.
        EXPECT_NEAR(seen.r, c.pressed.r, 2);
        EXPECT_EQ(seen.g, 0);
        EXPECT_EQ(seen.b, 0);
        touchUp(kAt);
        runFrames(1);
        EXPECT_EQ(pixelAt(kAt), (engine::Color4B{255, 0, 0, 255})) << "the picture as it is again";
        EXPECT_FLOAT_EQ(button->getScaleX(), -1.0f);
        EXPECT_EQ(taps_, 1);
    }
}

TEST_F(ButtonTest, TintAndFadeReachWhatTheButtonShows) {
    // White takes on a tint unchanged, whereas red tinted blue would come out black and look like
    // the background.
    Button* button = show(Button::create("white.png", countTaps()));
    EXPECT_EQ(button->getContentSize(), engine::Size(100, 40)) << "the normal picture's size";
    button->setColor({0, 0, 255});
    runFrames(1);
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{0, 0, 255, 255}));
    button->setOpacity(0);
    runFrames(1);
    // Nothing of the button is left at opacity 0, so the black layer behind it is what is read.
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{0, 0, 0, 255}));
}

TEST_F(ButtonTest, AMissingPictureGivesAPlainStandInThatWorks) {
    for (Button::PressedLook look : {Button::PressedLook::Grow, Button::PressedLook::GreyCopy}) {
        SCOPED_TRACE(static_cast<int>(look));
        // The log keeps growing across the cases, so only the lines added from here on are
        // counted.
        const size_t logsBefore = logLines().size();
        taps_ = 0;
        Button* standIn = show(Button::create("no-such-picture.png", countTaps(), look));
        EXPECT_FALSE(standIn->hasPicture());
        EXPECT_EQ(standIn->getContentSize(), engine::Size(Button::kStandInSide, Button::kStandInSide))
            << "a scene places it by its size as it would the picture";
        size_t naming = 0;
        for (size_t line = logsBefore; line < logLines().size(); ++line)
            if (logLines()[line].find("no-such-picture.png") != std::string::npos) ++naming;
        EXPECT_EQ(naming, 1u) << "one log line names the file";
        runFrames(1);
        const engine::Color4B centre = pixelAt(kAt);
        EXPECT_GT(centre.r, 200) << "a light square is seen where the picture would be";
        EXPECT_EQ(centre.r, centre.g);
        // The square reaches half a side from its centre, so a point a whole side away lies
        // outside it.
        EXPECT_EQ(pixelAt(kAt + Vec2(Button::kStandInSide, 0)), (engine::Color4B{0, 0, 0, 255})) << "and no larger";
        touchDown(kAt + Vec2(2, 2));
        // This holds for GreyCopy too, although a button that has its picture keeps its own scale
        // with that look.
        EXPECT_GT(standIn->getScale(), 1.0f) << "it shows it is pressed";
        touchUp(kAt + Vec2(2, 2));
        EXPECT_EQ(taps_, 1) << "and it does what the button does";
    }
}

TEST_F(ButtonTest, AnEnlargedCopyOverhangsTheButtonWhilePressed) {
    Button* button = show(Button::create("red.png", countTaps(), Button::PressedLook::EnlargedCopy));
    EXPECT_TRUE(button->hasPicture());
    EXPECT_EQ(button->getContentSize(), engine::Size(100, 40));
    touchDown(kAt);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << "the button itself does not grow";
    engine::Node* pressed = button->getSelectedImage();
    // Stops the test if there is no pressed image, since its box is read next.
    ASSERT_TRUE(pressed && pressed->isVisible());
    engine::Rect box = pressed->getBoundingBox();   // in the button's space
    // The button's space starts at the picture's lower left corner. A copy 10 % larger about the
    // same centre therefore runs from -5 to 105 across and from -2 to 42 upwards.
    EXPECT_NEAR(box.origin.x, -5, 1e-3) << "5 % on each side";
    EXPECT_NEAR(box.origin.y, -2, 1e-3);
    EXPECT_NEAR(box.size.width, 110, 1e-3);
    EXPECT_NEAR(box.size.height, 44, 1e-3);
    touchUp(kAt);
    EXPECT_EQ(taps_, 1);
}

}  // namespace
