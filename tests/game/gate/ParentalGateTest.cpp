/*
 * Plays the gate as a player would and checks what it lets through. The fixture launches the game
 * as far as the home scene, opens a gate over it and taps keys by node name; the tests then look
 * at labels, drawn pixels, sounds, scene names and host calls. Misses and the wait outlive the
 * gate object, in the running game and in settings.json, so a later opening in a test starts from
 * what the earlier ones left. Time is moved in two ways: advance() runs a wait down within a run,
 * and WallClock sets the time that counts across restarts.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "engine/scene/Label.h"
#include "engine/system/SettingsStore.h"
#include "game/gate/GateWait.h"
#include "game/gate/ParentalGate.h"
#include "game/services/JNIConnector.h"
#include "game/services/ProductSettings.h"
#include "support/GameTestHarness.h"

namespace {

// Keeps no pointer to the gate, because the gate goes away by itself on a pass or a used-up round;
// helpers look it up again through gate().
class ParentalGateTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
        // Drops the events of the launch, so that the sounds and host calls a test sees are its
        // own.
        clearEvents();
    }
    // Null once the gate has closed, which is how the tests tell that it is gone.
    ParentalGate* gate() const { return dynamic_cast<ParentalGate*>(node("parental-gate")); }
    // Zeroes both counters first, so they count for this opening alone, however many gates the
    // test opened before. The first callback runs on a pass, the second when the gate closes
    // without one. The frame run before the lookup lets the gate appear.
    ParentalGate* openGate() {
        gateTarget_ = 0;
        gateClosed_ = 0;
        ParentalGate::open(sceneLayer(), [this] { ++gateTarget_; }, [this] { ++gateClosed_; });
        runFrames(1);
        return gate();
    }
    void tapDigits(const ParentalGate::Question& digits) {
        for (int digit : digits) {
            tap("key-" + std::to_string(digit));
            runFrames(1);
        }
    }
    // Changes the last digit only, and wraps so that it stays a key of the pad: 7 2 5 1 becomes 7
    // 2 5 2, and a final 9 becomes 0. The gate therefore gets a full entry to judge.
    static ParentalGate::Question wrongFor(const ParentalGate::Question& question) {
        ParentalGate::Question wrong = question;
        wrong.back() = (wrong.back() + 1) % 10;   // right up to the last digit
        return wrong;
    }
    // The host calls of a method so far, each as its arguments.
    std::vector<std::vector<std::string>> hostCalls(const std::string& method) const {
        // Keeps the order of the calls, so comparing the whole list also checks how many there
        // were.
        std::vector<std::vector<std::string>> calls;
        for (const auto& event : eventsNamed("host")) {
            if (event.find("call")->asString() != method) continue;
            std::vector<std::string> args;
            for (const engine::Value& arg : event.find("args")->asValueVector()) args.push_back(arg.asString());
            calls.push_back(args);
        }
        return calls;
    }

    // Wrong answers for the tries left of the round: the gate closes and a wait begins.
    void useUpTheRound() {
        // Reads the gate and its question afresh for each try, since a wrong answer brings a new
        // question and the last one removes the gate. With two tries left, two answers are given
        // and the loop stops early. The count also bounds the loop, so a gate that stays up fails
        // the check below instead of looping on.
        for (int attempt = ParentalGate::kTries; attempt > 0 && gate(); --attempt) tapDigits(wrongFor(gate()->getQuestion()));
        ASSERT_EQ(gate(), nullptr) << "a used-up round closes the gate";
    }
    std::string textOf(const std::string& name) const {
        auto* label = dynamic_cast<engine::Label*>(node(name));
        // A missing label gives a text with its name in it, so it cannot pass for a label that is
        // there but empty, as the check of gate-tries after a pass needs.
        return label ? label->getString() : "(no label " + name + ")";
    }
    // A node counts as visible only if its ancestors are too, as hiding a parent hides what is in
    // it. A name that is not found counts as not visible.
    bool visible(const std::string& name) const {
        engine::Node* found = node(name);
        for (engine::Node* at = found; at; at = at->getParent())
            if (!at->isVisible()) return false;
        return found != nullptr;
    }
    // The sand at a height above the sand-timer's waist (or the glass there), as drawn last frame.
    bool sandAt(float height) const {
        engine::Rect card = screenBoxOf("gate-card");
        // The waist is 350 units above the card's bottom edge, so a height of 60 looks at 410, on
        // the card's middle line. The point moves with the card but has to follow any change to
        // the layout inside it.
        engine::Color4B pixel = pixelAt({card.getMidX(), card.getMinY() + 350 + height});
        return pixel.r > pixel.b + 60;   // warm sand, not the pale blue glass
    }

    int gateTarget_ = 0;
    int gateClosed_ = 0;
};

// The seconds since 1970 the gate reads across runs, the test's own for its length.
class WallClock {
public:
    explicit WallClock(int64_t start) : now_(start) {
        GateWait::setWallClock([this] { return now_; });
    }
    // The callback holds a pointer to this object, so it is taken back before the object goes.
    ~WallClock() { GateWait::setWallClock({}); }
    void set(int64_t now) { now_ = now; }

private:
    int64_t now_;
};

TEST_F(ParentalGateTest, TheQuestionIsFourDigitsInWordsWithAKeypadOfTen) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    // Fixed digits, with zeros and a repeat, check the wording itself; the label can then be
    // compared with wordsOf for whatever question this gate asks.
    EXPECT_EQ(ParentalGate::wordsOf({7, 2, 5, 1}), "seven, two, five, one");
    EXPECT_EQ(ParentalGate::wordsOf({0, 0, 9, 3}), "zero, zero, nine, three");
    auto* question = dynamic_cast<engine::Label*>(node("parental-gate/gate-question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getString(), ParentalGate::wordsOf(shown->getQuestion())) << "words, never digits";
    for (int digit = 0; digit <= 9; ++digit) EXPECT_NE(node("key-" + std::to_string(digit)), nullptr) << digit;
    EXPECT_NE(node("gate-close"), nullptr);
}

TEST_F(ParentalGateTest, WrongDigitsFailAndAskANewQuestionWithoutASound) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    // A copy, because the gate replaces its own question after the wrong try.
    const ParentalGate::Question first = shown->getQuestion();
    tapDigits(wrongFor(first));
    ASSERT_EQ(gate(), shown) << "one wrong try leaves the gate up";
    EXPECT_EQ(shown->getTriesLeft(), ParentalGate::kTries - 1);
    EXPECT_NE(shown->getQuestion(), first) << "a new question after a wrong try";
    EXPECT_EQ(shown->getEnteredCount(), 0);
    EXPECT_EQ(gateTarget_, 0);
    EXPECT_TRUE(soundsPlayed().empty()) << "no sound tells right from wrong";
}

TEST_F(ParentalGateTest, ThreeWrongTriesReturnToTheGameAndTheTargetNeverOpens) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    for (int attempt = 0; attempt < ParentalGate::kTries; ++attempt) {
        ASSERT_NE(gate(), nullptr) << "try " << attempt + 1;
        tapDigits(wrongFor(gate()->getQuestion()));
    }
    EXPECT_EQ(gate(), nullptr) << "back to the game";
    EXPECT_EQ(gateTarget_, 0);
    EXPECT_EQ(gateClosed_, 1);
    EXPECT_EQ(sceneName(), "HomeScene");
    tap("play-button");
    EXPECT_TRUE(waitForScene("TronBanhScene")) << "the title takes touches again";
}

TEST_F(ParentalGateTest, APassOpensTheTargetOnceAndTouchesBelowTheGateGoNowhere) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    tap("privacy-button");   // under the dim, beside the card
    tap("gallery-button");   // under the card, between its keys
    // Gives a tap that got through time to show as a change of scene.
    runFrames(30);
    EXPECT_EQ(sceneName(), "HomeScene") << "the gate swallows what the keypad does not take";
    // The question and the places of its keys are taken while the gate is up; after the pass there
    // are no keys left to ask.
    const ParentalGate::Question question = shown->getQuestion();
    std::vector<engine::Vec2> keys;
    for (int digit : question) keys.push_back(pointOf("key-" + std::to_string(digit)));
    EXPECT_FALSE(shown->isWaiting());
    tapDigits(question);
    EXPECT_EQ(gate(), nullptr) << "the first try passes at once";
    EXPECT_EQ(gateTarget_, 1);
    for (engine::Vec2 key : keys) tap(key);   // where the keys were
    runFrames(1);
    EXPECT_EQ(gateTarget_, 1) << "opened once";
    EXPECT_EQ(gateClosed_, 0);
}

TEST_F(ParentalGateTest, EveryOpeningAsksANewQuestionAndCloseLeavesWithoutOpening) {
    ParentalGate::Question previous{};
    for (int opening = 0; opening < 20; ++opening) {
        ParentalGate* shown = openGate();
        ASSERT_NE(shown, nullptr);
        if (opening > 0) {
            // Compares with the opening just before, so an older question may come back. The first
            // opening has nothing to differ from.
            EXPECT_NE(shown->getQuestion(), previous) << "opening " << opening;
        }
        previous = shown->getQuestion();
        tap("gate-close");
        runFrames(1);
        EXPECT_EQ(gate(), nullptr);
        EXPECT_EQ(gateTarget_, 0);
        EXPECT_EQ(gateClosed_, 1);
    }
}

// The rating dialog's yes opens the store address only through a passed gate.
TEST_F(ParentalGateTest, TheStoreAddressIsNeverOpenedWithoutAPass) {
    // Set before the restart, so the address is there when the game starts, and unset by the
    // destructor even if an ASSERT leaves the test early. The environment belongs to the whole
    // process and would otherwise reach later tests.
    struct StoreAddress {
        StoreAddress() { setenv(ProductSettings::kStoreAddressVariable, "https://store.example/crustaroo", 1); }
        ~StoreAddress() { unsetenv(ProductSettings::kStoreAddressVariable); }
    } address;
    options().rateAnswer = hosts::RateAnswer::Yes;
    restartHost();
    launchGame();
    ASSERT_TRUE(waitForScene("HomeScene"));

    // This gate is opened by the game and not by openGate, so the fixture's counters say nothing
    // about it; the host calls are the evidence.
    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr) << "a yes brings up the gate";
    for (int attempt = 0; attempt < ParentalGate::kTries; ++attempt) tapDigits(wrongFor(gate()->getQuestion()));
    EXPECT_EQ(gate(), nullptr);
    EXPECT_TRUE(hostCalls(JNIConnector::kOpenAddressMethod).empty()) << "three wrong tries open nothing";

    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr);
    EXPECT_TRUE(gate()->isWaiting()) << "the three wrong tries started a wait";
    tap("gate-close");
    runFrames(1);
    EXPECT_TRUE(hostCalls(JNIConnector::kOpenAddressMethod).empty()) << "closing opens nothing";

    // The wait began with the third wrong try above, so a full first wait from here is enough to
    // have the keypad back.
    advance(GateWait::kFirstWaitSeconds);
    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr);
    tapDigits(gate()->getQuestion());
    EXPECT_EQ(hostCalls(JNIConnector::kOpenAddressMethod),
              (std::vector<std::vector<std::string>>{{"https://store.example/crustaroo"}}));
    for (const auto& call : hostCalls("showRateme")) EXPECT_EQ(call.back(), "") << "the dialog never carries it";
}

TEST_F(ParentalGateTest, EachUsedUpRoundStartsALongerWaitThatASandTimerShows) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    tapDigits(wrongFor(shown->getQuestion()));
    tap("gate-close");
    runFrames(1);
    shown = openGate();
    EXPECT_EQ(shown->getTriesLeft(), 2) << "closing does not give a try back";
    EXPECT_EQ(textOf("gate-tries"), "2 tries left");
    useUpTheRound();
    EXPECT_EQ(gateClosed_, 1);

    struct Round { const char* clock; double wait; };
    // The round used up before the loop starts the 30 second wait, and the one used up at the end
    // of the first pass starts the 60 second wait, so the order of the rows matters.
    for (const Round& round : {Round{"0:30", 30}, Round{"1:00", 60}}) {
        SCOPED_TRACE(round.clock);
        shown = openGate();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isWaiting()) << "a reopened gate waits on";
        EXPECT_EQ(textOf("gate-wait-text"), std::string("The numbers come back in ") + round.clock);
        EXPECT_TRUE(visible("sand-timer"));
        for (const char* hidden : {"gate-question", "gate-entry", "key-0", "key-9"}) EXPECT_FALSE(visible(hidden)) << hidden;
        EXPECT_TRUE(visible("gate-close"));
        EXPECT_TRUE(sandAt(60)) << "the sand is still above";
        // Right digits must not pass during a wait, and wrong ones must not cost a try.
        tapDigits(shown->getQuestion());   // where the keys were: nothing
        tapDigits(wrongFor(shown->getQuestion()));
        EXPECT_EQ(shown->getEnteredCount(), 0);
        EXPECT_EQ(gateTarget_, 0);

        // The three advances add up to the whole wait: 15, 14 and 1 for 30 seconds, 30, 29 and 1
        // for 60. The gate must still wait after the second and be open after the third.
        advance(round.wait / 2);
        EXPECT_EQ(textOf("gate-wait-text"), "The numbers come back in " + ParentalGate::clockText(round.wait / 2));
        advance(round.wait / 2 - 1);
        EXPECT_TRUE(shown->isWaiting());
        EXPECT_FALSE(sandAt(60)) << "the sand has run down";
        advance(1);
        ASSERT_EQ(gate(), shown);
        EXPECT_FALSE(shown->isWaiting()) << "the keypad comes back by itself";
        EXPECT_TRUE(visible("key-5"));
        EXPECT_EQ(textOf("gate-question"), ParentalGate::wordsOf(shown->getQuestion()));
        EXPECT_EQ(shown->getTriesLeft(), ParentalGate::kTries);
        useUpTheRound();
    }
    EXPECT_TRUE(soundsPlayed().empty()) << "no sound for a wait either";
}

TEST_F(ParentalGateTest, TheWaitIsKeptAcrossARestartAndAPassForgetsIt) {
    const int64_t start = 1'700'000'040;   // a whole minute
    WallClock clock(start);
    ASSERT_NE(openGate(), nullptr);
    useUpTheRound();
    EXPECT_NE(readDataFile("settings.json").find(GateWait::kWaitEndsKey), std::string::npos) << "on disk at once";

    struct Away { int64_t seconds; const char* clock; const char* why; };
    // The wait of 30 seconds ends at start + 30, kept as start + 60. After 5 seconds 55 would be
    // left, but no more than the wait's own 30 is shown; after 45 there are 15 left; an hour back
    // gives 3660, again held to 30; after 61 the end has passed. Looking at the gate and closing
    // it does not move the end, so the rows share one wait.
    const Away cases[] = {
        {5, "0:30", "a restart does not shorten it (its end is kept to the minute, rounded up)"},
        {45, "0:15", "the time away counts"},
        {-3600, "0:30", "a clock set back cannot make it longer"},
        {61, nullptr, "over"},
    };
    for (const Away& away : cases) {
        SCOPED_TRACE(away.why);
        restartHost();
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
        clock.set(start + away.seconds);
        ParentalGate* shown = openGate();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->isWaiting(), away.clock != nullptr);
        if (away.clock) {
            EXPECT_EQ(textOf("gate-wait-text"), std::string("The numbers come back in ") + away.clock);
        }
        tap("gate-close");
        runFrames(1);
    }

    ASSERT_NE(openGate(), nullptr);
    // The fourth miss in all. Had the pass not cleared them, the gate after the restart would show
    // two tries left instead of three.
    tapDigits(wrongFor(gate()->getQuestion()));
    tapDigits(gate()->getQuestion());
    EXPECT_EQ(gateTarget_, 1);
    restartHost();
    launchGame();
    ASSERT_TRUE(waitForScene("HomeScene"));
    ParentalGate* shown = openGate();
    EXPECT_FALSE(shown->isWaiting());
    EXPECT_EQ(shown->getTriesLeft(), ParentalGate::kTries) << "a pass forgets the misses";
    EXPECT_EQ(textOf("gate-tries"), "");
}

TEST_F(ParentalGateTest, TheWaitStopsGrowingAtTenMinutesAndADamagedCountReadsAsNone) {
    struct Case { const char* settings; int triesLeft; const char* clock; };
    // 29 misses are nine full rounds and two more, so one try is left and the next miss ends the
    // tenth round. The largest int leaves 1 when divided by 3, which taken as it stands would give
    // two tries; three are expected, yet with the longest wait, so a huge count is limited and not
    // dropped. A negative count and end read as no misses and no wait.
    const Case cases[] = {
        {R"({"gate_misses": 29})", 1, "10:00"},          // the tenth round
        {R"({"gate_misses": 2147483647})", 3, "10:00"},
        {R"({"gate_misses": -7, "gate_wait_ends": -1})", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeDataFile("settings.json", c.settings);   // what the next run finds
        engine::SettingsStore::getInstance().reload();
        // Goes with the reload: the file replaces the stored values and this drops what the run
        // remembers. Otherwise the ten minutes begun by the row before would still be running and
        // the gate would open waiting.
        GateWait::forgetRun();
        ParentalGate* shown = openGate();
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isWaiting());
        EXPECT_EQ(shown->getTriesLeft(), c.triesLeft);
        if (c.clock) {
            useUpTheRound();
            openGate();
            EXPECT_EQ(textOf("gate-wait-text"), std::string("The numbers come back in ") + c.clock);
        }
        tap("gate-close");
        runFrames(1);
    }
}

}  // namespace
