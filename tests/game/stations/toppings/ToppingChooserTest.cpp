// The four topping chooser panels on their own: where the tray rises to on each screen shape, the
// items each panel offers, what a pick reports and when, the sink and its hide listener, and a
// missing item picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/services/ScreenShape.h"
#include "game/stations/toppings/ChonHatLayer.h"
#include "game/stations/toppings/ChonQueLayer.h"
#include "game/stations/toppings/ChonRauLayer.h"
#include "game/stations/toppings/ChonSushiLayer.h"
#include "game/widgets/ScrollViewY.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Runs one panel at a time in a scene of its own. showPanelScene builds it with the tray hidden
// below the screen and sets listeners that note the picked index, the tray's height at that moment
// and how many hides have finished. The tests then drive show, tap and hide, step the time
// themselves, and compare those records with the tray's position. A check straight after a tap
// therefore sees the pick before the sink has ended. The records belong to the fixture and carry
// on when a test shows a second scene.
class ToppingChooserTest : public GameTestHarness {
protected:
    // The panel alone in a running scene, tray below the screen, listeners recording.
    template <typename Panel>
    Panel* showPanelScene() {
        RefPtr<engine::Scene> scene = engine::Scene::create();
        RefPtr<Panel> panel = Panel::create();
        // A failed check is followed by a plain return, because ASSERT_NE returns without a value
        // and can't be used in a function that returns a pointer. The callers assert on the null
        // themselves.
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        panel->setName("panel");
        // The lambda takes the panel as a raw pointer: a RefPtr kept in the panel's own listener
        // would make the panel hold itself alive. The tray height is read inside the call, so it
        // shows where the tray stood at the pick and not once tap had returned.
        panel->setChooseListener([this, raw = panel.get()](int index) {
            picks_.push_back(index);
            trayYAtPick_ = raw->getTray()->getPositionY();
        });
        panel->setHideListener([this]() { ++hides_; });
        scene->addChild(panel.get());
        showScene(scene.get());
        return panel.get();
    }

    int clicks() const {
        int count = 0;
        for (const std::string& file : soundsPlayed()) count += file == "SoftClick3.mp3";
        return count;
    }

    std::vector<int> picks_;
    float trayYAtPick_ = 0;
    int hides_ = 0;
};

TEST_F(ToppingChooserTest, TheShownTrayRisesToItsPlaceOnEveryScreenShape) {
    struct Shape { int height; bool shortScreen; float panelHeight; float shownY; const char* why; };
    const Shape shapes[] = {
        {1024, true, 680, 390, "3:4 tablet, a short screen"},
        {1152, false, 864, 482, "h / w exactly 1.5 is not short: h - 200 = 952, capped at 864"},
        {1365, false, 864, 482, "9:16-ish phone: h - 200 exceeds 864"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.why);
        // The host starts again for each shape before the panel is built, since the panel takes
        // its height and tray positions from the screen: 1024 / 768 is 1.33 and short, 1152 / 768
        // is exactly 1.5 and is not.
        startHost(768, shape.height);
        ASSERT_EQ(visibleSize().height, shape.height);
        EXPECT_EQ(isShortScreen(), shape.shortScreen);
        ChonQueLayer* panel = showPanelScene<ChonQueLayer>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getPanelHeight(), shape.panelHeight);
        EXPECT_LE(screenBoxOf("panel/tray").getMaxY(), 0) << "built with the whole tray below the screen";

        panel->show();
        EXPECT_TRUE(panel->getActive());
        EXPECT_TRUE(panel->isVisible());
        advance(ChonQueLayer::kRiseSeconds);
        // In both results the tray's place is half the panel height plus 50: 680 / 2 + 50 = 390 on
        // the short screen, 864 / 2 + 50 = 482 on the other two.
        EXPECT_FLOAT_EQ(panel->getTray()->getPositionY(), shape.shownY);
        EXPECT_FLOAT_EQ(panel->getTray()->getPositionX(), 384);
        engine::Rect tray = screenBoxOf("panel/tray");
        EXPECT_GE(tray.getMinY(), 0) << "the tray is fully on screen";
        EXPECT_LE(tray.getMaxY(), shape.height);
        // The meat cards sit in the tray's weave, as much room above them as below, centred.
        const engine::Rect inner = panel->getTray()->getNodeToWorldTransform().applyToRect(panel->getInnerArea());
        EXPECT_GT(inner.getMinY(), tray.getMinY());
        EXPECT_LT(inner.getMaxY(), tray.getMaxY());
        // Ten cards in rows of three put item-0 in the top row and item-9 in the last, so these
        // two boxes give the room above and below the grid. item-1 is the middle card of its row,
        // which belongs at 768 / 2 = 384.
        const engine::Rect first = screenBoxOf("panel/item-0");
        const engine::Rect last = screenBoxOf("panel/item-9");
        EXPECT_GT(last.getMinY(), inner.getMinY());
        EXPECT_NEAR(inner.getMaxY() - first.getMaxY(), last.getMinY() - inner.getMinY(), 0.01f);
        EXPECT_FLOAT_EQ(screenBoxOf("panel/item-1").getMidX(), 384) << "the grid is centred";
    }
}

TEST_F(ToppingChooserTest, EachPanelOffersItsOwnPicturesAsPressableItems) {
    struct Row { std::string pattern; int count; bool scrolls; };
    // A generic lambda, since the four panels are separate types with the same calls. A failed
    // ASSERT inside it leaves just the lambda, so the remaining panels are still checked.
    auto check = [this](auto* panel, const Row& row) {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getList()->getEnableScroll(), row.scrolls);
        EXPECT_EQ(panel->getList()->getName(), "list");
        ASSERT_EQ(static_cast<int>(panel->getItems().size()), row.count);
        for (int index = 0; index < row.count; ++index) {
            engine::MenuItemSprite* item = panel->getItems()[index].get();
            SCOPED_TRACE("item " + std::to_string(index));
            EXPECT_EQ(item->getTag(), index);
            EXPECT_EQ(item->getName(), "item-" + std::to_string(index));
            EXPECT_EQ(item->getParent()->getName(), "content") << "the list drives it, not a menu";
            auto* normal = dynamic_cast<engine::Sprite*>(item->getNormalImage());
            auto* pressed = dynamic_cast<engine::Sprite*>(item->getSelectedImage());
            ASSERT_TRUE(normal && pressed);
            const std::string picture = numberedPicture(row.pattern, index);
            // Comparing the end of the path leaves the asset folder out of it. The numbers stay
            // distinct: a path ending in D_Rau11.png does not end in D_Rau1.png.
            EXPECT_TRUE(normal->getTexture()->getPath().ends_with(picture)) << normal->getTexture()->getPath();
            EXPECT_TRUE(pressed->getTexture()->getPath().ends_with(picture));
            EXPECT_EQ(normal->getOpacity(), 255);
            EXPECT_EQ(pressed->getOpacity(), 150);
        }
    };
    check(showPanelScene<ChonHatLayer>(), {"D_Phomai%d.png", 6, false});
    check(showPanelScene<ChonQueLayer>(), {"D_Meat%d.png", 10, false});
    check(showPanelScene<ChonRauLayer>(), {"D_Rau%d.png", 18, true});
    check(showPanelScene<ChonSushiLayer>(), {"D_Seasoning%d.png", 5, false});
}

TEST_F(ToppingChooserTest, APickClicksReportsItsIndexAtOnceAndTheHideListenerRunsAfterTheSink) {
    ChonSushiLayer* panel = showPanelScene<ChonSushiLayer>();
    ASSERT_NE(panel, nullptr);
    panel->show();
    advance(0.3);
    const float shownY = panel->getTray()->getPositionY();

    tap("panel/item-3");
    EXPECT_EQ(picks_, std::vector<int>{3});
    EXPECT_FLOAT_EQ(trayYAtPick_, shownY) << "the choose listener runs before the tray starts to sink";
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(panel->getActive());

    // One frame short of the full sink, then two frames more: the end of the sink falls between
    // the two checks, so a hide reported too early and one reported too late both fail.
    advance(ChonSushiLayer::kSinkSeconds - kFrameSeconds);
    EXPECT_EQ(hides_, 0) << "still sinking";
    EXPECT_TRUE(panel->isVisible());
    runFrames(2);
    EXPECT_EQ(hides_, 1) << "0.2 s after the pick";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getTray()->getPositionY(), panel->getHiddenTrayY());
    EXPECT_EQ(picks_.size(), 1u);
}

TEST_F(ToppingChooserTest, ShowWhileSinkingDropsThePendingHideAndHideWhileHiddenStillReports) {
    ChonHatLayer* panel = showPanelScene<ChonHatLayer>();
    ASSERT_NE(panel, nullptr);
    int clearAlls = 0;
    panel->setClearAllListener([&clearAlls]() { ++clearAlls; });
    panel->show();
    advance(0.3);
    tap("panel/item-0");
    // The sink takes 0.2 s, so its hide is still pending when show comes. show puts the tray back
    // at its hidden height before it rises, and the 1.0 s that follows is far longer than the
    // dropped sink had left.
    advance(0.1);
    panel->show();   // half-way down
    EXPECT_FLOAT_EQ(panel->getTray()->getPositionY(), panel->getHiddenTrayY()) << "rises again from below";
    advance(1.0);
    EXPECT_EQ(hides_, 0) << "the dropped sink never reports";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->getActive());
    EXPECT_FLOAT_EQ(panel->getTray()->getPositionY(), panel->getShownTrayY());

    panel->hide(0);
    advance(0.3);
    EXPECT_EQ(hides_, 1);
    EXPECT_FALSE(panel->isVisible());
    panel->hide(0);   // already hidden: runs in full all the same
    advance(0.3);
    EXPECT_EQ(hides_, 2);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(clearAlls, 0) << "no panel operation calls the clear-all listener";
}

TEST_F(ToppingChooserTest, OnlyTheVegetableGridScrollsAndADragPicksNothing) {
    struct Case { bool vegetables; const char* why; };
    for (const Case c : {Case{true, "eighteen vegetables: the grid scrolls"}, Case{false, "six cheeses: it does not"}}) {
        SCOPED_TRACE(c.why);
        ScrollViewY* list = nullptr;
        if (c.vegetables) {
            ChonRauLayer* panel = showPanelScene<ChonRauLayer>();
            ASSERT_NE(panel, nullptr);
            panel->show();
            list = panel->getList();
        } else {
            ChonHatLayer* panel = showPanelScene<ChonHatLayer>();
            ASSERT_NE(panel, nullptr);
            panel->show();
            list = panel->getList();
        }
        advance(0.3);
        const Vec2 from = pointOf("panel/item-4");
        drag(from, from + Vec2(0, 200), 20);
        advance(1.5);
        EXPECT_TRUE(picks_.empty());
        // Content y is 0 with the first row at the top and grows as the cards move up. The finger
        // goes 200 up, and asking for more than 100 leaves room for the list to settle.
        if (c.vegetables) EXPECT_GT(list->getContent()->getPositionY(), 100);
        else EXPECT_EQ(list->getContent()->getPositionY(), 0);
        picks_.clear();
    }
}

// A missing picture leaves its index without an item; the others keep their own numbers.
TEST_F(ToppingChooserTest, APickReportsThePictureNumberEvenWhenAnEarlierPictureIsMissing) {
    useOnlyTestAssets();
    writeSolidPicture("khay_2.png", 718, 680, {200, 150, 90, 255});
    for (int index = 0; index < 18; ++index)
        if (index != 3) writeSolidPicture(numberedPicture("D_Rau%d.png", index), 190, 130, {250, 245, 230, 255});

    ChonRauLayer* panel = showPanelScene<ChonRauLayer>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getItems().size(), 17u);
    EXPECT_EQ(node("panel/item-3"), nullptr);
    EXPECT_TRUE(logContains("D_Rau3.png"));

    panel->show();
    advance(0.3);
    // With item 3 gone, item-7 is at position 6 in the list and item-4 at position 3. Picks of 7
    // and 4 therefore show that the reported number is the picture's and not the place in the
    // list.
    tap("panel/item-7");
    EXPECT_EQ(picks_, std::vector<int>{7});
    advance(0.3);
    panel->show();
    advance(0.3);
    tap("panel/item-4");   // the first item after the gap
    EXPECT_EQ(picks_, (std::vector<int>{7, 4}));
}

}  // namespace
