/*
 * Checks how a picture is drawn from scene nodes, numbered and written as a PNG. A save returns
 * its number at once, while the counter and then the file reach the disk later through the
 * background worker, so the tests either finish that work or hold the worker to look at the state
 * in between. New numbers come from the stored counter together with the files already in the data
 * folder, and many cases damage one of the two to show that no picture is overwritten. The
 * settings store, the director and the data folder are shared, so cases that loop put them in a
 * known state first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/director/Director.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/PictureStore.h"
#include "support/GameTestHarness.h"
#include "support/WorkerGate.h"

namespace fs = std::filesystem;
using engine::RefPtr;
using engine::Vec2;

namespace {

// Opaque, so alpha alone separates the square from the transparent ground around it.
const engine::Color4B kRed{220, 30, 30, 255};

// Saves go through saveOne() or end with finishSaves(); the other helpers read back files, the
// stored counter and the order of events.
class PictureStoreTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        writeSolidPicture("square.png", 40, 40, kRed);
    }
    // Saves a 100x80 picture holding one red square and waits until it is on disk (or failed).
    int saveOne() {
        RefPtr<engine::Node> holder = engine::Node::create();
        holder->setPosition(30, 20);
        RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
        square->setPosition(20, 20);   // on screen its centre is at (50, 40)
        holder->addChild(square);
        // The number comes back before the file exists, and 0 means that no picture was saved. The
        // fractional size is deliberate: it has to come out as 100x80.
        int number = PictureStore::savePicture(engine::Size(100.7f, 80.2f), {square.get()});
        finishSaves();
        return number;
    }
    // Needed before checking a file, the callback or isSaving(): a frame for the pixels, a wait
    // for the worker, then one more frame.
    void finishSaves() {
        runFrames(1);   // the pixels are copied after this frame's drawing
        engine::Director::getInstance()->waitForBackgroundWork();
        runFrames(1);
    }
    // Read in binary for exact comparison; a file that cannot be opened gives an empty string.
    std::string bytesOf(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The counter as the settings file on disk holds it, read by a fresh store.
    int counterOnDisk() {
        engine::SettingsStore& settings = engine::SettingsStore::getInstance();
        // Kept and put back below, because reload() replaces what is in memory with the file's
        // content, and a value not yet flushed would be lost by merely looking. A missing file or
        // key reads as 0.
        int inMemory = settings.getIntegerForKey(PictureStore::kCounterKey, 0);
        settings.reload();
        int stored = settings.getIntegerForKey(PictureStore::kCounterKey, 0);
        settings.setIntegerForKey(PictureStore::kCounterKey, inMemory);
        return stored;
    }
    // Returns events().size() when nothing is found. Passed on as the next start it finds nothing
    // again, so in a chain of searches a missing first step still shows at the last one.
    size_t indexOfEvent(const std::string& name, size_t from = 0) const {
        for (size_t i = from; i < events().size(); ++i)
            if (events()[i].event == name) return i;
        return events().size();
    }
};

TEST_F(PictureStoreTest, AFreshInstallSavesPictureOneAsAWholePngOfTheGivenSize) {
    EXPECT_EQ(saveOne(), 1);
    EXPECT_EQ(counterOnDisk(), 1);
    engine::Image picture;
    ASSERT_TRUE(picture.loadFile(dataDir() + "IMGE_1.png"));
    ASSERT_EQ(picture.getWidth(), 100) << "truncated to whole pixels";
    ASSERT_EQ(picture.getHeight(), 80);
    auto pixel = [&](int x, int yFromBottom) {
        // Rows are stored from the top with four bytes a pixel, while the test counts from the
        // bottom. Pixel (50, 40) is row 79 - 40 = 39, so it begins at (39 * 100 + 50) * 4 = 15800.
        const uint8_t* p = &picture.getData()[(static_cast<size_t>(79 - yFromBottom) * 100 + x) * 4];
        return engine::Color4B{p[0], p[1], p[2], p[3]};
    };
    // The 40x40 square is centred on (50, 40) and covers 30 to 70 across and 20 to 60 up. The two
    // points checked next lie outside it, near opposite corners.
    EXPECT_EQ(pixel(50, 40), kRed) << "the node is drawn where it stands on screen, parents included";
    EXPECT_EQ(pixel(5, 5).a, 0) << "what no node covers stays transparent";
    EXPECT_EQ(pixel(95, 75).a, 0);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3"}));
}

TEST_F(PictureStoreTest, TheTapOnlyDrawsAndTheCounterReachesTheDiskBeforeThePicture) {
    RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
    square->setPosition(50, 40);
    {
        // The block ends before finishSaves(), which could not finish while the worker is held.
        WorkerGate gate;   // holds the worker: what happens inside the tap is all there is
        ASSERT_EQ(PictureStore::savePicture(engine::Size(100, 80), {square.get()}), 1);
        EXPECT_EQ(counterOnDisk(), 0) << "the tap does not wait for the disk";
        EXPECT_FALSE(fs::exists(dataDir() + "IMGE_1.png")) << "nothing is encoded inside the button's handler";
        EXPECT_TRUE(PictureStore::isSaving());
        EXPECT_EQ(PictureStore::numbersBeingWritten(), std::vector<int>{1}) << "its pixels are kept meanwhile";
    }
    finishSaves();
    EXPECT_TRUE(fs::exists(dataDir() + "IMGE_1.png"));
    EXPECT_EQ(counterOnDisk(), 1);
    EXPECT_FALSE(PictureStore::isSaving());

    // Each search starts from the event found before it, so the three must have happened in this
    // order. If the process dies between them, a number is lost but never used twice.
    size_t setting = indexOfEvent("setting");
    size_t flush = indexOfEvent("flush", setting);
    size_t picture = indexOfEvent("picture", flush);
    ASSERT_LT(picture, events().size()) << "counter written, flushed, then the picture";
    EXPECT_EQ(events()[setting].find("key")->asString(), "image22");
    EXPECT_EQ(events()[picture].find("path")->asString(), dataDir() + "IMGE_1.png");
}

TEST_F(PictureStoreTest, ASaveWhileTheLastIsOnItsWayIsNotTaken) {
    RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
    {
        WorkerGate gate;
        ASSERT_EQ(PictureStore::savePicture(engine::Size(100, 80), {square.get()}), 1);
        // A refused save returns 0 and leaves no trace: one sound is played, one file is written,
        // and the next save gets 2 and not 3.
        EXPECT_EQ(PictureStore::savePicture(engine::Size(100, 80), {square.get()}), 0);
        EXPECT_EQ(PictureStore::numbersBeingWritten(), std::vector<int>{1}) << "one picture's pixels wait, no more";
    }
    finishSaves();
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"SoftClick3.mp3"});
    EXPECT_EQ(PictureStore::numbersOnDisk(), std::vector<int>{1});
    EXPECT_EQ(saveOne(), 2) << "taken again once the last is on disk";
}

// As on a device: no frame waits for the driver, the pixels are read over the frames after the
// tap. Whenever they are wanted (a gallery opened in the tap's own frame or part-way through, a
// host stopping at once, the frames going on), the picture is the one the tap drew.
TEST_F(PictureStoreTest, WithoutWaitingFramesThePictureIsTheTapsWheneverItIsWanted) {
    engine::Director* director = engine::Director::getInstance();
    // The comma runs the save first and then reads its bytes. It has to come before the switch to
    // asynchronous work, so that the reference is made by the waiting kind of frame.
    const std::string reference = (saveOne(), bytesOf(dataDir() + "IMGE_1.png"));   // frames that wait
    director->setBackgroundWork(engine::Director::BackgroundWork::Asynchronous);
    enum class Asked { InTheTapsFrame, PartWayThrough, ByAHostStopping, AfterFrames };
    // Files from earlier rounds stay, so each round gets a new number and is compared with the
    // reference under its own file name.
    for (Asked asked : {Asked::InTheTapsFrame, Asked::PartWayThrough, Asked::ByAHostStopping, Asked::AfterFrames}) {
        SCOPED_TRACE(static_cast<int>(asked));
        RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
        // Same size and same place on screen as in saveOne(), which is why the files can be
        // compared byte for byte.
        square->setPosition(50, 40);   // rows 20 to 59 from the top
        const int number = PictureStore::savePicture(engine::Size(100, 80), {square.get()});
        ASSERT_GT(number, 0);
        // Anything that drew the node again later, instead of using what the tap drew, would give
        // an empty picture.
        square->setPosition(-100, -100);   // moved away at once: the picture still has it
        // No frame runs at all when the pixels are wanted in the tap's own frame; two frames leave
        // the reading part-way.
        if (asked == Asked::PartWayThrough) runFrames(2);
        if (asked == Asked::InTheTapsFrame || asked == Asked::PartWayThrough) {
            std::shared_ptr<const engine::Image> pixels = PictureStore::pictureBeingWritten(number);
            ASSERT_TRUE(pixels) << "a gallery opened now shows the picture";
            ASSERT_EQ(pixels->getWidth(), 100);
            ASSERT_EQ(pixels->getHeight(), 80);
            // Rows 21 and 58 lie just inside the square's edges and 10 and 70 well outside, so
            // rows that are missing or shifted would show.
            for (int row : {10, 21, 39, 58, 70}) {
                const uint8_t* p = &pixels->getData()[(static_cast<size_t>(row) * 100 + 50) * 4];
                engine::Color4B expected = row >= 20 && row < 60 ? kRed : engine::Color4B{0, 0, 0, 0};
                EXPECT_EQ((engine::Color4B{p[0], p[1], p[2], p[3]}), expected) << "row " << row;
            }
        } else if (asked == Asked::AfterFrames) {
            runFrames(6);
        }
        director->waitForBackgroundWork();   // what a host does before it stops
        EXPECT_FALSE(PictureStore::isSaving());
        EXPECT_EQ(bytesOf(dataDir() + PictureStore::fileName(number)), reference);
    }
}

// The station keeps the picture it saves into made ahead; each save starts it afresh.
TEST_F(PictureStoreTest, APictureKeptReadyIsClearedForEachSaveAndSavesWhatAFreshOneWould) {
    RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
    auto saveWithSquareAt = [&](Vec2 at) {
        square->setPosition(at);
        int number = PictureStore::savePicture(engine::Size(100, 80), {square.get()});
        finishSaves();
        return bytesOf(dataDir() + PictureStore::fileName(number));
    };
    // References made with no canvas kept. At x 20 and x 80 the squares cover 0 to 40 and 60 to
    // 100, which do not overlap, so a left square that was not cleared would be visible in the
    // right picture.
    const std::string freshLeft = saveWithSquareAt({20, 40}), freshRight = saveWithSquareAt({80, 40});
    ASSERT_NE(freshLeft, freshRight);
    {
        // The canvas is kept ready for as long as this reference lives, which is until the end of
        // the block.
        RefPtr<engine::Ref> kept = PictureStore::keepCanvasReady(engine::Size(100, 80));
        EXPECT_EQ(saveWithSquareAt({20, 40}), freshLeft);
        EXPECT_EQ(saveWithSquareAt({80, 40}), freshRight) << "nothing of the picture before is left";
        // The kept canvas is 100x80, so a 60x50 save must not be drawn into it.
        const int number = PictureStore::savePicture(engine::Size(60, 50), {square.get()});
        finishSaves();
        engine::Image other;   // another size makes its own
        ASSERT_TRUE(other.loadFile(dataDir() + PictureStore::fileName(number)));
        EXPECT_EQ(other.getWidth(), 60);
    }
    EXPECT_EQ(saveWithSquareAt({20, 40}), freshLeft) << "the keeper gone, saves make their own again";
}

TEST_F(PictureStoreTest, NumbersNeverRunOut) {
    // A null counter means no settings file. 2147483647 is the largest int, so one past it cannot
    // be formed and the smallest free number is used: with files 1, 2 and 4 that is 3, then 5.
    // Below the top the larger of counter and files decides: counter 5 and file 6 give 7.
    struct Case { const char* counter; std::vector<const char*> files; int expected, next; const char* why; };
    const Case cases[] = {
        {"2147483647", {}, 1, 2, "the counter at the top: the smallest free number"},
        {nullptr, {"IMGE_2147483647.png"}, 1, 2, "a file at the top"},
        {"2147483647", {"IMGE_1.png", "IMGE_2.png", "IMGE_4.png"}, 3, 5, "a gap is filled, no picture is replaced"},
        {"5", {"IMGE_6.png"}, 7, 8, "below the top, past every file as before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const auto& entry : fs::directory_iterator(dataDir())) fs::remove_all(entry.path());
        if (c.counter) writeDataFile("settings.json", std::string("{\"image22\": ") + c.counter + "}");
        for (const char* name : c.files)
            ASSERT_TRUE(engine::Image(4, 4, std::vector<uint8_t>(64, 200)).savePngAtomically(dataDir() + name, true));
        // The file was written behind the store's back, so the store has to read it again before
        // the save.
        engine::SettingsStore::getInstance().reload();
        // The bytes of the pictures already there are compared after both saves, to show that
        // neither replaced one.
        std::map<std::string, std::string> before;
        for (const char* name : c.files) before[name] = bytesOf(dataDir() + name);

        EXPECT_EQ(saveOne(), c.expected);
        EXPECT_TRUE(fs::is_regular_file(dataDir() + PictureStore::fileName(c.expected)));
        EXPECT_EQ(saveOne(), c.next) << "and the next save works too";
        for (const auto& [name, bytes] : before) EXPECT_EQ(bytesOf(dataDir() + name), bytes) << name;
    }
}

TEST_F(PictureStoreTest, TwoSavesInARowGiveConsecutiveNumbers) {
    EXPECT_EQ(saveOne(), 1);
    EXPECT_EQ(saveOne(), 2);
    EXPECT_EQ(counterOnDisk(), 2);
    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2}));
    // Equal bytes mean that neither the number nor the time of saving goes into the file.
    EXPECT_EQ(bytesOf(dataDir() + "IMGE_1.png"), bytesOf(dataDir() + "IMGE_2.png")) << "same screen, two files";
}

TEST_F(PictureStoreTest, ANewNumberIsPastEveryPictureEvenWhenTheSettingsWereLost) {
    struct Case { const char* settingsAfterThreeSaves; const char* why; };
    const Case cases[] = {
        {nullptr, "the settings file was deleted"},
        {"{ this is not json", "the settings file was corrupted"},
        {"{\"image22\": 1}", "the settings file is older than the pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Four pictures, because the case before this one ends with its fourth save.
        for (const char* name : {"IMGE_1.png", "IMGE_2.png", "IMGE_3.png", "IMGE_4.png", "settings.json"})
            fs::remove(dataDir() + name);
        engine::SettingsStore::getInstance().reload();
        // Starts the count from nothing whatever the store held, so the three saves below get 1, 2
        // and 3.
        engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, 0);
        ASSERT_EQ(saveOne(), 1);
        ASSERT_EQ(saveOne(), 2);
        ASSERT_EQ(saveOne(), 3);
        std::string third = bytesOf(dataDir() + "IMGE_3.png");

        fs::remove(dataDir() + "settings.json");
        if (c.settingsAfterThreeSaves) writeDataFile("settings.json", c.settingsAfterThreeSaves);
        // After the restart the settings come from what is on disk, so the counter held in memory
        // cannot hide the loss.
        restartHost();
        writeSolidPicture("square.png", 40, 40, kRed);
        // In the third case the counter says 1 and would lead to 2, which exists; the files on
        // disk push the number to 4.
        EXPECT_EQ(saveOne(), 4);
        EXPECT_EQ(counterOnDisk(), 4);
        EXPECT_EQ(bytesOf(dataDir() + "IMGE_3.png"), third) << "picture 3 was not overwritten";
        EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(PictureStoreTest, ASaveKilledBetweenCounterAndRenameLosesOnlyItsOwnNumber) {
    ASSERT_EQ(saveOne(), 1);
    ASSERT_EQ(saveOne(), 2);
    // What a process killed while encoding picture 3 leaves: the counter flushed, half a temporary
    // file beside where the picture would have gone, and no picture 3.
    engine::SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, 3);
    ASSERT_TRUE(engine::SettingsStore::getInstance().flush());
    // The first 50 bytes of a real PNG: it begins like a picture, so it is the name that has to
    // rule it out.
    std::string halfWritten = bytesOf(dataDir() + "IMGE_1.png").substr(0, 50);
    writeDataFile("IMGE_3.png.tmp.4242.0", halfWritten);
    restartHost();
    writeSolidPicture("square.png", 40, 40, kRed);

    EXPECT_EQ(PictureStore::numbersOnDisk(), (std::vector<int>{1, 2})) << "a temporary file is no picture";
    // The counter was flushed at 3 before the picture existed, so the next number is 4 and the gap
    // stays. Gaps are filled only once the numbers have reached the top.
    EXPECT_EQ(saveOne(), 4) << "number 3 is never handed out again";
    EXPECT_FALSE(fs::exists(dataDir() + "IMGE_3.png"));
    engine::Image fourth;
    EXPECT_TRUE(fourth.loadFile(dataDir() + "IMGE_4.png"));
}

TEST_F(PictureStoreTest, ANameTakenWhileThePictureIsOnItsWayIsLeftAloneAndThePictureMovesOn) {
    ASSERT_EQ(saveOne(), 1);
    ASSERT_EQ(saveOne(), 2);
    std::string first = bytesOf(dataDir() + "IMGE_1.png"), second = bytesOf(dataDir() + "IMGE_2.png");
    RefPtr<engine::Sprite> square = engine::Sprite::create("square.png");
    // What takes the name before the picture is put in place: another game's picture, or
    // something that is no picture at all.
    struct Case { const char* what; std::function<void(const std::string&)> take; };
    // Each entry takes the path in its own way; the folder holds another folder, so the check
    // below can see that its content survived.
    const Case cases[] = {
        {"another game's picture", [](const std::string& path) {
             ASSERT_TRUE(engine::Image(4, 4, std::vector<uint8_t>(64, 90)).savePngAtomically(path, true));
         }},
        {"a folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
    };
    int expected = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Events add up over the cases, and the count of exactly one picture event below is meant
        // for this case alone.
        clearEvents();
        size_t linesBefore = logLines().size();
        bool kept = false;
        std::string taken = dataDir() + PictureStore::fileName(expected);
        {
            WorkerGate gate;
            // The number returned is the one chosen at the tap. The file may still end up under a
            // later one, and the callback says whether the picture was kept.
            ASSERT_EQ(PictureStore::savePicture(engine::Size(100, 80), {square.get()}, [&](bool wasKept) { kept = wasKept; }),
                      expected);
            // Done while the worker is held: the number is already chosen and the picture not yet
            // in place.
            c.take(taken);
        }
        // Empty for the folder case, which later selects the check on the folder instead of the
        // comparison of bytes.
        std::string takenBytes = fs::is_regular_file(taken) ? bytesOf(taken) : "";
        finishSaves();
        EXPECT_TRUE(kept) << "the picture is kept, under the next number";
        ASSERT_EQ(eventsNamed("picture").size(), 1u);
        // In the first case 3 is taken and the picture goes to 4.
        EXPECT_EQ(eventsNamed("picture")[0].find("path")->asString(), dataDir() + PictureStore::fileName(expected + 1));
        engine::Image picture;
        EXPECT_TRUE(picture.loadFile(dataDir() + PictureStore::fileName(expected + 1)));
        EXPECT_EQ(picture.getWidth(), 100);
        if (!takenBytes.empty()) EXPECT_EQ(bytesOf(taken), takenBytes) << "the other picture is not overwritten";
        else EXPECT_TRUE(fs::is_directory(taken + "/inside"));
        std::vector<std::string> newLines(logLines().begin() + static_cast<long>(linesBefore), logLines().end());
        ASSERT_EQ(newLines.size(), 1u) << "one line says where the picture went";
        EXPECT_NE(newLines[0].find(PictureStore::fileName(expected) + " appeared"), std::string::npos) << newLines[0];
        EXPECT_EQ(counterOnDisk(), expected + 1) << "the counter follows the number used";
        // Each case uses up two numbers, the taken one and the one after it: 3 and 4, then 5 and
        // 6. The save at the end therefore gets 7.
        expected += 2;
    }
    EXPECT_EQ(bytesOf(dataDir() + "IMGE_1.png"), first);
    EXPECT_EQ(bytesOf(dataDir() + "IMGE_2.png"), second);
    for (const auto& entry : fs::directory_iterator(dataDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
    EXPECT_EQ(saveOne(), expected) << "the next save goes on past them";
}

TEST_F(PictureStoreTest, EverySaveWithNoFolderToWriteIntoLogsOneLineNamingItsPicture) {
    writeDataFile("in-the-way", "a file where the folder should be");
    // A path below a plain file can never become a folder, so each save fails for want of a place
    // to write.
    engine::FileUtils::getInstance().setWritablePath(dataDir() + "in-the-way/pictures");
    engine::FileUtils::getInstance().getWritablePath();   // the folder's trouble is reported here, once
    // Two saves, to show that the second failure is logged as well and that the first used up no
    // number: both lines name picture 1.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        size_t linesBefore = logLines().size();
        EXPECT_EQ(saveOne(), 0) << "no picture is reported saved";
        size_t naming = 0;
        // Each comparison adds 0 or 1, so this counts the new lines that name the picture; lines
        // about other things are allowed.
        for (size_t i = linesBefore; i < logLines().size(); ++i)
            naming += logLines()[i].find(PictureStore::fileName(1)) != std::string::npos;   // no number used up
        EXPECT_EQ(naming, 1u);
    }
    EXPECT_TRUE(eventsNamed("picture").empty());
}

// Needs no fixture, since the names are worked out without files or settings. The result 0 means
// "not a picture", which is why the name with number 0 does not count either. A leading zero is
// refused, so each number has one name, and 2147483648 is one more than an int can hold.
TEST(PictureStoreNames, OnlyExactPictureNamesCount) {
    struct Case { const char* name; int number; };
    const Case cases[] = {
        {"IMGE_1.png", 1},         {"IMGE_42.png", 42},     {"IMGE_2147483647.png", 2147483647},
        {"IMGE_0.png", 0},         {"IMGE_07.png", 0},      {"IMGE_.png", 0},
        {"IMGE_3.png.tmp.1.0", 0}, {"IMGE_-3.png", 0},      {"IMGE_3x.png", 0},
        {"imge_3.png", 0},         {"IMGE_2147483648.png", 0}, {"settings.json", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureStore::numberOfFileName(c.name), c.number) << c.name;
    EXPECT_EQ(PictureStore::fileName(7), "IMGE_7.png");
}

}  // namespace
