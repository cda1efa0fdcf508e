#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/widgets/Button.h"
#include "game/widgets/UI.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

const Vec2 kAt{384, 512};

class ButtonTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        writeSolidPicture("white.png", 100, 40, {255, 255, 255, 255});
        writeSolidPicture("red.png", 100, 40, {255, 0, 0, 255});
        writeSolidPicture("blue.png", 100, 40, {0, 0, 255, 255});
    }
    // Shows the item alone in a menu at (0, 0) over black, at kAt.
    template <typename Item>
    Item* show(const RefPtr<Item>& item) {
        item->setPosition(kAt);
        RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({0, 0, 0, 255}));
        RefPtr<engine::Menu> menu = engine::Menu::create({item.get()});
        menu->setPosition(0, 0);
        scene->addChild(menu);
        showScene(scene);
        return item.get();
    }
    int taps_ = 0;
    engine::MenuItem::Callback countTaps() {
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
        Button* button = show(Button::create(Sprite::create("red.png"), countTaps()));
        touchDown(kAt);
        EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
        touchMove(c.releaseAt);
        if (c.cancel) touchCancel(c.releaseAt);
        else touchUp(c.releaseAt);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_EQ(taps_, c.tapped ? 1 : 0);
    }
}

TEST_F(ButtonTest, ThePressedScaleReplacesAScaleGivenOtherwise) {
    struct Case { bool setNormal; float afterPress; const char* why; };
    const Case cases[] = {
        {false, 1.0f, "shrunk to 0.85 only: 1.0 after the first press"},
        {true, 0.85f, "scale normal 0.85 too: rests at 0.85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Button> made = Button::create(Sprite::create("red.png"), countTaps());
        made->setScale(0.85f);
        if (c.setNormal) made->setScaleNormal(0.85f);
        made->setScaleSelect(1.02f);
        Button* button = show(made);
        touchDown(kAt);
        EXPECT_FLOAT_EQ(button->getScale(), 1.02f);
        touchUp(kAt);
        EXPECT_FLOAT_EQ(button->getScale(), c.afterPress);
    }
}

TEST_F(ButtonTest, WithoutEnableScalePressingOnlySwapsThePictures) {
    RefPtr<Button> made = Button::create(Sprite::create("red.png"), Sprite::create("blue.png"), countTaps());
    made->setEnableScale(false);
    Button* button = show(made);
    touchDown(kAt);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    runFrames(1);
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{0, 0, 255, 255})) << "the pressed picture shows";
    touchUp(kAt);
    runFrames(1);
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(taps_, 1);
}

TEST_F(ButtonTest, TintAndFadeReachWhatTheButtonShows) {
    Button* button = show(Button::create(Sprite::create("white.png"), countTaps()));
    EXPECT_EQ(button->getContentSize(), engine::Size(100, 40)) << "the normal picture's size";
    button->setColor({0, 0, 255});
    runFrames(1);
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{0, 0, 255, 255}));
    button->setOpacity(0);
    runFrames(1);
    EXPECT_EQ(pixelAt(kAt), (engine::Color4B{0, 0, 0, 255}));
}

struct TapCounter : engine::Ref {
    int taps = 0;
    void onTap(engine::Ref*) { ++taps; }
};

TEST_F(ButtonTest, FrameNamesAndTheLegacyCallbackWork) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFrame(engine::SpriteFrame::create("red.png", engine::Rect(0, 0, 100, 40)).get(), "red-frame");
    frames.addSpriteFrame(engine::SpriteFrame::create("blue.png", engine::Rect(0, 0, 50, 40)).get(), "blue-frame");
    RefPtr<TapCounter> counter(new TapCounter());
    Button* button = show(Button::create("red-frame", "blue-frame", "", counter.get(),
                                         static_cast<Button::Selector>(&TapCounter::onTap)));
    EXPECT_EQ(button->getContentSize(), engine::Size(100, 40));
    EXPECT_EQ(button->getDisabledImage(), nullptr);
    tap(kAt);
    EXPECT_EQ(counter->taps, 1);

    // An unknown frame: an empty button that nothing can hit, and no crash.
    Button* empty = show(Button::create(std::string("no-such-frame"), countTaps()));
    EXPECT_EQ(empty->getContentSize(), engine::Size(0, 0));
    tap(kAt + Vec2(2, 2));
    EXPECT_EQ(taps_, 0);
}

TEST_F(ButtonTest, ScaleStateItemsOverhangTheirSizeWhilePressed) {
    engine::MenuItemSprite* item = show(UI::CreateButtonScaleState("red.png", countTaps()));
    EXPECT_EQ(item->getContentSize(), engine::Size(100, 40));
    touchDown(kAt);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f) << "the item itself does not grow";
    engine::Node* pressed = item->getSelectedImage();
    ASSERT_TRUE(pressed && pressed->isVisible());
    engine::Rect box = pressed->getBoundingBox();   // in the item's space
    EXPECT_NEAR(box.origin.x, -5, 1e-3) << "5 % on each side";
    EXPECT_NEAR(box.origin.y, -2, 1e-3);
    EXPECT_NEAR(box.size.width, 110, 1e-3);
    EXPECT_NEAR(box.size.height, 44, 1e-3);
    runFrames(1);
    EXPECT_EQ(pixelAt({kAt.x + 53, kAt.y}), (engine::Color4B{255, 0, 0, 255})) << "drawn past the right edge";
    touchUp(kAt);
    EXPECT_EQ(taps_, 1);

    engine::MenuItemSprite* twoState = show(UI::CreateButtonTwoState("red.png", "blue.png", "", countTaps()));
    EXPECT_EQ(twoState->getSelectedImage()->getBoundingBox(), engine::Rect(0, 0, 100, 40)) << "as it is";
    EXPECT_EQ(twoState->getDisabledImage(), nullptr);
}

}  // namespace
