#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/keepsakes/PictureStore.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "game/state/Pizza.h"
#include "stations/table/TablePizza.h"

using engine::Vec2;

namespace {

// With none of the game's pictures, sounds or particle files, the oven, the table and the gallery
// still build and run: the missing nodes are empty and silent.
class WithoutAssetsTest : public TablePizzaTest {};

TEST_F(WithoutAssetsTest, TheStationsStillWorkWithEmptyNodes) {
    useOnlyTestAssets();
    layPizza();

    showScene(NuongBanhScene::createScene());
    auto* oven = dynamic_cast<NuongBanhScene*>(sceneLayer());
    ASSERT_NE(oven, nullptr);
    EXPECT_FALSE(oven->getTray()->hasPicture());
    // The empty tray is a point; a finger exactly on it still carries it to the (empty) oven.
    Vec2 tray = oven->getTray()->getPosition();
    drag(tray, Vec2(tray.x, oven->getOven()->getPositionY()), 10);
    EXPECT_FALSE(oven->isInputEnabled());
    EXPECT_TRUE(waitForScene("CutScene", 10));

    auto* cut = dynamic_cast<CutScene*>(sceneLayer());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getPizzaPicture()->getPixelsWide(), static_cast<int>(visibleSize().width));
    runFrames(10);

    showScene(AnBanh::createScene());
    auto* eating = dynamic_cast<AnBanh*>(sceneLayer());
    ASSERT_NE(eating, nullptr);
    advance(0.7);
    tap(eating->getCutCentre());   // a bite with no bite picture takes nothing
    EXPECT_EQ(table_pizza::pixelOf(eating->getPizzaPicture()->readPixels(), eating->getCutCentre()), table_pizza::kCrust);
    EXPECT_EQ(PictureStore::savePicture(visibleSize(), {eating->getPizzaPicture()}), 1);
    runFrames(1);
    engine::Director::getInstance()->waitForBackgroundWork();
    runFrames(1);

    showScene(GalleryScene::createScene());
    auto* gallery = dynamic_cast<GalleryScene*>(sceneLayer());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->getPageNumbers(), std::vector<int>{1}) << "the saved picture shows though nothing else does";
    advance(1);
}

}  // namespace
