// The game kept on disk: Play continues at the saved station with the same pizza, a finished or
// given-up game starts fresh, the pizza is saved again in the frame it changes, and a file that
// cannot be used is kept aside while a fresh pizza starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/system/DiskWriter.h"
#include "engine/system/FileUtils.h"
#include "game/app/SceneFlow.h"
#include "game/state/Pizza.h"
#include "game/state/SavedPizza.h"
#include "game/stations/dough/RollScene.h"
#include "game/stations/mixing/MixingStation.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/sauce/SotCaChua.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "stations/table/TablePizza.h"

using engine::RefPtr;

namespace {

// A change at a station reaches the disk within a second of game time (and the frame's end).
constexpr double kKeptWithin = SavedPizza::kSecondsBetweenWrites + 2 * GameTestHarness::kFrameSeconds;

// Adds a second run of the game to the table pizza fixture. The tests build a state, let frames
// pass until it is written, start again through runAgain() and compare the restored state with
// values read beforehand.
class SavedPizzaTest : public TablePizzaTest {
protected:
    void launchToTitle() {
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
    }
    // A second run of the game, as after a kill: nothing of this process's pizza is left.
    void runAgain() {
        // The pizza lives in the process and not in the host, so a restart alone could leave it in
        // memory. The tests would then pass without anything having been read from the disk.
        Pizza::getInstance()->reset1();
        restartHost();
        launchToTitle();
    }
    // Presses Play and reports where it led, trying the listed stations in turn for up to half a
    // second each. For a scene outside the list it returns the name of whatever is shown once the
    // waits have run out.
    std::string play() {
        tap("play-button");
        for (const char* station : {"TronBanhScene", "RollScene", "VeBanhScene", "NuongBanhScene", "AnBanh"})
            if (waitForScene(station, 0.5)) return station;
        return sceneName();
    }
    // The pizza as it is drawn, alone: what the player sees of it.
    static engine::Image pizzaPicture() {
        engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        RefPtr<engine::RenderTexture> picture =
            engine::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
        picture->beginWithClear(0, 0, 0, 0);
        // Visiting the container draws its own tree without the station around it. With no
        // container the picture stays fully transparent.
        if (engine::Node* container = Pizza::getInstance()->getPizza()) container->visit();
        picture->end();
        return picture->readPixels();
    }
    // Returns -1 for pictures of different sizes, which fails a check for 0 as well as a check for
    // more than 0.
    static int differingPixels(const engine::Image& a, const engine::Image& b) {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
        int differing = 0;
        for (size_t at = 0; at < a.getData().size(); at += 4)
            for (size_t channel = 0; channel < 4; ++channel)
                if (std::abs(a.getData()[at + channel] - b.getData()[at + channel]) > 2) {
                    ++differing;
                    break;
                }
        return differing;
    }
    // Goes on from `from` by `control` and waits for the station.
    template <typename Station>
    Station* goTo(const char* from, const char* control, const char* station) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the
        // layer shown is of another type the cast gives null, so callers check the pointer first.
        // It belongs to the scene and must not be used after the next change of scene.
        EXPECT_TRUE(SceneFlow::go(from, control));
        EXPECT_TRUE(waitForScene(station));
        runFrames(1);   // the transition is over
        return dynamic_cast<Station*>(sceneLayer());
    }
    // The killed game's next run, Play pressed: the station it continues at.
    template <typename Station>
    Station* resumeAt(const char* station) {
        // Only what has reached the disk survives this call, so callers let the write happen
        // first. Pointers to the earlier station's layer or nodes are of no use afterwards; values
        // to compare must be read before.
        runAgain();
        tap("play-button");
        EXPECT_TRUE(waitForScene(station));
        return dynamic_cast<Station*>(sceneLayer());
    }
    // The test pizza with the game's own baked look, which is what a resumed pizza has.
    void layBakeablePizza() {
        layPizza();
        Pizza* pizza = Pizza::getInstance();
        pizza->getBakedOverlay()->setTexture("sau_nuong.png");
        pizza->getBakedOverlay()->setPosition(pizza->getCentre());
    }
    bool dataFileExists(const std::string& name) const {
        return engine::FileUtils::fileExistsAtPath(dataDir() + "/" + name);
    }
};

TEST_F(SavedPizzaTest, PlayContinuesAtTheSavedStationWithTheSamePizza) {
    launchToTitle();
    layPizza();
    Pizza::getInstance()->getBakedOverlay()->setVisible(false);
    Pizza::getInstance()->setCutPattern(3);
    // Drawn before the save, while the pizza is still in memory; after runAgain() there would be
    // nothing left to compare with.
    engine::Image before = pizzaPicture();
    ASSERT_TRUE(SavedPizza::save("VeBanhScene"));
        runFrames(1);   // written off the frame, at its end

    runAgain();
    EXPECT_EQ(play(), "VeBanhScene");
    EXPECT_EQ(differingPixels(pizzaPicture(), before), 0) << "the pizza looks as it was left";
    EXPECT_EQ(Pizza::getInstance()->getToppings().size(), 1u);
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 3);
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

TEST_F(SavedPizzaTest, AStationBeforeThePizzaIsResumedAndTheTitleAloneKeepsTheSavedGame) {
    launchToTitle();
    // No pizza has been laid here, so the saved game has to be usable with a station that comes
    // before there is one.
    ASSERT_TRUE(SavedPizza::save("RollScene"));
        runFrames(1);   // written off the frame, at its end
    tap("gallery-button");
    ASSERT_TRUE(waitForScene("GalleryScene"));
    tap("back-button");
    ASSERT_TRUE(waitForScene("HomeScene"));
    // Going to another scene and back to the title must leave the saved game waiting, unlike the
    // two ways home in the next test.
    EXPECT_EQ(SavedPizza::waitingStation(), "RollScene") << "visiting the gallery gives nothing up";
    runAgain();
    EXPECT_EQ(play(), "RollScene");
}

TEST_F(SavedPizzaTest, AFinishedPlateOrAGameGivenUpStartsAFreshPizza) {
    struct Case { const char* from; const char* control; const char* why; };
    const Case cases[] = {
        {"AnBanh", "home-btn.png", "eaten and left"},
        {"TronBanhScene", "back-btn.png", "back from the first station"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        launchToTitle();
        layPizza();
        // Puts a saved game on disk first; without one, the missing file checked below would prove
        // nothing.
        ASSERT_TRUE(SavedPizza::save(c.from));
        runFrames(1);   // written off the frame, at its end
        ASSERT_TRUE(SceneFlow::go(c.from, c.control));
        ASSERT_TRUE(waitForScene("HomeScene"));
        runFrames(1);   // removed off the frame, at its end
        EXPECT_FALSE(dataFileExists(SavedPizza::kFileName));
        runAgain();
        // The file's absence is not enough: Play in a new run must also begin at the first
        // station.
        EXPECT_EQ(play(), "TronBanhScene");
        restartHost();
    }
}

TEST_F(SavedPizzaTest, EachStationReachedIsSavedAndAToppingIsSavedInTheFrameItIsPut) {
    launchToTitle();
    tap("play-button");
    ASSERT_TRUE(waitForScene("TronBanhScene"));
    // The test has not called save() itself, so arriving at the station is what stored it.
    EXPECT_EQ(SavedPizza::waitingStation(), "TronBanhScene");

    layPizza();
    ASSERT_TRUE(SceneFlow::go("VeBanhScene", "done-btn.png"));
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    EXPECT_EQ(SavedPizza::waitingStation(), "NuongBanhScene");
    // The topping's picture name in the file shows that the pizza was written along with the new
    // station, not the station alone.
    EXPECT_NE(readDataFile(SavedPizza::kFileName).find(table_pizza::kToppingPicture), std::string::npos);

    ASSERT_TRUE(SceneFlow::go("NuongBanhScene", "back-btn.png"));
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    tap("cheese-button");
    advance(0.5);
    tap("cheese-panel/item-1");
    advance(0.4);
    // Counted once the topping has been chosen, so the tap on the pizza is the one thing that can
    // add to it.
    const size_t before = Pizza::getInstance()->getToppings().size();
    tap(Pizza::getInstance()->getCentre());
    ASSERT_EQ(Pizza::getInstance()->getToppings().size(), before + 1) << "a piece was put on";
    runFrames(1);
    const std::string saved = readDataFile(SavedPizza::kFileName);
    size_t pieces = 0;
    // Counts the quoted key, which appears once in each topping's entry. Searching on from at + 1
    // finds the next one, and npos ends the loop.
    for (size_t at = saved.find("\"picture\""); at != std::string::npos; at = saved.find("\"picture\"", at + 1)) ++pieces;
    EXPECT_EQ(pieces, before + 1) << "saved in the next frame, before any station change";
}

// A piece as the game writes it, with one field put in its place.
std::string pieceWith(const std::string& field, const std::string& value) {
    // The values are raw JSON text, so a string brings its own quotes. That lets a case put in a
    // value of the wrong type, such as opacity written as "255" in quotes.
    std::map<std::string, std::string> piece = {{"picture", "\"rau3.png\""}, {"x", "400"}, {"y", "380"},
                                                {"z", "99"}, {"rotation", "12.5"}, {"scaleX", "1"},
                                                {"scaleY", "1"}, {"opacity", "255"}, {"tag", "-1"}};
    // An empty field name changes nothing and gives a piece the game accepts, for the cases where
    // something else is wrong.
    if (!field.empty()) piece[field] = value;
    std::string text = "{";
    // A size above 1 means that something follows the opening brace, so a comma is due. The map
    // sorts its keys, and the text begins {"opacity": 255, "picture": "rau3.png".
    for (const auto& [key, item] : piece) text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + item;
    return text + "}";
}

std::string pizzaWithToppings(const std::vector<std::string>& pieces) {
    std::string list;
    for (const std::string& piece : pieces) list += (list.empty() ? "" : ", ") + piece;
    return "{\"station\": \"VeBanhScene\", \"pizza\": {\"toppings\": [" + list + "], \"baked\": false, \"cut\": 0}}";
}

TEST_F(SavedPizzaTest, AnUnusableSavedGameIsKeptAsideAndAFreshPizzaStarts) {
    struct Case { std::string contents; bool removePicture; int pictureWide, pictureHigh; const char* why; };
    std::string bites;
    // The loop includes the limit itself, so the list is one number too long: a limit of 3 would
    // give "1, 1, 1, 1".
    for (size_t number = 0; number <= SavedPizza::kMaxKeptNumbers; ++number) bites += number ? ", 1" : "1";
    // Each case spoils one thing. The last two have sound JSON and a valid topping, and it is the
    // picture beside the file that does not fit; a width of 0 leaves the saved picture as it is.
    const Case cases[] = {
        {"{\"station\": \"VeBa", false, 0, 0, "cut short"},
        {"[1, 2, 3]", false, 0, 0, "not an object"},
        {"{\"station\": \"../../etc\"}", false, 0, 0, "no station of the game"},
        {"{\"station\": \"VeBanhScene\", \"pizza\": {\"toppings\": 7}}", false, 0, 0, "no list of toppings"},
        {"{\"station\": \"VeBanhScene\", \"pizza\": {\"toppings\": []}}", true, 0, 0, "its picture is gone"},
        {"{\"station\": \"RollScene\", \"pad\": \"" + std::string(SavedPizza::kMaxFileBytes, 'x') + "\"}", false, 0, 0,
         "larger than the game ever writes"},
        {pizzaWithToppings(std::vector<std::string>(Pizza::kMaxToppings + 1, pieceWith("", ""))), false, 0, 0,
         "more toppings than the station puts on"},
        {pizzaWithToppings({pieceWith("picture", "\"../../../../usr/share/pixmaps/x.png\"")}), false, 0, 0,
         "a topping picture out of the folders"},
        {pizzaWithToppings({pieceWith("picture", "\"/tmp/x.png\"")}), false, 0, 0, "a topping picture by a full path"},
        {pizzaWithToppings({pieceWith("picture", "\"rau18.png\"")}), false, 0, 0, "a topping no panel offers"},
        {pizzaWithToppings({pieceWith("x", "1e300")}), false, 0, 0, "a topping far off the screen"},
        {pizzaWithToppings({pieceWith("scaleX", "-3")}), false, 0, 0, "a topping turned inside out"},
        {pizzaWithToppings({pieceWith("opacity", "\"255\"")}), false, 0, 0, "a number written as a word"},
        {"{\"station\": \"AnBanh\", \"progress\": {\"bites\": [" + bites + "]}}", false, 0, 0,
         "more progress than a station keeps"},
        {pizzaWithToppings({pieceWith("", "")}), false, 1, 1, "a base picture of a pixel"},
        {pizzaWithToppings({pieceWith("", "")}), false, 100, 3000, "a base picture of another shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        launchToTitle();
        layPizza();
        ASSERT_TRUE(SavedPizza::save("VeBanhScene"));
        // The frame must pass before the file is replaced. The write still waiting would otherwise
        // land on top of the case's contents and the game would find a good file.
        runFrames(1);   // written off the frame, at its end
        writeDataFile(SavedPizza::kFileName, c.contents);
        if (c.removePicture) std::remove((dataDir() + "/" + SavedPizza::kBasePictureName).c_str());
        // Replaces the saved base picture with a readable one of the wrong size, so the shape is
        // what gets it refused and not a damaged file.
        if (c.pictureWide > 0)
            ASSERT_TRUE(solidImage(c.pictureWide, c.pictureHigh, table_pizza::kCrust)
                            .savePngAtomically(dataDir() + "/" + SavedPizza::kBasePictureName, true));
        runAgain();
        EXPECT_EQ(play(), "TronBanhScene");
        // The unusable file is found unchanged under its name with the suffix added, so nothing of
        // the player's is thrown away.
        EXPECT_EQ(readDataFile(std::string(SavedPizza::kFileName) + SavedPizza::kCorruptSuffix), c.contents);
        EXPECT_TRUE(logContains("kept aside"));
        EXPECT_EQ(Pizza::getInstance()->getToppings().size(), 0u) << "nothing of it is drawn";
        restartHost();
    }
}

TEST_F(SavedPizzaTest, WhileTheChildWorksThePizzaIsWrittenAtMostOnceASecondAndNothingOfItIsLost) {
    launchToTitle();
    layPizza();
    ASSERT_TRUE(SceneFlow::go("NuongBanhScene", "back-btn.png"));
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    tap("cheese-button");
    advance(0.5);
    tap("cheese-panel/item-1");
    advance(1.5);   // the panel is away, and the station change written a while ago
    engine::DiskWriter& writer = engine::DiskWriter::getInstance();
    // The counter runs on over the whole process, so the test works with the difference.
    const uint64_t writesBefore = writer.getWritesRun();
    // Three seconds of pieces put on, one every six frames.
    for (int piece = 0; piece < 30; ++piece) {
        // The pieces run from 75 left of the centre to 70 right of it, in steps of 5, so they land
        // in different places.
        tap(Pizza::getInstance()->getCentre() + engine::Vec2(static_cast<float>(piece * 5 - 75), 0));
        runFrames(5);
    }
    // Taken from the game and not assumed to be 30, since the point is that the disk agrees with
    // the pizza.
    const size_t pieces = Pizza::getInstance()->getToppings().size();
    advance(kKeptWithin);
    // Thirty pieces in three seconds and the wait after them leave room for four writes, so a
    // write for each piece would go far past the limit.
    EXPECT_LE(writer.getWritesRun() - writesBefore, 4u) << "at most one write a second while the pizza changes";
    const std::string saved = readDataFile(SavedPizza::kFileName);
    size_t kept = 0;
    for (size_t at = saved.find("\"picture\""); at != std::string::npos; at = saved.find("\"picture\"", at + 1)) ++kept;
    EXPECT_EQ(kept, pieces) << "a second after the last piece, every piece is on disk";
}

TEST_F(SavedPizzaTest, ProgressThatIsNoNumberIsNotRestoredAndNotWrittenAgainEveryFrame) {
    launchToTitle();
    // Five ingredients that can be restored, next to anchors and a spoon angle that are no usable
    // numbers. The file is written before runAgain(), so the second run is the one to read it.
    writeDataFile(SavedPizza::kFileName,
                  "{\"station\": \"TronBanhScene\", \"progress\": {\"added\": [0, 1, 2, 3, 4], "
                  "\"anchors\": [\"nan\", \"inf\", \"1e300\", \"-inf\", \"nan\"], \"stirs\": 30, \"spoon\": \"nan\"}}");
    runAgain();
    tap("play-button");
    ASSERT_TRUE(waitForScene("TronBanhScene"));
    auto* mixing = dynamic_cast<MixingStation*>(sceneLayer());
    ASSERT_NE(mixing, nullptr);
    // The part that can be used is kept: one bad value does not empty the bowl.
    EXPECT_EQ(mixing->getAddedCount(), 5);
    // The 30 stirs in the file are dropped together with the angle they belong to.
    EXPECT_FLOAT_EQ(mixing->getStirCount(), 0) << "a spoon at no angle is not put back";
    for (int i = 0; i < 5; ++i) {
        const engine::Vec2 anchor = node("bowl-item-" + std::to_string(i))->getAnchorPoint();
        EXPECT_TRUE(std::isfinite(anchor.x) && std::isfinite(anchor.y)) << i;
    }
    const uint64_t writesBefore = engine::DiskWriter::getInstance().getWritesRun();
    advance(5);
    // A NaN is unequal even to itself, so one left in the progress would look like a change at
    // each comparison. The single write allowed leaves room for storing the station on arrival.
    EXPECT_LE(engine::DiskWriter::getInstance().getWritesRun() - writesBefore, 1u) << "nothing changed, nothing written";
}

TEST_F(SavedPizzaTest, TheOvensTimerGoesOnFromWhereItStood) {
    launchToTitle();
    layPizza();
    NuongBanhScene* oven = goTo<NuongBanhScene>("VeBanhScene", "done-btn.png", "NuongBanhScene");
    ASSERT_NE(oven, nullptr);
    engine::Vec2 from = oven->getTray()->getPosition();
    // Straight up or down to the oven's height with x unchanged, in 20 steps, as a child would
    // push the tray in.
    drag(from, engine::Vec2(from.x, oven->getOven()->getPositionY()), 20);
    advance(4.5);   // the drop, the door, the timer's rise and wind, and 2.5 s of running down
    // The progress is copied into a map of its own because operator[] may add a missing key. Of a
    // bake of 6 seconds 2.5 have gone, so 3.5 are left and are kept as 4.
    const engine::Value left = engine::ValueMap(oven->keptProgress())["left"];
    ASSERT_FLOAT_EQ(left.asFloat(), 4) << "whole seconds, rounded up";
    EXPECT_NE(readDataFile(SavedPizza::kFileName).find("\"left\": 4"), std::string::npos) << "kept as it ran";
    const engine::Vec2 trayIn = oven->getTray()->getPosition();

    oven = resumeAt<NuongBanhScene>("NuongBanhScene");
    ASSERT_NE(oven, nullptr);
    EXPECT_FALSE(oven->isInputEnabled()) << "the tray stays in";
    EXPECT_NEAR(oven->getTray()->getPositionX(), trayIn.x, 0.5f);
    EXPECT_NEAR(oven->getTray()->getPositionY(), trayIn.y, 0.5f);
    EXPECT_FLOAT_EQ(oven->getTray()->getScale(), 0.6f);
    EXPECT_NEAR(oven->getDoor()->getPositionX(), visibleSize().width / 2, 0.5f) << "the door is shut";
    EXPECT_TRUE(node("dim")->isVisible());
    EXPECT_EQ(node("hint"), nullptr);
    EXPECT_FLOAT_EQ(engine::ValueMap(oven->keptProgress())["left"].asFloat(), 4);
    // The needle covers 350 degrees in 6 seconds, so 4 left is about 233 degrees. One second,
    // about 58 degrees, is the tolerance, because the time is kept in whole seconds.
    EXPECT_NEAR(node("clock/needle")->getRotation(), 350.0f * 4 / 6, 350.0f / 6) << "the needle where it stood";
    EXPECT_GE(oven->getOvenSoundHandle(), 0) << "the oven hums again";
    // The next scene must come between 3.5 and 5.5 seconds from here. The 4 seconds left and 1 for
    // the bell make 5, whereas a whole bake would need about 7.
    EXPECT_FALSE(waitForScene("CutScene", 3.5)) << "about 4 s and the bell's second are left, not a whole bake";
    EXPECT_TRUE(waitForScene("CutScene", 2));
    EXPECT_TRUE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

TEST_F(SavedPizzaTest, AnOvenLeftWithItsTrayOutStartsWithTheTrayOut) {
    launchToTitle();
    layPizza();
    // The oven is reached and then left alone, so the saved game holds the station without a
    // running timer.
    ASSERT_NE(goTo<NuongBanhScene>("VeBanhScene", "done-btn.png", "NuongBanhScene"), nullptr);
    NuongBanhScene* oven = resumeAt<NuongBanhScene>("NuongBanhScene");
    ASSERT_NE(oven, nullptr);
    EXPECT_TRUE(oven->isInputEnabled());
    EXPECT_NE(node("hint"), nullptr);
    // With no bake under way there is nothing to keep, and empty progress is what makes the
    // station start from its beginning.
    EXPECT_TRUE(oven->keptProgress().empty());
}

TEST_F(SavedPizzaTest, TheCutAndTheBitesComeBackAsTheyWereLeft) {
    launchToTitle();
    // The pictures are compared pixel by pixel, and a resumed pizza wears the game's own baked
    // look, so the pizza must have it before the cut too.
    layBakeablePizza();
    CutScene* cut = goTo<CutScene>("NuongBanhScene", "automatic", "CutScene");
    ASSERT_NE(cut, nullptr);
    tap("cut-button-2");
    // Long enough for the cut to be written even if a write has just taken place.
    advance(kKeptWithin);
    // Read out as plain pixels now, since the station and its picture are gone after resumeAt().
    const engine::Image cutBefore = cut->getPizzaPicture()->readPixels();

    cut = resumeAt<CutScene>("CutScene");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(differingPixels(cut->getPizzaPicture()->readPixels(), cutBefore), 0) << "cut as it was";
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 2);
    EXPECT_TRUE(node("forward-button")->isVisible());
    EXPECT_FALSE(node("cutter")->isVisible());

    AnBanh* table = goTo<AnBanh>("CutScene", "forward", "AnBanh");
    ASSERT_NE(table, nullptr);
    advance(1);   // the buttons are in
    const engine::Vec2 centre = table->getCutCentre();
    // Three bites at unlike distances and directions from the centre, so bites that came back
    // mirrored or moved would show in the comparison.
    for (engine::Vec2 at : {centre, centre + engine::Vec2(120, 40), centre + engine::Vec2(-90, -110)}) tap(at);
    advance(kKeptWithin);
    const engine::Image eatenBefore = table->getPizzaPicture()->readPixels();
    // Makes sure that the taps really bit into the pizza; otherwise the match after the restart
    // would hold for an untouched one.
    EXPECT_GT(differingPixels(eatenBefore, cutBefore), 0) << "the bites show";

    table = resumeAt<AnBanh>("AnBanh");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(differingPixels(table->getPizzaPicture()->readPixels(), eatenBefore), 0) << "the same bites, in the same places";
    EXPECT_FALSE(node("hint")->isVisible());

    advance(1);
    // Going back to a whole pizza is a change as well and must replace the bites already on disk,
    // or they would return in the next run.
    tap("eat-again-button");
    advance(kKeptWithin);
    const engine::Image whole = table->getPizzaPicture()->readPixels();
    table = resumeAt<AnBanh>("AnBanh");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(differingPixels(table->getPizzaPicture()->readPixels(), whole), 0) << "eaten again: whole once more";
    EXPECT_TRUE(node("hint")->isVisible());
}

TEST_F(SavedPizzaTest, TheMixingStationsKeepWhatIsInTheBowlAndTheStirring) {
    // When from and station are the same, the station is reached through Play; otherwise the flow
    // leads there. The flag adds the stirring part to the first case.
    struct Case { const char* from; const char* station; bool stirred; };
    const Case cases[] = {{"TronBanhScene", "TronBanhScene", true}, {"RollScene", "TronBanhScene2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        launchToTitle();
        // The comma expression taps, waits and then yields the cast layer. The result of the wait
        // is dropped, and a wrong scene is caught by the null check below.
        MixingStation* mixing = std::string(c.from) == c.station
                                    ? (tap("play-button"), waitForScene(c.station), dynamic_cast<MixingStation*>(sceneLayer()))
                                    : goTo<MixingStation>(c.from, "automatic", c.station);
        ASSERT_NE(mixing, nullptr);
        const engine::Vec2 bowl = node("bowl")->getPosition();
        // Picks an ingredient up where it lies on the tray, carries it to the bowl in one move and
        // lets go; the frame lets the station act on it.
        auto dropIntoBowl = [&](int i) {
            touchDown(node("tray-item-" + std::to_string(i))->getPosition());
            touchMove(bowl);
            touchUp(bowl);
            runFrames(1);
        };
        dropIntoBowl(1);
        dropIntoBowl(0);
        advance(0.6);   // landed
        // The whole frame is taken and not just the bowl, so the tray and the hint have to match
        // as well.
        const engine::Image before = lastFrame();

        mixing = resumeAt<MixingStation>(c.station);
        ASSERT_NE(mixing, nullptr);
        // lastFrame() needs a frame drawn by the resumed station before it can be compared.
        runFrames(1);
        EXPECT_EQ(mixing->getAddedCount(), 2);
        EXPECT_FALSE(node("tray-item-0")->isVisible());
        EXPECT_TRUE(node("bowl-item-1")->isVisible());
        EXPECT_FALSE(node("hint")->isVisible());
        EXPECT_EQ(differingPixels(lastFrame(), before), 0) << "the bowl as it was left";

        if (c.stirred) {
            // Items 0 and 1 are already in the restored bowl, so these three complete the five.
            for (int i = 2; i < 5; ++i) {
                dropIntoBowl(i);
                advance(5);   // the water's pour
            }
            ASSERT_TRUE(mixing->isAllAdded());
            touchDown(node("spoon")->getPosition());
            // Leads the finger round the bowl on a circle of radius 150, 0.3 radians a move, which
            // makes a full turn in about 21 moves. The range leaves out its end, so stir(30, 35)
            // goes on exactly where stir(0, 30) stopped.
            auto stir = [&](int from, int to) {
                for (int k = from; k < to; ++k) {
                    const double angle = 0.3 * k;
                    touchMove(bowl + engine::Vec2(static_cast<float>(150 * std::cos(angle)), static_cast<float>(150 * std::sin(angle))));
                    runFrames(1);
                }
            };
            stir(0, 30);
            // Read at 30 moves because that is the state expected after the restart; the five
            // moves that follow shift the spoon further.
            const engine::Vec2 spoonAt30 = node("spoon")->getPosition();
            const uint8_t mixtureAt30 = node("mixture")->getOpacity();
            // Five moves past a multiple of ten, so a count of 35 must come back as 30 along with
            // the spoon and the mixture of that moment.
            stir(30, 35);
            touchUp(node("spoon")->getPosition());
            runFrames(1);

            mixing = resumeAt<MixingStation>(c.station);
            ASSERT_NE(mixing, nullptr);
            EXPECT_TRUE(mixing->isAllAdded());
            EXPECT_FLOAT_EQ(mixing->getStirCount(), 30) << "kept to the last ten moves";
            EXPECT_NEAR(node("spoon")->getPositionX(), spoonAt30.x, 0.01f);
            EXPECT_NEAR(node("spoon")->getPositionY(), spoonAt30.y, 0.01f);
            EXPECT_EQ(node("mixture")->getOpacity(), mixtureAt30);
        }
        restartHost();
    }
}

TEST_F(SavedPizzaTest, TheRolledDoughKeepsItsStage) {
    launchToTitle();
    RollScene* roll = goTo<RollScene>("TronBanhScene", "automatic", "RollScene");
    ASSERT_NE(roll, nullptr);
    engine::Vec2 finger = node("rolling-pin")->getPosition();
    touchDown(finger);
    // The test keeps the finger's position itself and moves it by differences, so the finger need
    // not be on the pin's centre.
    auto moveBy = [&](engine::Vec2 delta) {
        finger = finger + delta;
        touchMove(finger);
        runFrames(1);
    };
    // Carries the pin from where it rests to the middle of the dough, where the short moves that
    // follow count as rolling.
    moveBy(roll->getDoughBox().center() - node("rolling-pin")->getPosition());
    // Moves of 3 to the left and right in turn keep the pin on the dough while the count climbs
    // past 120.
    for (int k = 0; k < 125; ++k) moveBy(engine::Vec2(k % 2 ? 3.0f : -3.0f, 0));
    touchUp(finger);
    advance(0.3);   // the stage's fade
    ASSERT_GE(roll->getRollCount(), 120);

    roll = resumeAt<RollScene>("RollScene");
    ASSERT_NE(roll, nullptr);
    // The count comes back as a multiple of ten, here the 120 reached before the last few moves.
    EXPECT_EQ(roll->getRollCount(), 120);
    // At 120 rolls the third stage is the one to be seen; the others must be fully transparent,
    // not caught halfway through a fade.
    for (int stage = 1; stage <= RollScene::kStageCount; ++stage)
        EXPECT_EQ(node("dough-stage-" + std::to_string(stage))->getOpacity(), stage == 3 ? 255 : 0) << stage;
}

TEST_F(SavedPizzaTest, TheSaucePaintedSoFarComesBackWithTheSpoonLoaded) {
    launchToTitle();
    SotCaChua* sauce = goTo<SotCaChua>("TronBanhScene2", "automatic", "SotCaChua");
    ASSERT_NE(sauce, nullptr);
    engine::Vec2 finger = node("spoon")->getPosition();
    touchDown(finger);
    // The tip lies apart from the point where the finger holds the spoon, so the finger moves by
    // the distance the tip still has to go. With the finger at (100, 100), the tip at (70, 60) and
    // a target of (200, 60), the finger goes to (230, 100).
    auto moveTipTo = [&](engine::Vec2 point) {
        finger = finger + (point - sauce->getSpoonTip());
        touchMove(finger);
        runFrames(1);
    };
    const engine::Vec2 crust = node("crust")->getPosition();
    // The order matters: the tip has to touch the sauce first, and the loaded spoon is then
    // brought to the crust to paint.
    moveTipTo(node("sauce-icon")->getPosition());
    moveTipTo(crust);
    ASSERT_TRUE(sauce->isPaintingEnabled());
    // Three strokes to uneven points around the middle of the crust, so a mask that came back
    // flipped or shifted would not match.
    for (engine::Vec2 way : {engine::Vec2(-120, 60), engine::Vec2(80, 90), engine::Vec2(150, -40)}) moveTipTo(crust + way);
    touchUp(finger);
    advance(kKeptWithin);
    // The mask is read after the wait, when it has been stored, and before the restart that ends
    // this station.
    const engine::Image painted = sauce->getSauceMask()->readPixels();
    EXPECT_TRUE(dataFileExists(SavedPizza::kStationPictureName)) << "kept within a second of the stroke";

    sauce = resumeAt<SotCaChua>("SotCaChua");
    ASSERT_NE(sauce, nullptr);
    EXPECT_EQ(differingPixels(sauce->getSauceMask()->readPixels(), painted), 0) << "the same sauce, in the same places";
    // The spoon's state has to come back with the mask, so the child can paint on without going to
    // the sauce again.
    EXPECT_TRUE(sauce->isSpoonLoaded());
    EXPECT_TRUE(sauce->isPaintingEnabled());
    EXPECT_TRUE(node("forward-button")->isVisible());
    EXPECT_EQ(node("tip"), nullptr);

    // A cleared mask must take the place of the painted one on disk; if clearing did not count as
    // a change, the old sauce would return.
    tap("clear-button");
    advance(kKeptWithin);
    sauce = resumeAt<SotCaChua>("SotCaChua");
    ASSERT_NE(sauce, nullptr);
    const engine::Image cleared = sauce->getSauceMask()->readPixels();
    // Checks the alpha byte of each pixel, and ASSERT stops at the first one that fails instead of
    // reporting thousands.
    for (size_t at = 3; at < cleared.getData().size(); at += 4) ASSERT_EQ(cleared.getData()[at], 0) << "cleared stays cleared";
}

}  // namespace
