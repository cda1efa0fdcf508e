/*
 * Opens the parental gate over the home scene and answers it by tapping its keypad, with right or
 * wrong digits taken from the gate's own question. Two counters, raised by the callbacks given to
 * ParentalGate::open(), tell whether the gate was passed or closed, and a null gate() tells that
 * it is gone. The last test goes through the rating dialog instead, where the proof is the list of
 * calls that reached the host. SetUp() clears the launch's events, so sounds and calls found later
 * belong to the test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "engine/scene/Label.h"
#include "game/gate/ParentalGate.h"
#include "game/services/JNIConnector.h"
#include "game/services/ProductSettings.h"
#include "support/GameTestHarness.h"

namespace {

class ParentalGateTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        launchGame();
        ASSERT_TRUE(waitForScene("HomeScene"));
        clearEvents();
    }
    ParentalGate* gate() const { return dynamic_cast<ParentalGate*>(node("parental-gate")); }
    // Both counters start again at zero, so a test that opens the gate repeatedly can expect 0 or
    // 1 each time and not a running total. The result is null when no gate came up.
    ParentalGate* openGate() {
        gateTarget_ = 0;
        gateClosed_ = 0;
        ParentalGate::open(sceneLayer(), [this] { ++gateTarget_; }, [this] { ++gateClosed_; });
        runFrames(1);
        return gate();
    }
    // A frame runs after each tap, so the gate has dealt with one digit before the next arrives.
    // The third digit completes the answer, after which the question may have changed or the gate
    // may be gone.
    void tapDigits(const ParentalGate::Question& digits) {
        for (int digit : digits) {
            tap("key-" + std::to_string(digit));
            runFrames(1);
        }
    }
    static ParentalGate::Question wrongFor(const ParentalGate::Question& question) {
        ParentalGate::Question wrong = question;
        // The remainder keeps the digit on the keypad: {7, 2, 5} becomes {7, 2, 6}, and a last
        // digit of 9 becomes 0.
        wrong[2] = (wrong[2] + 1) % 10;   // right up to the last digit
        return wrong;
    }
    // The host calls of a method so far, each as its arguments.
    std::vector<std::vector<std::string>> hostCalls(const std::string& method) const {
        std::vector<std::vector<std::string>> calls;
        // The result keeps the order of the events, one inner list per call, so a test can check
        // the number of calls and their arguments in one comparison.
        for (const auto& event : eventsNamed("host")) {
            if (event.find("call")->asString() != method) continue;
            std::vector<std::string> args;
            for (const engine::Value& arg : event.find("args")->asValueVector()) args.push_back(arg.asString());
            calls.push_back(args);
        }
        return calls;
    }

    // Raised by the callbacks in openGate(), which capture this fixture; they count rather than
    // flag, so a second opening would show.
    int gateTarget_ = 0;
    int gateClosed_ = 0;
};

TEST_F(ParentalGateTest, TheQuestionIsThreeDigitsInWordsWithAKeypadOfTen) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ParentalGate::wordsOf({7, 2, 5}), "seven, two, five");
    EXPECT_EQ(ParentalGate::wordsOf({0, 0, 9}), "zero, zero, nine");
    auto* question = dynamic_cast<engine::Label*>(node("parental-gate/gate-question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getString(), ParentalGate::wordsOf(shown->getQuestion())) << "words, never digits";
    for (int digit = 0; digit <= 9; ++digit) EXPECT_NE(node("key-" + std::to_string(digit)), nullptr) << digit;
    EXPECT_NE(node("gate-close"), nullptr);
}

TEST_F(ParentalGateTest, WrongDigitsFailAndAskANewQuestionWithoutASound) {
    ParentalGate* shown = openGate();
    ASSERT_NE(shown, nullptr);
    const ParentalGate::Question first = shown->getQuestion();
    tapDigits(wrongFor(first));
    // The same object, not a second gate opened in its place.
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
        // The question is read anew for each try, because a wrong answer replaces it; an answer
        // prepared from the first question would no longer be known to be wrong.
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
    runFrames(30);
    EXPECT_EQ(sceneName(), "HomeScene") << "the gate swallows what the keypad does not take";
    const ParentalGate::Question question = shown->getQuestion();
    std::vector<engine::Vec2> keys;
    // The points are taken while the keys still exist; after the pass their nodes are gone with
    // the gate, but the places can still be tapped.
    for (int digit : question) keys.push_back(pointOf("key-" + std::to_string(digit)));
    tapDigits(question);
    EXPECT_EQ(gate(), nullptr);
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
        // The first opening has nothing to compare with; `previous` is then just three zeros,
        // which could also be a real question.
        if (opening > 0) {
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
    // Sets the variable for the life of the test; as a local object it also unsets it when an
    // ASSERT leaves early, so later tests do not inherit the address.
    struct StoreAddress {
        StoreAddress() { setenv(ProductSettings::kStoreAddressVariable, "https://store.example/crustaroo", 1); }
        ~StoreAddress() { unsetenv(ProductSettings::kStoreAddressVariable); }
    } address;
    // Both the answer and the variable are in place before the host restarts, so the new launch
    // runs with them.
    options().rateAnswer = hosts::RateAnswer::Yes;
    restartHost();
    launchGame();
    ASSERT_TRUE(waitForScene("HomeScene"));

    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr) << "a yes brings up the gate";
    for (int attempt = 0; attempt < ParentalGate::kTries; ++attempt) tapDigits(wrongFor(gate()->getQuestion()));
    EXPECT_EQ(gate(), nullptr);
    EXPECT_TRUE(hostCalls(JNIConnector::kOpenAddressMethod).empty()) << "three wrong tries open nothing";

    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr);
    tap("gate-close");
    runFrames(1);
    EXPECT_TRUE(hostCalls(JNIConnector::kOpenAddressMethod).empty()) << "closing opens nothing";

    JNIConnector::getInstance()->showRateme2();
    runFrames(2);
    ASSERT_NE(gate(), nullptr);
    tapDigits(gate()->getQuestion());
    // The whole list is compared, so this also shows that the pass opened the address once, with
    // that single argument.
    EXPECT_EQ(hostCalls(JNIConnector::kOpenAddressMethod),
              (std::vector<std::vector<std::string>>{{"https://store.example/crustaroo"}}));
    // The address must not slip out by the other route either: the last argument of each dialog
    // call has to be empty.
    for (const auto& call : hostCalls("showRateme")) EXPECT_EQ(call.back(), "") << "the dialog never carries it";
}

}  // namespace
