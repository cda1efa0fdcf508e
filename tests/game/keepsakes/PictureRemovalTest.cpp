// Removing a picture from the gallery: a long press, the gate, the confirmation; the file goes to
// removed/, the other pictures keep their numbers, the gallery shows no gap, and the next save
// takes a number past every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/system/HostBridge.h"
#include "engine/system/SettingsStore.h"
#include "game/gate/ParentalGate.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/keepsakes/PictureRemoval.h"
#include "game/keepsakes/PictureStore.h"
#include "support/GameTestHarness.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// Red alone carries the number, so a pixel tells which picture is on screen: 90, 140 and 190 for
// pictures 1, 2 and 3. Picture 5 gives 290, which wraps to 34 in the uint8_t and still differs
// from those.
engine::Color4B colourOf(int number) { return {static_cast<uint8_t>(40 + 50 * number), 90, 200, 255}; }

class PictureRemovalTest : public GameTestHarness {
protected:
    // Whole-screen pictures of one colour each, and the counter at the last of them.
    void savedPictures(const std::vector<int>& numbers) {
        // Pictures as large as the screen make the middle pixel belong to the picture, which is
        // what shown() reads.
        int wide = static_cast<int>(visibleSize().width), high = static_cast<int>(visibleSize().height);
        for (int number : numbers)
            ASSERT_TRUE(solidImage(wide, high, colourOf(number)).savePngAtomically(PictureStore::pathOf(number), true));
        // The counter is taken from the back of the list, so callers pass a list that is not empty
        // and ends with its highest number.
        engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, numbers.back());
    }
    GalleryScene* showGallery() {
        showScene(GalleryScene::createScene());
        // Gives null when the layer on show is not a GalleryScene.
        return dynamic_cast<GalleryScene*>(sceneLayer());
    }
    Vec2 middle() const { return {visibleSize().width / 2, visibleSize().height / 2}; }
    void toSecondPage() {
        // A drag to the left goes one page on, so calling this twice from the first page reaches
        // the third. The extra 0.05 seconds let the slide end before the next touch.
        drag(middle(), middle() + Vec2(-300, 0), 10);
        advance(GalleryScene::kPageSlideSeconds + 0.05);
    }
    void longPress() {
        touchDown(middle());
        // Held a little past the threshold, with the finger lifted where it went down, so the
        // touch counts neither as a short press nor as a swipe.
        advance(PictureRemoval::kLongPressSeconds + 0.1);
        touchUp(middle());
        runFrames(1);
    }
    void passGate() {
        // A failed ASSERT here leaves this helper but not the calling test, so callers still check
        // for the card themselves.
        auto* gate = dynamic_cast<ParentalGate*>(node("parental-gate"));
        ASSERT_NE(gate, nullptr) << "a long press opens the gate";
        // The gate's own question supplies the digits, so the helper works whatever numbers the
        // gate asks for.
        for (int digit : gate->getQuestion()) tap("key-" + std::to_string(digit));
        runFrames(1);
    }
    bool inData(int number) const { return fs::exists(PictureStore::pathOf(number)); }
    bool inRemoved(int number) const {
        // A removed picture keeps its file name and changes folder only.
        return fs::exists(fs::path(dataDir()) / "removed" / PictureStore::fileName(number));
    }
    // The colour in the middle of the screen, once the pages near it are decoded and drawn.
    engine::Color4B shown() {
        // Pages are decoded in the background, so reading the pixel without this wait could catch
        // a page that has no picture yet.
        engine::Director::getInstance()->waitForBackgroundWork();
        runFrames(2);
        return pixelAt(middle());
    }
};

TEST_F(PictureRemovalTest, AConfirmedRemovalMovesTheFileAndTheGalleryClosesTheGap) {
    savedPictures({1, 2, 3});
    // The pointer is used again after the removal, so this test also relies on the same gallery
    // staying on show while pictures are left.
    GalleryScene* gallery = showGallery();
    ASSERT_NE(gallery, nullptr);
    toSecondPage();
    ASSERT_EQ(gallery->getPage(), 1);
    longPress();
    EXPECT_EQ(gallery->getPage(), 1) << "the long press turned no page";
    EXPECT_EQ(node("remove-confirm"), nullptr) << "never before the gate";
    passGate();
    ASSERT_NE(node("remove-confirm"), nullptr);
    tap("remove-confirm");
    runFrames(1);

    EXPECT_FALSE(inData(2));
    EXPECT_TRUE(inRemoved(2)) << "kept in removed/, never deleted at once";
    EXPECT_TRUE(inData(1) && inData(3)) << "the others keep their numbers";
    // These are file numbers, not positions: picture 3 now stands at page index 1, where picture 2
    // was.
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(shown(), colourOf(3)) << "the next picture moved into the gap";
    // Dragging to the right goes one page back, from picture 3 to picture 1.
    drag(middle(), middle() + Vec2(300, 0), 10);
    advance(GalleryScene::kPageSlideSeconds + 0.05);
    EXPECT_EQ(shown(), colourOf(1)) << "and the one before sits right before it";
}

TEST_F(PictureRemovalTest, TheNextSaveTakesANumberPastEveryFileRemovedOnesIncluded) {
    savedPictures({1, 2, 3});
    showGallery();
    toSecondPage();
    toSecondPage();   // the third page, picture 3
    longPress();
    passGate();
    tap("remove-confirm");
    runFrames(1);
    ASSERT_TRUE(inRemoved(3));
    EXPECT_EQ(PictureStore::nextNumber(), 4) << "the counter never goes back";
    // With the counter at 0 and only pictures 1 and 2 left in the data folder, the answer 4 can
    // come only from looking at number 3 in removed/.
    engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, 0);
    EXPECT_EQ(PictureStore::nextNumber(), 4) << "even with the counter lost, past the removed file";
}

TEST_F(PictureRemovalTest, NothingIsRemovedWithoutALongPressAPassedGateAndAConfirmation) {
    // Each act stops at a different step on the way to a removal: before the gate, at the gate, or
    // at the card behind it.
    enum class Act { ShortPress, SlowSwipe, GateClosed, Kept };
    struct Case { Act act; const char* why; };
    const Case cases[] = {
        {Act::ShortPress, "a short press"},
        {Act::SlowSwipe, "a slow swipe: the finger moved"},
        {Act::GateClosed, "the gate closed"},
        {Act::Kept, "kept at the confirmation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both pictures are written again and a new gallery is shown for each case, so no case
        // depends on how the one before ended.
        savedPictures({1, 2});
        GalleryScene* gallery = showGallery();
        switch (c.act) {
            case Act::ShortPress:
                touchDown(middle());
                advance(PictureRemoval::kLongPressSeconds / 2);
                touchUp(middle());
                break;
            // The third argument is 90 against the 10 in toSecondPage(), which makes the swipe
            // slow; movement has to rule out a long press however long the finger stays down.
            case Act::SlowSwipe: drag(middle(), middle() + Vec2(-200, 0), 90); break;
            case Act::GateClosed:
                longPress();
                tap("gate-close");
                break;
            case Act::Kept:
                longPress();
                passGate();
                tap("remove-cancel");
                break;
        }
        runFrames(1);
        EXPECT_TRUE(inData(1) && inData(2));
        EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 2}));
        EXPECT_EQ(node("parental-gate"), nullptr);
        EXPECT_EQ(node("remove-panel"), nullptr);
    }
}

TEST_F(PictureRemovalTest, RemovingTheLastPictureShowsTheEmptyGallery) {
    savedPictures({5});
    showGallery();
    longPress();
    passGate();
    tap("remove-confirm");
    runFrames(2);
    EXPECT_TRUE(inRemoved(5));
    // The layer is fetched afresh after the removal, so the check is made on whatever the screen
    // shows now.
    auto* gallery = dynamic_cast<GalleryScene*>(sceneLayer());
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->isEmptyGallery());
    EXPECT_NE(node("placeholder"), nullptr);
}

}  // namespace

TEST_F(PictureRemovalTest, WhatIsInTheWayOfTheRemovedFolderIsRefusedAndThePageShowsTheFailedSign) {
    // The data folder's path ends in a slash, which parent_path() drops: "/tmp/x/" becomes
    // "/tmp/x", and the folder made here is its neighbour "/tmp/x-outside".
    const fs::path outside = fs::path(dataDir()).parent_path().string() + "-outside";
    fs::create_directories(outside);
    struct Case { const char* what; std::function<void()> make; };
    const Case cases[] = {
        {"removed/ a link to a folder outside", [&] { fs::create_symlink(outside, fs::path(dataDir()) / "removed"); }},
        {"removed a plain file", [&] { writeDataFile("removed", "not a folder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case put there, since create_symlink fails on a name already in
        // use. On a link, remove_all takes away the link and not the folder it points to.
        fs::remove_all(fs::path(dataDir()) / "removed");
        c.make();
        savedPictures({1, 2});
        GalleryScene* gallery = showGallery();
        ASSERT_NE(gallery, nullptr);
        // Counted after the gallery is up, so the lines compared below come from the removal
        // attempt alone.
        size_t linesBefore = logLines().size();
        longPress();
        passGate();
        tap("remove-confirm");
        runFrames(1);
        EXPECT_TRUE(inData(1)) << "the picture stays where it was";
        EXPECT_TRUE(fs::is_empty(outside)) << "nothing moved out of the data folder";
        EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 2}));
        std::vector<std::string> lines(logLines().begin() + static_cast<long>(linesBefore), logLines().end());
        ASSERT_EQ(lines.size(), 1u) << "one line says why";
        EXPECT_NE(lines[0].find("nothing was removed"), std::string::npos) << lines[0];
        // Early enough to catch the sign part-way through; two seconds later the page must have
        // its full colour back.
        advance(0.1);
        EXPECT_LT(node("page-1")->getColor().r, 200) << "the failed sign: greyed";
        EXPECT_NE(node("page-1")->getRotation(), 0.0f) << "and shaking";
        advance(2);
        EXPECT_EQ(node("page-1")->getColor().r, 255);
    }
    fs::remove_all(outside);
}

TEST_F(PictureRemovalTest, APictureThatIsALinkOutOfTheDataFolderIsNoPage) {
    const fs::path outside = fs::path(dataDir()).parent_path().string() + "-elsewhere";
    fs::create_directories(outside);
    int wide = static_cast<int>(visibleSize().width), high = static_cast<int>(visibleSize().height);
    // The target is a valid picture of screen size, so it is left out for being a link and not for
    // being unreadable.
    ASSERT_TRUE(solidImage(wide, high, colourOf(5)).savePngAtomically((outside / "photo.png").string(), true));
    savedPictures({1, 3});
    fs::create_symlink(outside / "photo.png", PictureStore::pathOf(2));
    GalleryScene* gallery = showGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 3}));
    // Pictures 1 and 3 and a counter of 3 lead to 4; the 2 missing from the pages is not treated
    // as a gap to fill.
    EXPECT_EQ(PictureStore::nextNumber(), 4) << "its number is not given to a new picture either";
    fs::remove_all(outside);
}

// Where the host can take a picture out (the browser's download), the card behind the gate offers
// a copy: the host is asked for the picture's file, and the picture stays. Elsewhere no such button.
TEST_F(PictureRemovalTest, ACopyIsOfferedBehindTheGateWhereTheHostCanGiveOne) {
    savedPictures({1, 2});
    // Saved once for both passes, because neither cancelling nor copying removes a picture.
    for (bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "not served");
        engine::HostBridge::getInstance().setServes(served ? std::set<std::string>{PictureRemoval::kCopyOutMethod}
                                                           : std::set<std::string>{});
        showGallery();
        toSecondPage();
        longPress();
        EXPECT_EQ(node("picture-copy"), nullptr) << "never before the gate";
        passGate();
        ASSERT_NE(node("remove-confirm"), nullptr);
        if (!served) {
            EXPECT_EQ(node("picture-copy"), nullptr);
            // Closes the card before the next pass shows a new gallery.
            tap("remove-cancel");
            runFrames(1);
            continue;
        }
        ASSERT_NE(node("picture-copy"), nullptr);
        tap("picture-copy");
        runFrames(1);
        std::vector<std::string> asked;
        // Gathers the arguments of all copy calls into one list, so a second call or an extra
        // argument would fail the comparison as well as a wrong path.
        for (const auto& event : eventsNamed("host"))
            if (event.find("call")->asString() == PictureRemoval::kCopyOutMethod)
                for (const engine::Value& arg : event.find("args")->asValueVector()) asked.push_back(arg.asString());
        EXPECT_EQ(asked, std::vector<std::string>{PictureStore::pathOf(2)});
        EXPECT_EQ(node("remove-panel"), nullptr) << "the card closes";
        EXPECT_TRUE(inData(1) && inData(2)) << "a copy removes nothing";
    }
    // The bridge is a singleton, so what it serves is reset for the tests that follow.
    engine::HostBridge::getInstance().setServes({});
}
