// The game kept on disk: Play continues at the saved station with the same pizza, a finished or
// given-up game starts fresh, the pizza is saved again in the frame it changes, and a file that
// cannot be used is kept aside while a fresh pizza starts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/system/FileUtils.h"
#include "game/app/SceneFlow.h"
#include "game/state/Pizza.h"
#include "game/state/SavedPizza.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "stations/table/TablePizza.h"

using engine::RefPtr;

namespace {

class SavedPizzaTest : public TablePizzaTest {
protected:
    void launchToTitle() {
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
    }
    // A second run of the game, as after a kill: nothing of this process's pizza is left.
    void runAgain() {
        Pizza::getInstance()->reset1();
        restartHost();
        launchToTitle();
    }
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
        if (engine::Node* container = Pizza::getInstance()->getPizza()) container->visit();
        picture->end();
        return picture->readPixels();
    }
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
        EXPECT_TRUE(SceneFlow::go(from, control));
        EXPECT_TRUE(waitForScene(station));
        runFrames(1);   // the transition is over
        return dynamic_cast<Station*>(sceneLayer());
    }
    // The killed game's next run, Play pressed: the station it continues at.
    template <typename Station>
    Station* resumeAt(const char* station) {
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
    engine::Image before = pizzaPicture();
    ASSERT_TRUE(SavedPizza::save("VeBanhScene"));

    runAgain();
    EXPECT_EQ(play(), "VeBanhScene");
    EXPECT_EQ(differingPixels(pizzaPicture(), before), 0) << "the pizza looks as it was left";
    EXPECT_EQ(Pizza::getInstance()->getToppings().size(), 1u);
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 3);
    EXPECT_FALSE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

TEST_F(SavedPizzaTest, AStationBeforeThePizzaIsResumedAndTheTitleAloneKeepsTheSavedGame) {
    launchToTitle();
    ASSERT_TRUE(SavedPizza::save("RollScene"));
    tap("gallery-button");
    ASSERT_TRUE(waitForScene("GalleryScene"));
    tap("back-button");
    ASSERT_TRUE(waitForScene("HomeScene"));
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
        ASSERT_TRUE(SavedPizza::save(c.from));
        ASSERT_TRUE(SceneFlow::go(c.from, c.control));
        ASSERT_TRUE(waitForScene("HomeScene"));
        EXPECT_FALSE(dataFileExists(SavedPizza::kFileName));
        runAgain();
        EXPECT_EQ(play(), "TronBanhScene");
        restartHost();
    }
}

TEST_F(SavedPizzaTest, EachStationReachedIsSavedAndAToppingIsSavedInTheFrameItIsPut) {
    launchToTitle();
    tap("play-button");
    ASSERT_TRUE(waitForScene("TronBanhScene"));
    EXPECT_EQ(SavedPizza::waitingStation(), "TronBanhScene");

    layPizza();
    ASSERT_TRUE(SceneFlow::go("VeBanhScene", "done-btn.png"));
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    EXPECT_EQ(SavedPizza::waitingStation(), "NuongBanhScene");
    EXPECT_NE(readDataFile(SavedPizza::kFileName).find("test-topping.png"), std::string::npos);

    ASSERT_TRUE(SceneFlow::go("NuongBanhScene", "back-btn.png"));
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    tap("cheese-button");
    advance(0.5);
    tap("cheese-panel/item-1");
    advance(0.4);
    const size_t before = Pizza::getInstance()->getToppings().size();
    tap(Pizza::getInstance()->getCentre());
    ASSERT_EQ(Pizza::getInstance()->getToppings().size(), before + 1) << "a piece was put on";
    runFrames(1);
    const std::string saved = readDataFile(SavedPizza::kFileName);
    size_t pieces = 0;
    for (size_t at = saved.find("\"picture\""); at != std::string::npos; at = saved.find("\"picture\"", at + 1)) ++pieces;
    EXPECT_EQ(pieces, before + 1) << "saved in the next frame, before any station change";
}

TEST_F(SavedPizzaTest, AnUnusableSavedGameIsKeptAsideAndAFreshPizzaStarts) {
    struct Case { const char* contents; bool removePicture; const char* why; };
    const Case cases[] = {
        {"{\"station\": \"VeBa", false, "cut short"},
        {"[1, 2, 3]", false, "not an object"},
        {"{\"station\": \"../../etc\"}", false, "no station of the game"},
        {"{\"station\": \"VeBanhScene\", \"pizza\": {\"toppings\": 7}}", false, "no list of toppings"},
        {"{\"station\": \"VeBanhScene\", \"pizza\": {\"toppings\": []}}", true, "its picture is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        launchToTitle();
        layPizza();
        ASSERT_TRUE(SavedPizza::save("VeBanhScene"));
        writeDataFile(SavedPizza::kFileName, c.contents);
        if (c.removePicture) std::remove((dataDir() + "/" + SavedPizza::kBasePictureName).c_str());
        runAgain();
        EXPECT_EQ(play(), "TronBanhScene");
        EXPECT_EQ(readDataFile(std::string(SavedPizza::kFileName) + SavedPizza::kCorruptSuffix), c.contents);
        EXPECT_TRUE(logContains("kept aside"));
        restartHost();
    }
}

TEST_F(SavedPizzaTest, TheOvensTimerGoesOnFromWhereItStood) {
    launchToTitle();
    layPizza();
    NuongBanhScene* oven = goTo<NuongBanhScene>("VeBanhScene", "done-btn.png", "NuongBanhScene");
    ASSERT_NE(oven, nullptr);
    engine::Vec2 from = oven->getTray()->getPosition();
    drag(from, engine::Vec2(from.x, oven->getOven()->getPositionY()), 20);
    advance(4.5);   // the drop, the door, the timer's rise and wind, and 2.5 s of running down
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
    EXPECT_NEAR(node("clock/needle")->getRotation(), 350.0f * 4 / 6, 350.0f / 6) << "the needle where it stood";
    EXPECT_GE(oven->getOvenSoundHandle(), 0) << "the oven hums again";
    EXPECT_FALSE(waitForScene("CutScene", 3.5)) << "about 4 s and the bell's second are left, not a whole bake";
    EXPECT_TRUE(waitForScene("CutScene", 2));
    EXPECT_TRUE(Pizza::getInstance()->getBakedOverlay()->isVisible());
}

TEST_F(SavedPizzaTest, AnOvenLeftWithItsTrayOutStartsWithTheTrayOut) {
    launchToTitle();
    layPizza();
    ASSERT_NE(goTo<NuongBanhScene>("VeBanhScene", "done-btn.png", "NuongBanhScene"), nullptr);
    NuongBanhScene* oven = resumeAt<NuongBanhScene>("NuongBanhScene");
    ASSERT_NE(oven, nullptr);
    EXPECT_TRUE(oven->isInputEnabled());
    EXPECT_NE(node("hint"), nullptr);
    EXPECT_TRUE(oven->keptProgress().empty());
}

TEST_F(SavedPizzaTest, TheCutAndTheBitesComeBackAsTheyWereLeft) {
    launchToTitle();
    layBakeablePizza();
    CutScene* cut = goTo<CutScene>("NuongBanhScene", "automatic", "CutScene");
    ASSERT_NE(cut, nullptr);
    tap("cut-button-2");
    runFrames(1);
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
    for (engine::Vec2 at : {centre, centre + engine::Vec2(120, 40), centre + engine::Vec2(-90, -110)}) tap(at);
    runFrames(1);
    const engine::Image eatenBefore = table->getPizzaPicture()->readPixels();
    EXPECT_GT(differingPixels(eatenBefore, cutBefore), 0) << "the bites show";

    table = resumeAt<AnBanh>("AnBanh");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(differingPixels(table->getPizzaPicture()->readPixels(), eatenBefore), 0) << "the same bites, in the same places";
    EXPECT_FALSE(node("hint")->isVisible());

    advance(1);
    tap("eat-again-button");
    runFrames(1);
    const engine::Image whole = table->getPizzaPicture()->readPixels();
    table = resumeAt<AnBanh>("AnBanh");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(differingPixels(table->getPizzaPicture()->readPixels(), whole), 0) << "eaten again: whole once more";
    EXPECT_TRUE(node("hint")->isVisible());
}

}  // namespace
