/*
 * Runs the title scene inside the real headless game and checks what a player sees, hears and is
 * asked there. Each test launches the game or enters a title, touches nodes by name or lets frames
 * pass, then reads the outcome from the scene tree, the settings, the audio backend or the
 * recorded trace events. The fixture's helpers turn those events into lists and counts. Events
 * pile up during a run, so a test that measures one step calls clearEvents() just before it. The
 * stored "First" flag separates a run's first title from later ones, which may also bring the
 * rating request.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/system/Random.h"
#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/scene/ParticleSystem.h"
#include "game/app/SceneFlow.h"
#include "game/gate/GateWait.h"
#include "game/gate/ParentalGate.h"
#include "game/services/JNIConnector.h"
#include "game/services/ProductSettings.h"
#include "game/services/SoundManager.h"
#include "game/state/GameData.h"
#include "game/title/HomeScene.h"
#include "support/GameTestHarness.h"

using engine::Vec2;

namespace {

class HomeSceneTest : public GameTestHarness {
protected:
    int count(const std::vector<std::string>& list, const std::string& item) {
        return static_cast<int>(std::count(list.begin(), list.end(), item));
    }
    // Counts the trace, not a dialog on screen. "host" events with no "call" field are passed
    // over, so the pointer is tested before it is read.
    int ratingRequests() const {
        int requests = 0;
        for (const auto& event : eventsNamed("host"))
            if (event.find("call") && event.find("call")->asString() == "showRateme") ++requests;
        return requests;
    }
    // Keeps only the "play" operations, in order, so a track started twice shows up as two
    // entries.
    std::vector<std::string> musicPlays() const {
        std::vector<std::string> files;
        for (const auto& event : eventsNamed("music"))
            if (event.find("op")->asString() == "play") files.push_back(event.find("file")->asString());
        return files;
    }
    // The settings writes and flushes so far, as "First=true", "flush".
    std::vector<std::string> storeWrites() const {
        // Writes and flushes go into one list so that their order can be checked: a flush listed
        // before "First=false" would mean that value had not been flushed.
        std::vector<std::string> writes;
        for (const auto& event : events()) {
            if (event.event == "flush") writes.push_back("flush");
            if (event.event == "setting")
                writes.push_back(event.find("key")->asString() + "=" + event.find("value")->asString());
        }
        return writes;
    }
    // Title -> privacy -> title: one more home visit.
    void visitPrivacyAndReturn() {
        // Waiting for each scene also waits out its transition, so the next tap lands on a settled
        // scene. A failed ASSERT leaves only this helper; the calling test carries on.
        tap("privacy-button");
        ASSERT_TRUE(waitForScene("PrivacyScene"));
        tap("done-button");
        ASSERT_TRUE(waitForScene("HomeScene"));
    }
    // A home scene entered when the run's first one has been seen already.
    void enterLaterHomeScene() {
        // Goes straight to a new title with no transition, which keeps hundreds of visits quick.
        // "First" is cleared by hand so the scene takes the later-visit path whatever ran before,
        // and the one frame lets it enter.
        engine::SettingsStore::getInstance().setBoolForKey("First", false);
        engine::Director::getInstance()->replaceScene(HomeScene::createScene().get());
        runFrames(1);
    }
};

class HomeSceneShapes : public HomeSceneTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(HomeSceneShapes, LaunchShowsTheTitleWithItsBubblesChimeAndMusic) {
    // SetUp has already started a 768x1024 host; this starts it again in the shape under test,
    // before anything is launched.
    auto [screenWidth, screenHeight] = GetParam();
    startHost(screenWidth, screenHeight);
    launchGame();
    ASSERT_EQ(sceneName(), "HomeScene");
    float w = visibleSize().width, h = visibleSize().height;
    // The visible width is 768 units for both shapes and only the height differs: 1080x1920 pixels
    // become 768 by about 1365.3 units. Positions below are therefore written in terms of w and h.
    EXPECT_EQ(w, 768);

    for (const char* name : {"background", "title", "play-button", "gallery-button", "privacy-button"})
        EXPECT_NE(node(name), nullptr) << name;
    EXPECT_EQ(pointOf("play-button"), Vec2(w / 2, 300));
    EXPECT_EQ(pointOf("gallery-button"), Vec2(5 * w / 6, 150));
    engine::Rect privacy = screenBoxOf("privacy-button");
    EXPECT_FLOAT_EQ(privacy.getMaxX(), w) << "in the top right corner";
    EXPECT_FLOAT_EQ(privacy.getMaxY(), h);

    // What is heard and stored at launch: the chime and the music once; "First" set, cleared, flushed.
    EXPECT_EQ(count(soundsPlayed(), "magic-chime-06.mp3"), 1);
    EXPECT_EQ(musicPlays(), (std::vector<std::string>{"music.mp3"}));
    EXPECT_EQ(storeWrites(), (std::vector<std::string>{"First=true", "First=false", "flush"}));
    EXPECT_EQ(ratingRequests(), 0) << "never on the first visit";

    // The checks above hold without the built pictures; those below need real sizes and pixels.
    // Skipping returns from the test here, but failures already recorded still count.
    if (!hasBuiltAsset("LavaFlow.plist") || !hasBuiltAsset("bg.png") || !hasBuiltAsset("title.png"))
        GTEST_SKIP() << "assets not built";
    engine::Rect background = screenBoxOf("background");
    EXPECT_FLOAT_EQ(background.getMinY(), 0);
    EXPECT_GE(background.getMaxY(), h) << "the background fills the screen";
    EXPECT_NEAR(background.getMidX(), w / 2, 0.01);
    // The title hangs from 60 above where its unscaled middle would touch the top, and grows on
    // screens taller than 1152.
    engine::Node* title = node("title");
    // At 1024 high the ratio is about 0.89, so the scale stays 1; at about 1365.3 it is roughly
    // 1.185.
    EXPECT_FLOAT_EQ(title->getScale(), std::max(1.0f, h / 1152));
    // The height used is the unscaled one, so the top edge stays put and a scaled title grows
    // downwards. A picture 300 high has its top at h - 150 + 60, which is h - 90.
    EXPECT_FLOAT_EQ(screenBoxOf("title").getMaxY(), h - title->getContentSize().height / 2 + 60);
    auto* bubbles = dynamic_cast<engine::ParticleSystem*>(node("background-animation"));
    ASSERT_NE(bubbles, nullptr);
    EXPECT_TRUE(bubbles->hasEffect());
    advance(2.0);
    EXPECT_GT(bubbles->getParticleCount(), 0u) << "the background bubbles";
    // Opaque background everywhere, and the bubble band changes from frame to frame.
    for (Vec2 at : {Vec2(5, 5), Vec2(w - 5, h - 5), Vec2(w / 2, h / 2)}) EXPECT_EQ(pixelAt(at).a, 255);
    engine::Image before = lastFrame();
    advance(0.5);
    engine::Image after = lastFrame();
    // Equal sizes are required first, so that the inequality below can only come from different
    // pixels.
    ASSERT_EQ(before.getData().size(), after.getData().size());
    EXPECT_NE(before.getData(), after.getData()) << "the background is animated";
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, HomeSceneShapes,
                         ::testing::Values(std::make_pair(768, 1024), std::make_pair(1080, 1920)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sides are joined with an "x", as in "768x1024".
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The chime at the title is heard over the music: the music steps back while it rings, then
// comes back, in small steps each way.
TEST_F(HomeSceneTest, TheMusicStepsBackUnderTheChimeAndComesBack) {
    launchGame();
    ASSERT_EQ(count(soundsPlayed(), "magic-chime-06.mp3"), 1);
    ASSERT_TRUE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
    std::vector<float> gains;
    // Three seconds, sampled once a frame: longer than the 1.4 s chime, so the return to full
    // volume is recorded too.
    for (int frame = 0; frame < 3 * 60; ++frame) {
        runFrames(1);
        gains.push_back(recordedAudio().getMusicGain());
    }
    // min_element gives the first of equal minima, so the frames held at the low gain belong to
    // the second, rising half.
    const auto lowest = std::min_element(gains.begin(), gains.end());
    EXPECT_NEAR(*lowest, SoundManager::kMusicUnderJingle, 1e-4f);
    const auto held = std::count_if(gains.begin(), gains.end(),
                                    [](float g) { return std::abs(g - SoundManager::kMusicUnderJingle) < 1e-4f; });
    // 1.4 s is 84 frames; asking for 60 leaves room for the steps down and up.
    EXPECT_GE(held, 60) << "stepped back for most of the chime's 1.4 s";
    EXPECT_FLOAT_EQ(gains.back(), 1.0f) << "back once it has rung";
    // is_sorted accepts equal neighbours, so frames that stay at one gain do not break either
    // half.
    EXPECT_TRUE(std::is_sorted(gains.begin(), lowest, std::greater<float>())) << "down, then";
    EXPECT_TRUE(std::is_sorted(lowest, gains.end())) << "up";
    for (size_t i = 1; i < gains.size(); ++i) EXPECT_LE(std::abs(gains[i] - gains[i - 1]), 0.1f) << "frame " << i;
}

TEST_F(HomeSceneTest, EveryLaunchHasItsOwnFirstVisit) {
    launchGame();
    restartHost();   // the store was flushed with "First" false
    // The default passed is true, so false can only come from the value stored by the first run.
    EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("First", true));
    launchGame();
    // Whole lists are compared, so this also needs the first run's events to be gone after the
    // restart.
    EXPECT_EQ(storeWrites(), (std::vector<std::string>{"First=true", "First=false", "flush"}));
    EXPECT_EQ(musicPlays(), (std::vector<std::string>{"music.mp3"}));
    EXPECT_EQ(ratingRequests(), 0);
}

TEST_F(HomeSceneTest, LaterVisitsChimeResetTheCatalogueAndKeepTheMusic) {
    launchGame();
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->getKind(), 1) << "reset on the first visit too";
    // Values unlike the ones a reset gives, so that the checks after the visit can tell a reset
    // from untouched data.
    data->setCurrentSlot(4);
    data->setChosenId(9);
    data->getMixRecord()["flour"] = true;
    clearEvents();

    visitPrivacyAndReturn();
    EXPECT_EQ(count(soundsPlayed(), "magic-chime-06.mp3"), 1);
    EXPECT_TRUE(musicPlays().empty()) << "the music loops on; it is not restarted";
    EXPECT_EQ(data->getCurrentSlot(), 1);
    EXPECT_EQ(data->getChosenId(), 2);
    EXPECT_TRUE(data->getMixRecord().empty());
}

TEST_F(HomeSceneTest, WithMusicOffTheFirstVisitLeavesTheTrackPaused) {
    // SetUp has already started the host, so the sound manager is reset after the setting changes
    // and before the launch that starts the music.
    engine::SettingsStore::getInstance().setBoolForKey("ninja_music_opt", false);
    SoundManager::sharedSoundManager()->resetForNewRun();
    launchGame();
    EXPECT_EQ(musicPlays(), (std::vector<std::string>{"music.mp3"}));
    EXPECT_FALSE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
}

TEST_F(HomeSceneTest, LaterVisitsAskForARatingAboutThreeTimesInTen) {
    launchGame();
    // Seeding and clearing on each call make the calls comparable: each starts from the same
    // random sequence and counts only its own requests.
    auto requestsOverVisits = [this](int visits) {
        engine::random::seed(7);
        clearEvents();
        for (int visit = 0; visit < visits; ++visit) enterLaterHomeScene();
        return ratingRequests();
    };
    const int visits = 200;
    int requests = requestsOverVisits(visits);
    // 60 requests are expected, with a standard deviation of about 6.5, so 35 to 85 allows nearly
    // four deviations each way. The fixed seed keeps the count the same from run to run.
    EXPECT_GE(requests, 35) << "chance 0.3 over " << visits << " visits";
    EXPECT_LE(requests, 85);
    EXPECT_EQ(requestsOverVisits(visits), requests) << "the same seed asks on the same visits";

    engine::SettingsStore::getInstance().setBoolForKey("isShow", true);   // the player agreed
    // At a chance of 0.3, 60 visits would otherwise bring about 18 requests.
    EXPECT_EQ(requestsOverVisits(60), 0);
}

TEST_F(HomeSceneTest, PressedButtonsGrowAndReleasedOnesShrinkBack) {
    launchGame();
    engine::Node* play = node("play-button");
    ASSERT_NE(play, nullptr);
    // Touches act at once, so the scale is checked with no frame run in between.
    touchDown(pointOf("play-button"));
    EXPECT_FLOAT_EQ(play->getScale(), 1.1f);
    touchMove({700, 700});   // slid off it
    EXPECT_FLOAT_EQ(play->getScale(), 1.0f);
    touchUp({700, 700});
    EXPECT_EQ(sceneName(), "HomeScene") << "released off the button: nothing happens";

    touchDown(pointOf("privacy-button"));
    EXPECT_LE(screenBoxOf("privacy-button").getMaxX(), visibleSize().width + 0.01f) << "grows inwards";
    touchCancel(pointOf("privacy-button"));
}

TEST_F(HomeSceneTest, ButtonsLeadToTheirScenesWithTheirSounds) {
    struct Case { const char* button; const char* control; const char* sound; };
    const Case cases[] = {
        {"privacy-button", "btnPP.png", "SoftClick3.mp3"},
        {"gallery-button", "btnGalery.png", "SoftClick3.mp3"},
        {"play-button", "btnPlay.png", "Screen_Slide.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The case before has left the title, so each button gets a new run.
        restartHost();
        launchGame();
        // The expected destination comes from the game's own scene table, so this test checks that
        // the button obeys its row, not which scene the row names.
        const SceneChange* row = SceneFlow::find("HomeScene", c.control);
        ASSERT_NE(row, nullptr);
        // Drops the launch's chime, so the list below holds the button's sound alone.
        clearEvents();
        tap(c.button);
        runFrames(1);
        EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{c.sound}));
        EXPECT_TRUE(engine::Director::getInstance()->isInTransition()) << "a 0.3 s transition";
        // 0.5 s is 30 frames, enough for the 18 of the transition.
        EXPECT_TRUE(waitForScene(row->to, 0.5));
    }
}

// The answer to the title's offer comes while the title slides in: its gate must stand on the
// title once the slide is over, and only a passed gate counts as agreeing.
TEST_F(HomeSceneTest, TheTitlesYesOpensTheGateOnTheTitleAndOnlyAPassEndsTheOffer) {
    // The variable is set for this test only; the destructor removes it even when a failed ASSERT
    // returns early.
    struct StoreAddress {
        StoreAddress() { setenv(ProductSettings::kStoreAddressVariable, "https://store.example/crustaroo", 1); }
        ~StoreAddress() { unsetenv(ProductSettings::kStoreAddressVariable); }
    } address;
    // Set before the restart, because the host takes its options when it starts.
    options().rateAnswer = hosts::RateAnswer::Yes;
    restartHost();
    launchGame();
    // Looked up afresh on every call, since the gate comes and goes and a kept pointer could
    // outlive it.
    auto gate = [this] { return dynamic_cast<ParentalGate*>(node("parental-gate")); };
    auto agreed = [] { return engine::SettingsStore::getInstance().getBoolForKey(JNIConnector::kAgreedKey, false); };
    auto storeOpenings = [this] {
        int openings = 0;
        for (const auto& event : eventsNamed("host"))
            openings += event.find("call")->asString() == JNIConnector::kOpenAddressMethod;
        return openings;
    };
    // Later visits until the title asks; false if it never does.
    auto visitUntilAsked = [this] {
        // At a chance of 0.3 a visit, 40 visits without a request have odds below one in a
        // million.
        for (int visit = 0; visit < 40; ++visit) {
            int before = ratingRequests();
            visitPrivacyAndReturn();
            if (ratingRequests() > before) return true;
        }
        return false;
    };

    enum class Then { Close, FailThreeTimes, Pass };
    // Pass must come last: it ends the offer, and the two other outcomes need the title to ask
    // again.
    for (Then then : {Then::Close, Then::FailThreeTimes, Then::Pass}) {
        SCOPED_TRACE(static_cast<int>(then));
        ASSERT_TRUE(visitUntilAsked()) << "a gate closed or failed lets the offer come back";
        EXPECT_EQ(sceneName(), "HomeScene");
        ASSERT_NE(gate(), nullptr) << "the gate stands on the title";
        EXPECT_FALSE(gate()->isWaiting());
        tap("privacy-button");   // beside the card
        // Half a second, longer than a scene change takes, so a tap that got through would show.
        runFrames(30);
        EXPECT_EQ(sceneName(), "HomeScene") << "the title waits under the gate";
        if (then == Then::Close) tap("gate-close");
        for (int attempt = 0; then == Then::FailThreeTimes && attempt < ParentalGate::kTries; ++attempt) {
            // The question is read again for each attempt. Only its last digit changes, and 9
            // wraps to 0, so the answer keeps its length and uses keys that exist.
            ParentalGate::Question wrong = gate()->getQuestion();
            wrong.back() = (wrong.back() + 1) % 10;
            for (int digit : wrong) tap("key-" + std::to_string(digit));
        }
        if (then == Then::Pass) {
            for (int digit : gate()->getQuestion()) tap("key-" + std::to_string(digit));
        }
        runFrames(1);
        EXPECT_EQ(gate(), nullptr);
        EXPECT_EQ(agreed(), then == Then::Pass);
        EXPECT_EQ(storeOpenings(), then == Then::Pass ? 1 : 0);
        // Without this the next round's gate would still be waiting, and the isWaiting() check
        // above would fail.
        if (then == Then::FailThreeTimes) advance(GateWait::kFirstWaitSeconds);   // the wait runs out
    }
    clearEvents();
    for (int visit = 0; visit < 10; ++visit) visitPrivacyAndReturn();
    EXPECT_EQ(ratingRequests(), 0) << "agreed: never asked again";
}

}  // namespace
