// The picture index against a folder that changes behind the game's back: what the store, the
// next save's number and an open gallery see, a folder replaced under it, and twenty thousand
// pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/keepsakes/PictureIndex.h"
#include "game/keepsakes/PictureStore.h"
#include "support/GameTestHarness.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

engine::Color4B colourOf(int number) {
    return {static_cast<uint8_t>(40 + 20 * (number % 10)), static_cast<uint8_t>(200 - 15 * (number % 10)), 90, 255};
}

class PictureIndexTest : public GameTestHarness {
protected:
    std::string pictureBytes(int number, int side = 16) {
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
        const engine::Color4B c = colourOf(number);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = c.r;
            rgba[i + 1] = c.g;
            rgba[i + 2] = c.b;
            rgba[i + 3] = c.a;
        }
        std::vector<uint8_t> png = engine::Image(side, side, std::move(rgba)).encodePng(true, engine::Image::Compression::Fast);
        return std::string(png.begin(), png.end());
    }
    // Written as another program would: straight into the folder, not through the game.
    void dropIn(int number, const std::string& folder = "") {
        std::ofstream(dataDir() + folder + PictureStore::fileName(number), std::ios::binary) << pictureBytes(number);
    }
    void dropIn(const std::vector<int>& numbers) {
        for (int number : numbers) dropIn(number);
    }
    std::string path(int number) const { return dataDir() + PictureStore::fileName(number); }
    GalleryScene* showGallery() {
        showScene(GalleryScene::createScene());
        return dynamic_cast<GalleryScene*>(sceneLayer());
    }
    Vec2 middle() const { return {visibleSize().width / 2, visibleSize().height / 2}; }
    void swipeLeft() {
        drag(middle(), middle() - Vec2(200, 0), 10);
        advance(GalleryScene::kPageSlideSeconds + 0.05);
        finishDecoding();
    }
    void finishDecoding() {
        engine::Director::getInstance()->waitForBackgroundWork();
        runFrames(1);
    }
    // Long enough for an open gallery to look at the folder again and take in what it found.
    void letTheGalleryLook() {
        advance(GalleryScene::kCheckSeconds + 0.05);
        finishDecoding();
    }
};

TEST_F(PictureIndexTest, ChangesBehindTheGamesBackAreSeenByTheStoreAndTheNextNumber) {
    dropIn({1, 2, 3});
    ASSERT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2, 3}));
    struct Case {
        const char* why;
        std::function<void()> change;
        std::vector<int> onDisk;
        int next;
    };
    const std::string data = dataDir();
    const Case cases[] = {
        {"a file dropped in", [&] { dropIn(7); }, {1, 2, 3, 7}, 8},
        {"a file removed", [&] { fs::remove(path(2)); }, {1, 3, 7}, 8},
        {"a file renamed to another number", [&] { fs::rename(path(3), path(12)); }, {1, 7, 12}, 13},
        {"a file moved out of the folder", [&] { fs::rename(path(12), data + "elsewhere.png"); }, {1, 7}, 8},
        {"temporaries and other files are no pictures",
         [&] {
             std::ofstream(data + "IMGE_30.png.tmp.1.1") << "x";
             std::ofstream(data + "IMGE_030.png") << "x";
         },
         {1, 7},
         8},
        {"a folder and a link of a picture's name are not pictures",
         [&] {
             fs::create_directory(data + "IMGE_40.png");
             fs::create_symlink(data + "elsewhere.png", data + "IMGE_41.png");
         },
         {1, 7},
         8},
        {"a removed folder made with a picture in it", [&] {
             fs::create_directory(data + "removed");
             dropIn(50, "removed/");
         },
         {1, 7},
         51},
        {"a picture moved into the removed folder", [&] { fs::rename(path(7), data + "removed/2-IMGE_60.png"); }, {1}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.change();
        EXPECT_EQ(PictureStore::numbersOnDisk(), c.onDisk);
        engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, 0);   // the folder alone decides
        EXPECT_EQ(PictureStore::nextNumber(), c.next);
    }
}

TEST_F(PictureIndexTest, WhatIsKnownIsListedAgainWhenItIsMissingOrTheFolderWasReplaced) {
    dropIn({1, 2});
    ASSERT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2}));
    PictureIndex::forget();   // as a new process finds it
    dropIn(3);
    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2, 3}));

    // The whole folder moved away and another put at its path, with other pictures: the news of the
    // old one ends, and the new one is listed.
    const std::string data = dataDir().substr(0, dataDir().size() - 1);
    fs::rename(data, data + "-old");
    fs::create_directory(data);
    dropIn({5, 6});
    engine::FileUtils::getInstance().setWritablePath(dataDir());   // as a launch finds it
    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{5, 6}));
    fs::remove_all(data + "-old");

    // Listed in the background at launch, then changed before that listing is taken in.
    PictureIndex::forget();
    PictureIndex::prepareInBackground();
    fs::remove(path(5));
    dropIn(9);
    finishDecoding();
    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{6, 9}));
}

TEST_F(PictureIndexTest, AnOpenGalleryFollowsPicturesAddedAndRemovedBehindItsBack) {
    dropIn({1, 2, 3});
    GalleryScene* gallery = showGallery();
    ASSERT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 2, 3}));
    swipeLeft();
    ASSERT_EQ(pixelAt(middle()), colourOf(2));

    dropIn(7);               // another program adds one
    fs::remove(path(1));     // and takes one away before the page shown
    letTheGalleryLook();
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{2, 3, 7}));
    EXPECT_EQ(gallery->getPage(), 0) << "the picture shown stays in view";
    EXPECT_EQ(pixelAt(middle()), colourOf(2));
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(pixelAt(middle()), colourOf(7)) << "the new picture is its last page";

    fs::remove(path(7));     // the picture shown goes: the one before it ends the strip
    letTheGalleryLook();
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{2, 3}));
    EXPECT_EQ(pixelAt(middle()), colourOf(3));
    EXPECT_FLOAT_EQ(gallery->getStrip()->getPositionX(), -visibleSize().width);

    fs::remove(path(2));
    fs::remove(path(3));
    letTheGalleryLook();
    runFrames(1);
    auto* empty = dynamic_cast<GalleryScene*>(sceneLayer());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmptyGallery()) << "none left: the empty gallery";

    dropIn(4);               // and the next visit shows what is there
    GalleryScene* again = showGallery();
    EXPECT_EQ(again->getPageNumbers(), std::vector<int>{4});
    EXPECT_EQ(pixelAt(middle()), colourOf(4));
}

TEST_F(PictureIndexTest, TwentyThousandPicturesOpenSwipeAndSave) {
    const std::string bytes = pictureBytes(1);
    for (int number = 1; number <= 20000; ++number)
        std::ofstream(path(number), std::ios::binary) << bytes;
    engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, 20000);
    GalleryScene* gallery = showGallery();
    ASSERT_EQ(gallery->getPageCount(), 20000u);
    EXPECT_EQ(pixelAt(middle()), colourOf(1));
    swipeLeft();
    EXPECT_EQ(gallery->getPage(), 1);
    EXPECT_EQ(pixelAt(middle()), colourOf(1));
    EXPECT_LE(gallery->getStrip()->getChildrenCount(), 8u) << "sprites only near the page shown";
    EXPECT_LE(gallery->getDecodedPageCount(), 4u);

    engine::RefPtr<engine::LayerColor> plate = engine::LayerColor::create(colourOf(3));
    EXPECT_EQ(PictureStore::savePicture(visibleSize(), {plate.get()}), 20001);
    runFrames(1);
    engine::Director::getInstance()->waitForBackgroundWork();
    runFrames(1);
    EXPECT_TRUE(fs::exists(path(20001)));
    EXPECT_EQ(PictureStore::numbersOnDisk().size(), 20001u);
    EXPECT_EQ(PictureStore::nextNumber(), 20002);
}

}  // namespace
