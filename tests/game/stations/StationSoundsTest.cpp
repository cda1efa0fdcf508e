// Every station, left while its sounds run: one second after the child leaves it (forward or
// back), no effect the station started is still playing, no repeat of it goes on sounding into
// the next station, and none was cut dead: each faded to silence before its channel stopped. Checked through the recording audio backend, where an effect plays
// until it is stopped, so a forgotten handle shows as still playing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/system/SettingsStore.h"
#include "game/app/SceneFlow.h"
#include "game/services/SceneExit.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/stations/dough/RollScene.h"
#include "game/stations/dough/TronBanhScene.h"
#include "game/stations/mixing/MixingStation.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/sauce/SotCaChua.h"
#include "game/stations/sauce/TronBanhScene2.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "game/stations/toppings/VeBanhScene.h"
#include "game/title/HomeScene.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

class StationSounds;
using Step = std::function<void(StationSounds&)>;

struct StationCase {
    const char* name;                  // the test's name
    RefPtr<engine::Scene> (*createScene)();
    Step startSounds;                  // what the child does until the station's sounds run
    Step leave;                        // the control, or what ends the station by itself
    const char* nextScene;
    const char* repeatedSound;         // a sound the station repeats while it is at work, or nullptr
};

void PrintTo(const StationCase& station, std::ostream* out) { *out << station.name; }

class StationSounds : public GameTestHarness, public ::testing::WithParamInterface<StationCase> {
public:
    using GameTestHarness::advance;
    using GameTestHarness::drag;
    using GameTestHarness::node;
    using GameTestHarness::pointOf;
    using GameTestHarness::runFrames;
    using GameTestHarness::sceneLayer;
    using GameTestHarness::tap;
    using GameTestHarness::touchDown;
    using GameTestHarness::touchMove;
    using GameTestHarness::touchUp;

    // Finger 1 taps a control while finger 0 is still at work.
    void tapWithSecondFinger(const std::string& control) {
        const Vec2 at = pointOf(control);
        touchDown(at, 1);
        touchUp(at, 1);
        runFrames(1);
    }
    // Finger 0 goes down at `at` and is moved to `to` in one move.
    void press(Vec2 at) {
        finger_ = at;
        touchDown(at);
    }
    void moveBy(Vec2 delta) {
        finger_ = finger_ + delta;
        touchMove(finger_);
        runFrames(1);
    }
    void moveTo(Vec2 at) { moveBy(at - finger_); }
    void release() { touchUp(finger_); }
    // Little moves back and forth, one a frame, where the finger is.
    void wiggle(int moves) {
        for (int k = 0; k < moves; ++k) moveBy(Vec2(k % 2 ? 3.0f : -3.0f, 0));
    }

    // --- Mixing stations: everything into the bowl, then the spoon held and stirred ---
    void addAllAndStir(int ingredients, int pouredIndex, int stirMoves) {
        for (int i = 0; i < ingredients; ++i) {
            const Vec2 bowl = node("bowl")->getPosition();
            touchDown(node("tray-item-" + std::to_string(i))->getPosition());
            touchMove(bowl);
            touchUp(bowl);
            runFrames(1);
            if (i == pouredIndex) advance(5);   // the jug moves, tips and pours
        }
        advance(0.6);   // the spoon comes in
        press(pointOf("spoon"));
        stir(stirMoves);
    }
    void stir(int moves) {
        const Vec2 bowl = node("bowl")->getPosition();
        for (int k = 0; k < moves; ++k) {
            const double angle = 0.3 * stirStep_++;
            moveTo(bowl + Vec2(static_cast<float>(150 * std::cos(angle)), static_cast<float>(150 * std::sin(angle))));
        }
    }

    // --- Rolling: the pin held over the dough ---
    void holdPinOverDough(int moves) {
        press(pointOf("rolling-pin"));
        moveTo(node("dough-stage-1")->getPosition());
        wiggle(moves);
    }

    // --- Sauce: the spoon loaded at the icon and painting the crust ---
    void paintSauce(int moves) {
        SotCaChua* sauce = dynamic_cast<SotCaChua*>(sceneLayer());
        ASSERT_NE(sauce, nullptr);
        press(node("spoon")->getPosition());
        moveBy(node("sauce-icon")->getPosition() - sauce->getSpoonTip());
        moveBy(node("crust")->getPosition() - sauce->getSpoonTip());
        wiggle(moves);
    }

    // --- Oven: the tray dragged in ---
    void slideTrayIn() {
        const Vec2 tray = node("tray")->getPosition();
        drag(tray, Vec2(tray.x, node("oven")->getPositionY()), 20);
    }

protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        Pizza::getInstance()->reset1();
    }
    void TearDown() override {
        SceneExit::setHandler({});
        Pizza::getInstance()->reset1();
        GameTestHarness::TearDown();
    }
    // The scene flow as the game has it, noting how many events there were when the station
    // asked to move on: the sounds before that are the station's.
    void watchTheLeave() {
        SceneExit::setHandler([this](const std::string& from, const std::string& control,
                                     const std::function<void()>& sceneWork) {
            if (leftAt_ < 0) leftAt_ = static_cast<long>(events().size());
            return SceneFlow::go(from, control, sceneWork);
        });
    }

    // Every channel stopped so far was at gain 0 when it stopped (faded out, no click); the number
    // of stops.
    int expectEveryStopFaded() {
        std::map<int, float> gainOf;   // by channel, since its sound started
        int stops = 0;
        for (const engine::RecordingBackend::Call& call : recordedAudio().getCalls()) {
            if (call.op == "playEffect" && call.channel >= 0) gainOf[call.channel] = call.gain;
            if (call.op == "setChannelGain") gainOf[call.channel] = call.gain;
            if (call.op == "stopChannel") {
                ++stops;
                EXPECT_EQ(gainOf[call.channel], 0.0f) << "channel " << call.channel << " cut at t=" << call.time;
            }
        }
        return stops;
    }

    Vec2 finger_;
    int stirStep_ = 0;
    long leftAt_ = -1;
};

TEST_P(StationSounds, NothingTheStationStartedPlaysASecondAfterItIsLeft) {
    const StationCase& station = GetParam();
    watchTheLeave();
    showScene(station.createScene());
    ASSERT_NE(sceneLayer(), nullptr);
    station.startSounds(*this);
    ASSERT_LT(leftAt_, 0) << "the station is still there while its sounds are started";
    station.leave(*this);
    for (int frame = 0; frame < 60 * 15 && leftAt_ < 0; ++frame) runFrames(1);   // an automatic leave
    ASSERT_GE(leftAt_, 0) << "the station asked to move on";
    const long left = leftAt_;
    advance(1);
    EXPECT_EQ(sceneName(), station.nextScene);

    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    int started = 0;
    bool repeatWasPlaying = false;
    for (long i = 0; i < left; ++i) {
        const engine::trace::Event& event = events()[static_cast<size_t>(i)];
        if (event.event != "sound" || event.find("handle")->asInt() < 0) continue;
        const int handle = static_cast<int>(event.find("handle")->asInt());
        const std::string file = event.find("file")->asString();
        ++started;
        if (station.repeatedSound && file == station.repeatedSound) repeatWasPlaying = true;
        EXPECT_FALSE(audio.isEffectPlaying(handle)) << file << " (handle " << handle << ") plays on after leaving";
    }
    EXPECT_GT(started, 0) << "the station had sounds to stop";
    const int stops = expectEveryStopFaded();
    if (station.repeatedSound) {
        EXPECT_GT(stops, 0) << "the repeat was ended";
    }
    if (station.repeatedSound) {
        EXPECT_TRUE(repeatWasPlaying) << station.repeatedSound << " was repeating when the station was left";
        for (size_t i = static_cast<size_t>(left); i < events().size(); ++i) {
            const engine::trace::Event& event = events()[i];
            if (event.event == "sound") {
                EXPECT_NE(event.find("file")->asString(), station.repeatedSound) << "repeated after leaving";
            }
        }
    }
}

void nothing(StationSounds&) {}

const StationCase kStations[] = {
    {"DoughMixingBack", &TronBanhScene::createScene, [](StationSounds& t) { t.addAllAndStir(5, 4, 20); },
     [](StationSounds& t) { t.tapWithSecondFinger("back-button"); }, "HomeScene", MixingStation::kStirringSound},
    {"DoughMixingDone", &TronBanhScene::createScene, [](StationSounds& t) { t.addAllAndStir(5, 4, 20); },
     [](StationSounds& t) { t.stir(300); }, "RollScene", MixingStation::kStirringSound},
    {"RollingBack", &RollScene::createScene, [](StationSounds& t) { t.holdPinOverDough(10); },
     [](StationSounds& t) { t.tapWithSecondFinger("back-button"); }, "TronBanhScene", RollScene::kRollingSound},
    {"RollingDone", &RollScene::createScene, [](StationSounds& t) { t.holdPinOverDough(10); },
     [](StationSounds& t) { t.wiggle(250); }, "TronBanhScene2", RollScene::kRollingSound},
    {"SauceMixingBack", &TronBanhScene2::createScene, [](StationSounds& t) { t.addAllAndStir(6, -1, 20); },
     [](StationSounds& t) { t.tapWithSecondFinger("back-button"); }, "RollScene", MixingStation::kStirringSound},
    {"SauceMixingDone", &TronBanhScene2::createScene, [](StationSounds& t) { t.addAllAndStir(6, -1, 20); },
     [](StationSounds& t) { t.stir(300); }, "SotCaChua", MixingStation::kStirringSound},
    {"SauceSpreadingBack", &SotCaChua::createScene, [](StationSounds& t) { t.paintSauce(10); },
     [](StationSounds& t) { t.tapWithSecondFinger("back-button"); }, "TronBanhScene2", SotCaChua::kScrapingSound},
    {"SauceSpreadingForward", &SotCaChua::createScene,
     [](StationSounds& t) {
         t.paintSauce(2);
         t.release();   // the forward control shows after the first stroke
         t.paintSauce(10);
     },
     [](StationSounds& t) { t.tapWithSecondFinger("forward-button"); }, "VeBanhScene", SotCaChua::kScrapingSound},
    {"ToppingsBack", &VeBanhScene::createScene, [](StationSounds& t) { t.tap("cheese-button"); },
     [](StationSounds& t) { t.tap("back-button"); }, "SotCaChua", nullptr},
    {"ToppingsDone", &VeBanhScene::createScene, [](StationSounds& t) { t.tap("cheese-button"); },
     [](StationSounds& t) { t.tap("done-button"); }, "NuongBanhScene", nullptr},
    {"OvenBackWhileTheTimerTicks", &NuongBanhScene::createScene,
     [](StationSounds& t) {
         t.slideTrayIn();
         t.advance(3);   // the door shut, the timer wound and ticking down
     },
     [](StationSounds& t) { t.tap("back-button"); }, "VeBanhScene", NuongBanhScene::kHumSound},
    {"OvenBaked", &NuongBanhScene::createScene, [](StationSounds& t) { t.slideTrayIn(); }, &nothing, "CutScene",
     NuongBanhScene::kHumSound},
    {"CuttingBack", &CutScene::createScene, [](StationSounds& t) { t.tap("cut-button-2"); },
     [](StationSounds& t) { t.tap("back-button"); }, "NuongBanhScene", nullptr},
    {"CuttingForward", &CutScene::createScene, [](StationSounds& t) { t.tap("cut-button-2"); },
     [](StationSounds& t) { t.tap("forward-button"); }, "AnBanh", nullptr},
    {"EatingHome", &AnBanh::createScene,
     [](StationSounds& t) {
         t.advance(1);
         t.tap(t.pointOf("pizza-picture"));   // a bite
     },
     [](StationSounds& t) { t.tap("home-button"); }, "HomeScene", nullptr},
    {"TitlePlay", &HomeScene::createScene, &nothing, [](StationSounds& t) { t.tap("play-button"); },
     "TronBanhScene", nullptr},
    {"TitleGallery", &HomeScene::createScene, &nothing, [](StationSounds& t) { t.tap("gallery-button"); },
     "GalleryScene", nullptr},
};

INSTANTIATE_TEST_SUITE_P(EveryStation, StationSounds, ::testing::ValuesIn(kStations),
                         [](const ::testing::TestParamInfo<StationCase>& info) { return std::string(info.param.name); });

// With effects switched off nothing is started, so nothing may repeat either: a whole painting
// stroke asks for the scraping once and is then silent.
TEST_F(StationSounds, WithEffectsOffTheScrapingDoesNotRepeat) {
    engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", false);
    SoundManager::sharedSoundManager()->resetForNewRun();
    showScene(SotCaChua::createScene());
    paintSauce(90);   // 1.5 s of painting: three copies if it repeated
    int asked = 0;
    for (const engine::trace::Event& event : eventsNamed("sound"))
        if (event.find("file")->asString() == SotCaChua::kScrapingSound) {
            ++asked;
            EXPECT_EQ(event.find("handle")->asInt(), -1);
        }
    EXPECT_EQ(asked, 1) << "asked for once in the stroke, never repeated";
    EXPECT_EQ(dynamic_cast<SotCaChua*>(sceneLayer())->getSoundHandle(), -1);
    EXPECT_EQ(sceneLayer()->getNumberOfRunningActions(), 0u) << "no repeat runs on the station";
    release();
}

}  // namespace
