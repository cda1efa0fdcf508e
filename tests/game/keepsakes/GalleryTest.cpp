/*
 * Drives the gallery scene the way a player would and checks which saved pictures become pages,
 * how swipes settle and when pictures are decoded. The fixture writes plain-coloured PNGs into the
 * data folder, shows the scene, then sends touches and runs frames; the pixel in the middle of the
 * screen tells which picture is in view. Decoding happens on a background worker whose results are
 * taken in by a later frame, so a test must wait for the worker and then run a frame before it
 * looks. Holding the worker back, or waiting for it without running a frame, lets tests stop
 * between those two steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/keepsakes/PictureStore.h"
#include "engine/system/FileUtils.h"
#include "support/GameTestHarness.h"
#include "tests/support/ReadOnlyFolder.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

const engine::Color4B kWhite{255, 255, 255, 255};

// Holds the background worker until released (or the test ends), so the work queued meanwhile
// waits its turn.
class WorkerGate {
public:
    // The task gets its own copy of the shared_future, so it does not refer back to the gate
    // object. A plain std::future would make the lambda move-only.
    WorkerGate() {
        std::shared_future<void> opened = open_.get_future().share();
        engine::Director::getInstance()->runInBackground([opened] { opened.wait(); });
    }
    // Also runs when a failed ASSERT leaves the test early, so the worker is not held past the
    // gate's scope.
    ~WorkerGate() { release(); }
    void release() {
        // A second set_value on the same promise would throw std::future_error. A test may release
        // early and the destructor then calls this again.
        if (released_) return;
        released_ = true;
        open_.set_value();
    }

private:
    std::promise<void> open_;
    bool released_ = false;
};

// Returns once the worker has done what was queued so far, leaving what it posted for the next frame.
void waitForWorkerOnly() {
    std::promise<void> reached;
    std::future<void> done = reached.get_future();
    // The promise is captured by reference, so this function must not return before the task has
    // run. It counts on the worker taking tasks in the order they were queued.
    engine::Director::getInstance()->runInBackground([&reached] { reached.set_value(); });
    done.wait();
}

// Picture n has a colour of its own, so the screen tells which page is shown.
engine::Color4B colourOf(int number) {
    // Green drops by 15 a picture, which keeps numbers 1 to 12 apart even where red wraps: picture
    // 1 is (60, 185, 90), and for picture 12 red is 280, stored as 24, with green 20. From number
    // 14 on green wraps too.
    return {static_cast<uint8_t>(40 + 20 * number), static_cast<uint8_t>(200 - 15 * number), 90, 255};
}

class GalleryTest : public GameTestHarness {
protected:
    // Pictures of the given numbers on disk and the counter at `counter`.
    void savedPictures(const std::vector<int>& numbers, int counter, int side = 64) {
        int wide = side, high = side;
        if (side == 0) {   // a whole screen, as the eating station saves them
            wide = static_cast<int>(w());
            high = static_cast<int>(h());
        }
        for (int number : numbers) {
            // The cast comes first so that the whole product is computed as size_t rather than
            // int.
            std::vector<uint8_t> rgba(static_cast<size_t>(wide) * high * 4);
            engine::Color4B colour = colourOf(number);
            for (size_t i = 0; i < rgba.size(); i += 4) {
                rgba[i] = colour.r;
                rgba[i + 1] = colour.g;
                rgba[i + 2] = colour.b;
                rgba[i + 3] = colour.a;
            }
            // A failed ASSERT returns from this helper only: the counter below is then not set,
            // but the calling test goes on.
            ASSERT_TRUE(engine::Image(wide, high, std::move(rgba)).savePngAtomically(dataDir() + PictureStore::fileName(number), true));
        }
        // Set apart from the files on purpose, so a test can make the two disagree, as with no
        // files and a counter of 5.
        engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, counter);
    }
    // Gives null when the layer on screen is not a gallery. Each call builds a new scene, so use
    // the pointer from the latest call.
    GalleryScene* showGallery() {
        showScene(GalleryScene::createScene());
        return dynamic_cast<GalleryScene*>(sceneLayer());
    }
    float w() const { return visibleSize().width; }
    float h() const { return visibleSize().height; }
    Vec2 middle() const { return {w() / 2, h() / 2}; }
    // 0 on the first page and one screen width further left for each page after it: -2 * w() on
    // the third.
    float stripX(GalleryScene* gallery) const { return gallery->getStrip()->getPositionX(); }
    // The extra 0.05 seconds carry the clock past the end of the slide, so the strip is at rest
    // and not a frame short.
    void settle() { advance(GalleryScene::kPageSlideSeconds + 0.05); }
    // A negative dx moves the finger left and so turns to the next page.
    void swipe(float dx) { drag(middle(), middle() + Vec2(dx, 0), 10); }
    // The pictures decoded in the background so far are on their pages, and drawn.
    void finishDecoding() {
        // The order matters: the worker has to be done before the frame runs, because that frame
        // is what puts its results on the pages.
        engine::Director::getInstance()->waitForBackgroundWork();
        runFrames(1);
    }
    // A file whose header looks right over a body that does not decode.
    void brokenPicture(int number) {
        // Picture 1 must already be on disk, since its first bytes are borrowed. A PNG has an
        // 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all, so 40 bytes keep the size
        // readable and cut off the pixel data.
        std::ifstream in(dataDir() + PictureStore::fileName(1), std::ios::binary);
        std::string whole(std::istreambuf_iterator<char>(in), {});
        writeDataFile(PictureStore::fileName(number), whole.substr(0, 40));
    }
};

// The parameter is the screen height; the width stays 768.
class GalleryShapes : public GalleryTest, public ::testing::WithParamInterface<int> {};

TEST_P(GalleryShapes, NoPictureShowsTheEmptyGalleryWithItsBackButton) {
    startHost(768, GetParam());
    GalleryScene* gallery = showGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->isEmptyGallery());
    for (const char* name : {"title", "placeholder", "back-button"}) {
        ASSERT_NE(node(name), nullptr) << name;
        EXPECT_TRUE(node(name)->isVisible()) << name;
    }
    EXPECT_EQ(node("strip"), nullptr);
    EXPECT_TRUE(gallery->getTouchListeners().empty()) << "only the back button reacts";
    EXPECT_EQ(pointOf("title"), Vec2(w() / 2, h() * 0.75f));
    EXPECT_EQ(node("placeholder")->getPosition(), middle());
    // The two heights fall on either side of the limit: 1366 / 1152 is about 1.19 and enlarges the
    // placeholder, while 1024 / 1152 is about 0.89 and is held at 1.
    EXPECT_FLOAT_EQ(node("placeholder")->getScale(), std::max(1.0f, h() / 1152));
    engine::Rect back = screenBoxOf("back-button");
    EXPECT_FLOAT_EQ(back.getMinX(), 10);
    EXPECT_FLOAT_EQ(back.getMaxY(), h() - 10);

    tap("back-button");
    EXPECT_TRUE(waitForScene("HomeScene"));
    // Only the first sound is looked at, because the scene that follows may play sounds of its
    // own.
    EXPECT_TRUE(soundsPlayed().empty() || soundsPlayed().front() != "SoftClick3.mp3") << "the gallery's back is silent";
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, GalleryShapes, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

TEST_F(GalleryTest, WhatThePagesAreDependsOnTheFilesThatLoad) {
    struct Case {
        std::vector<int> files;
        int counter;
        std::vector<int> pages;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, 3, {1, 2, 3}, "three readable pictures"},
        {{1, 2, 4}, 4, {1, 2, 4}, "picture 3 of 4 is missing: no gap"},
        {{}, 5, {}, "a positive counter whose files are all gone is an empty gallery"},
        {{1, 2, 3}, 0, {1, 2, 3}, "pictures from before a lost settings file still show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one data folder, so files of the case before would otherwise show up as
        // pages. Five covers the highest number used.
        for (int number = 1; number <= 5; ++number) fs::remove(dataDir() + PictureStore::fileName(number));
        savedPictures(c.files, c.counter);
        GalleryScene* gallery = showGallery();
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->getPageNumbers(), c.pages);
        EXPECT_EQ(gallery->isEmptyGallery(), c.pages.empty());
        if (c.pages.empty()) {
            EXPECT_NE(node("placeholder"), nullptr);
            // The checks below need pages: with none, c.pages.front() would be undefined and
            // size() - 1 would wrap around.
            continue;
        }
        EXPECT_FALSE(node("title")->isVisible());
        EXPECT_EQ(node("placeholder"), nullptr);
        // Node names count positions from 1, not picture numbers: with files 1, 2 and 4, "page-3"
        // holds picture 4 and sits two screen widths right of the middle.
        for (size_t k = 0; k < c.pages.size(); ++k)
            EXPECT_EQ(node("page-" + std::to_string(k + 1))->getPosition(), Vec2(w() / 2 + k * w(), h() / 2)) << k;
        EXPECT_FLOAT_EQ(gallery->getStripMinX(), -static_cast<float>(c.pages.size() - 1) * w());
        EXPECT_EQ(pixelAt(middle()), colourOf(c.pages.front())) << "opens on the first picture";
        EXPECT_EQ(pixelAt({w() / 2, h() - 45 - 30}), kWhite) << "the header band covers the pictures' tops";
    }
}

TEST_F(GalleryTest, UnreadableFilesAreSkippedWithoutAGap) {
    savedPictures({1, 3, 5}, 5);
    writeDataFile("IMGE_2.png", "not a picture at all");
    brokenPicture(4);
    GalleryScene* gallery = showGallery();
    // Only the first number is checked here, because picture 4 has a good header and may stay
    // listed until its decoding fails.
    EXPECT_EQ(gallery->getPageNumbers().front(), 1) << "a file that is no PNG never becomes a page";
    std::vector<engine::Color4B> seen = {pixelAt(middle())};
    // Four swipes for three pages, so the last two push against the end. Waiting for the decoding
    // in each round lets the broken picture leave the strip before the next swipe could land on
    // it.
    for (int swipes = 0; swipes < 4; ++swipes) {
        swipe(-200);
        settle();
        finishDecoding();
        seen.push_back(pixelAt(middle()));
    }
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 3, 5})) << "one whose picture does not decode is dropped";
    EXPECT_EQ(seen, (std::vector<engine::Color4B>{colourOf(1), colourOf(3), colourOf(5), colourOf(5), colourOf(5)}))
        << "the player sees 1, 3, 5 and no blank page";
    EXPECT_EQ(gallery->getPage(), 2);
    EXPECT_FLOAT_EQ(stripX(gallery), -2 * w());
}

TEST_F(GalleryTest, PicturesLargerThanTheGameSavesAreRefusedBeforeTheyAreRead) {
    savedPictures({3}, 3);
    // Headers claiming more than any picture the game saves, and a file larger than one can be.
    auto header = [](uint32_t wide, uint32_t high) {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        // The explicit length is needed because the literal starts with zero bytes, at which a
        // plain string constructor would stop.
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        // PNG stores width and height as 32-bit numbers with the highest byte first: 768 becomes
        // 0, 0, 3, 0.
        for (uint32_t side : {wide, high})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(side >> shift);
        return bytes + std::string("\x08\x06\0\0\0\0\0\0\0", 9) + std::string(100, '\0');
    };
    // Each file runs into a different limit. 50000x50000 breaks the side limit, 768x9000 has only
    // 6912000 pixels but a side above 8192, and 768x1024 is a fine size, so only the file's length
    // can refuse it. The byte limit of 50397184 is four bytes for each of the 12582912 pixels plus
    // 65536.
    writeDataFile("IMGE_1.png", header(50000, 50000));
    writeDataFile("IMGE_2.png", header(768, 9000));
    writeDataFile("IMGE_4.png", header(768, 1024));
    // The 3 is widened before the shift, as 3 << 30 does not fit in a 32-bit int.
    fs::resize_file(dataDir() + "IMGE_4.png", uintmax_t{3} << 30);   // 3 GiB, sparse
    GalleryScene* gallery = showGallery();
    EXPECT_EQ(gallery->getPageNumbers(), std::vector<int>{3});
    EXPECT_EQ(pixelAt(middle()), colourOf(3));
    EXPECT_TRUE(logContains("IMGE_1.png' is 50000x50000, too large to load (at most 8192 a side and 12582912 pixels)"));
    EXPECT_TRUE(logContains("IMGE_2.png' is 768x9000, too large to load"));
    EXPECT_TRUE(logContains("IMGE_4.png' is 3221225472 bytes, too large to load (at most 50397184)"));
}

TEST_F(GalleryTest, PicturesInAFolderThatCannotBeWrittenAreStillShown) {
    savedPictures({1, 2, 3}, 3);
    // The counter has to reach the disk before the folder is locked, because the reload below must
    // find it there.
    ASSERT_TRUE(engine::SettingsStore::getInstance().flush());
    ReadOnlyFolder readOnly(dataDir());
    if (!readOnly.isReadOnly()) GTEST_SKIP() << "no way to make a folder read-only here";
    engine::FileUtils::getInstance().setWritablePath(dataDir());   // as a launch finds it
    engine::SettingsStore::getInstance().reload();
    EXPECT_EQ(engine::SettingsStore::getInstance().getIntegerForKey(PictureStore::kCounterKey), 3)
        << "the settings are read too";
    GalleryScene* gallery = showGallery();
    EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pixelAt(middle()), colourOf(1)) << "not the empty gallery";
    EXPECT_TRUE(logContains("cannot be written"));
}

TEST_F(GalleryTest, APictureStillBeingWrittenIsAlreadyItsPage) {
    savedPictures({1}, 1);
    // As on the desktop: the worker's results come when they come, and here not before the gate opens.
    engine::Director::getInstance()->setBackgroundWork(engine::Director::BackgroundWork::Asynchronous);
    // The reference held here keeps the plate alive for the whole test, while savePicture is
    // handed a bare pointer.
    engine::RefPtr<engine::LayerColor> plate = engine::LayerColor::create(colourOf(2));
    {
        WorkerGate gate;   // busy with something else: the new file cannot be written yet
        ASSERT_EQ(PictureStore::savePicture(visibleSize(), {plate.get()}), 2);
        runFrames(2);
        // Shows that the gate really holds the write back; without this the checks below could
        // pass by reading the finished file.
        ASSERT_FALSE(fs::exists(dataDir() + PictureStore::fileName(2)));
        EXPECT_EQ(PictureStore::numbersBeingWritten(), (std::vector<int>{2}));
        EXPECT_EQ(PictureStore::nextNumber(), 3) << "a picture on its way keeps its number";

        GalleryScene* gallery = showGallery();
        EXPECT_EQ(gallery->getPageNumbers(), (std::vector<int>{1, 2})) << "the new picture is not skipped";
        // Pages count from 0, so this is picture 2.
        EXPECT_TRUE(gallery->isPageDecoded(1)) << "shown from the pixels in memory";
        swipe(-200);
        settle();
        EXPECT_EQ(pixelAt(middle()), colourOf(2));
    }
    // Must stay outside the block: while the gate is closed its task cannot finish, and waiting
    // for the worker would hang.
    finishDecoding();
    EXPECT_TRUE(fs::exists(dataDir() + PictureStore::fileName(2)));
    EXPECT_TRUE(PictureStore::numbersBeingWritten().empty()) << "written, so no longer kept";

    GalleryScene* again = showGallery();
    EXPECT_EQ(again->getPageNumbers(), (std::vector<int>{1, 2}));
}

// Whatever the drag, the released strip comes to rest centred on a page: the one it was on (or
// sliding to), or the next one the way the finger went, never past either end.
TEST_F(GalleryTest, EveryDragComesToRestCentredOnAPage) {
    savedPictures({1, 2, 3}, 3);
    struct Case {
        int fromPage;
        bool midSlide;              // the finger comes down while the strip slides to fromPage
        std::vector<float> path;    // where the finger goes, leg by leg, from where it came down
        int movesPerLeg;            // one move a frame; 1 is a fast flick
        int page;
        const char* why;
    };
    // On release, where the finger ends compared with where it came down decides the page, not its
    // last step: -300 and then -200 ends to the left and turns forward, -100 and then 200 ends to
    // the right and turns back, and ending at 0 keeps the page.
    const Case cases[] = {
        {0, false, {-5}, 5, 1, "a 5-unit drag to the left turns a page"},
        {1, false, {5}, 5, 0, "a 5-unit drag to the right turns back a page"},
        {0, false, {-600}, 20, 1, "a long drag, most of a page: one page"},
        {1, false, {-300, 0}, 10, 1, "a drag back to where it began keeps its page"},
        {2, false, {}, 0, 2, "a plain tap keeps its page"},
        {1, false, {-300, -200}, 10, 2, "turned back part of the way: still the way it went"},
        {1, false, {-100, 200}, 10, 0, "turned back past where it began: the other way"},
        {0, false, {-150}, 1, 1, "a fast flick to the left"},
        {2, false, {150}, 1, 1, "a fast flick to the right"},
        {0, false, {300}, 10, 0, "past the first page"},
        {2, false, {-300}, 10, 2, "past the last page"},
        {0, false, {300, 250}, 10, 0, "past the first page and back a little"},
        {2, false, {-300, -100}, 10, 2, "past the last page and back a little"},
        {1, true, {}, 0, 1, "a tap that stops a slide: the page it was sliding to"},
        {1, true, {-40}, 5, 2, "a drag that stops a slide goes on from the page it was sliding to"},
        {2, true, {-40}, 5, 2, "stopping the slide to the last page and dragging on: still the last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GalleryScene* gallery = showGallery();
        ASSERT_EQ(gallery->getPageCount(), 3u);
        for (int page = 0; page < c.fromPage; ++page) {
            swipe(-100);
            // The last swipe is left unsettled for a mid-slide case, so with fromPage 2 the first
            // slide finishes and the second is still running when the finger comes down.
            if (page + 1 < c.fromPage || !c.midSlide) settle();
        }
        if (c.midSlide) {
            advance(0.2);
            ASSERT_GT(stripX(gallery), -c.fromPage * w()) << "still on its way";
        }
        // The page number is already the target while the strip is still sliding.
        ASSERT_EQ(gallery->getPage(), c.fromPage);

        float leftmost = 0, rightmost = 0;
        for (float x : c.path) {
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
        // Centres the whole path on the screen so that long drags stay on it: for -600 the finger
        // comes down 300 right of the middle and ends 300 left of it.
        const Vec2 down(w() / 2 - (leftmost + rightmost) / 2, h() / 2);
        Vec2 finger = down;
        touchDown(finger);
        for (float x : c.path) {
            // Each leg's end is measured from where the finger came down, not from the leg before:
            // -300 followed by -200 moves 100 to the right.
            const Vec2 from = finger, to = down + Vec2(x, 0);
            for (int move = 1; move <= c.movesPerLeg; ++move) {
                // Worked out from the start of the leg instead of added up, so rounding does not
                // pile up and the last move has a fraction of exactly 1.
                finger = from + (to - from) * (static_cast<float>(move) / c.movesPerLeg);
                touchMove(finger);
                runFrames(1);
            }
        }
        // With an empty path this is the point of the touch down, which makes the case a tap.
        touchUp(finger);
        EXPECT_EQ(gallery->getPage(), c.page);

        settle();
        finishDecoding();
        EXPECT_FLOAT_EQ(stripX(gallery), -c.page * w()) << "centred on its page";
        EXPECT_EQ(pixelAt(middle()), colourOf(c.page + 1)) << "the page's picture fills the screen";
        advance(0.5);
        EXPECT_FLOAT_EQ(stripX(gallery), -c.page * w()) << "and rests there";
    }
}

TEST_F(GalleryTest, ANewTouchStopsTheSlideWhereItIs) {
    savedPictures({1, 2, 3}, 3);
    GalleryScene* gallery = showGallery();
    swipe(-100);
    advance(0.2);
    float during = stripX(gallery);
    // The strip must be strictly between the first two pages here, or its standing still
    // afterwards would prove nothing.
    ASSERT_LT(during, 0);
    ASSERT_GT(during, -w());
    touchDown(middle());
    advance(0.5);
    EXPECT_FLOAT_EQ(stripX(gallery), during);
    EXPECT_TRUE(gallery->isSwiping());
    touchUp(middle());
}

TEST_F(GalleryTest, ACancelledTouchGoesByItsLastStep) {
    savedPictures({1, 2, 3}, 3);
    GalleryScene* gallery = showGallery();
    swipe(-100);
    settle();
    ASSERT_EQ(gallery->getPage(), 1);

    touchDown({400, 300});
    touchMove({200, 300});
    // The finger is 190 left of its start, yet the final step of +10 turns back from page 1 to
    // page 0. A normal release at this point would go by the overall direction instead.
    touchCancel({210, 300});   // moved left overall, but the last step went right
    EXPECT_EQ(gallery->getPage(), 0);
    EXPECT_FALSE(gallery->isSwiping());
    settle();
    EXPECT_FLOAT_EQ(stripX(gallery), 0);
}

TEST_F(GalleryTest, TouchesUnderTheTopOfTheScreenAreTheHeadersAndDoneGoesHome) {
    savedPictures({1, 2}, 2);
    GalleryScene* gallery = showGallery();
    // 99 and 101 units below the top edge lie just either side of the 100-unit limit.
    touchDown({600, h() - 99});
    touchMove({300, h() - 99});
    EXPECT_FALSE(gallery->isSwiping()) << "the top 100 units are not claimed";
    touchUp({300, h() - 99});
    EXPECT_FLOAT_EQ(stripX(gallery), 0);

    touchDown({600, h() - 101});
    EXPECT_TRUE(gallery->isSwiping()) << "just below them a swipe starts";
    touchCancel({600, h() - 101});

    engine::Rect done = screenBoxOf("done-button");
    EXPECT_FLOAT_EQ(done.getMinX(), 20);
    EXPECT_FLOAT_EQ(done.getMidY(), h() - 45);
    clearEvents();
    tap("done-button");
    EXPECT_FALSE(gallery->isSwiping());
    EXPECT_TRUE(waitForScene("HomeScene"));
    // The check for an empty list comes first because front() on an empty vector is undefined.
    EXPECT_EQ(soundsPlayed().empty() ? "" : soundsPlayed().front(), "magic-chime-06.mp3") << "done itself is silent";
}

TEST_F(GalleryTest, OnlyThePagesNearTheOneShownAreDecodedAndTheyArriveWithoutStalling) {
    std::vector<int> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Side 0 makes whole-screen pictures, so decoding costs what it would for pictures the game
    // saves.
    savedPictures(twelve, 12, 0);
    GalleryScene* gallery = showGallery();
    ASSERT_EQ(gallery->getPageCount(), 12u);
    // Checked before the worker is waited for, so the first picture must be there as soon as the
    // scene is shown.
    EXPECT_TRUE(gallery->isPageDecoded(0)) << "the gallery opens on a whole first picture";
    EXPECT_EQ(pixelAt(middle()), colourOf(1));
    finishDecoding();
    EXPECT_TRUE(gallery->isPageDecoded(1)) << "its neighbour follows in the background";
    EXPECT_EQ(gallery->getDecodedPageCount(), 2u);

    for (int page = 1; page < 12; ++page) {
        swipe(-120);
        // The checks run on each frame of the slide, not just at its end, to catch a wrong picture
        // that flashes by or too many pictures held at once.
        for (int frame = 0; frame < 32; ++frame) {
            runFrames(1);
            ASSERT_LE(gallery->getDecodedPageCount(), 4u) << "page " << page;
            // The page left, the page coming, a white page still on its way, or the frames and
            // the wall between two pages; never another page's picture.
            engine::Color4B shown = pixelAt(middle());
            // The page index counts from 0 and pictures from 1: on the way to page 3, picture 3 is
            // leaving and picture 4 is arriving, and the other ten must not appear.
            for (int other = 1; other <= 12; ++other)
                if (other != page && other != page + 1)
                    EXPECT_NE(shown, colourOf(other)) << "page " << page << " frame " << frame;
        }
        finishDecoding();
        ASSERT_EQ(gallery->getPage(), page);
        EXPECT_TRUE(gallery->isPageDecoded(static_cast<size_t>(page)));
        EXPECT_EQ(pixelAt(middle()), colourOf(page + 1)) << "page " << page;
    }
    EXPECT_FALSE(gallery->isPageDecoded(0)) << "far pages are released";

    tap(middle());   // a tap keeps its page: nothing slides, nothing more is decoded
    finishDecoding();
    EXPECT_EQ(gallery->getPage(), 11);
    EXPECT_EQ(pixelAt(middle()), colourOf(12));
    EXPECT_EQ(gallery->getDecodedPageCount(), 2u) << "the last page and its neighbour";
}

TEST_F(GalleryTest, FarPagesAreNeverDecodedAndLateResultsAreDropped) {
    savedPictures({1, 2, 3, 4, 5, 6}, 6);
    brokenPicture(3);   // decoding it would drop it from the strip: its page tells whether it was
    GalleryScene* gallery = showGallery();
    finishDecoding();
    const std::vector<int> all = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(gallery->getPageNumbers(), all) << "the third page is too far to be decoded";
    EXPECT_FALSE(logContains("IMGE_3.png")) << "not even tried";
    // Starting 50 units from the right edge leaves room for a drag of 0.8 of the width: on a
    // screen 768 wide the finger goes from 718 to about 104.
    const Vec2 start{w() - 50, h() / 2};
    const Vec2 across = start - Vec2(w() * 0.8f, 0);   // brings the third page near

    {
        SCOPED_TRACE("the page goes far again before its decode starts");
        // With the worker held, the third page's decode can be queued but not begun, so moving
        // back withdraws it while it is still waiting.
        WorkerGate gate;
        touchDown(start);
        touchMove(across);
        EXPECT_TRUE(gallery->isPageWaiting(2));
        touchMove(start);
        EXPECT_FALSE(gallery->isPageWaiting(2));
        // The finger is back where it came down, so the gallery stays on its first page and the
        // next block starts from the same state.
        touchUp(start);
        // The gate has to open before the wait on the next line, which would otherwise not end.
        gate.release();
        finishDecoding();
        EXPECT_EQ(gallery->getPageNumbers(), all) << "its decode was skipped";
        EXPECT_FALSE(logContains("IMGE_3.png"));
    }
    {
        SCOPED_TRACE("the page goes far again after its decode finished, before it arrived");
        touchDown(start);
        touchMove(across);
        // Running no frame here is the point: the decode is finished but its result has not been
        // taken in yet. finishDecoding would deliver it while the page is still near.
        waitForWorkerOnly();
        ASSERT_TRUE(logContains("IMGE_3.png")) << "decoded, and it failed";
        // The page must be far again before the next frame runs, since that frame is the one that
        // meets the late result.
        touchMove(start);
        runFrames(1);
        EXPECT_EQ(gallery->getPageNumbers(), all) << "the late result is dropped";
        touchUp(start);
        finishDecoding();
    }

    // A late good picture is dropped too, and the page decodes again when it comes back.
    savedPictures({3}, 6);
    // Picture 3 has just been written over with a good file, and a new gallery starts again from
    // the first page.
    gallery = showGallery();
    finishDecoding();
    ASSERT_EQ(gallery->getPageNumbers(), all);
    touchDown(start);
    touchMove(across);
    waitForWorkerOnly();
    touchMove(start);
    runFrames(1);
    EXPECT_FALSE(gallery->isPageDecoded(2)) << "it went far before it arrived";
    EXPECT_FALSE(gallery->isPageWaiting(2));
    // The first page and its neighbour; the third page's picture must not be kept as an extra one.
    EXPECT_EQ(gallery->getDecodedPageCount(), 2u);
    touchUp(start);
    for (int page = 1; page <= 2; ++page) {
        swipe(-200);
        settle();
        finishDecoding();
    }
    ASSERT_EQ(gallery->getPage(), 2);
    EXPECT_EQ(pixelAt(middle()), colourOf(3));
}

}  // namespace
