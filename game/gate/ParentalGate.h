// ParentalGate: the panel that stands before whatever leaves the game or changes it for a parent.
// It asks for four digits written as words ("seven, two, five, one") to be tapped on a keypad in
// that order: a pre-reader cannot pass it by chance, an adult does in a few seconds. Each opening
// and each wrong try asks a new question; after the round's third wrong try, or "Close", the gate
// closes and the game goes on as before. A used-up round starts a wait (GateWait), shown as a
// sand-timer with the time left in place of the keypad. No sound, so nothing gives the answer away.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/scene/LayerColor.h"
#include "game/gate/GateWait.h"

namespace engine {
class DrawNode;
class Label;
class Node;
class Touch;
}  // namespace engine

class ParentalGate : public engine::LayerColor {
public:
    static constexpr int kDigitCount = 4;
    static constexpr int kTries = GateWait::kTriesPerRound;   // a round, counted across openings
    static constexpr int kZOrder = 1000;   // over everything the scene shows
    using Question = std::array<int, kDigitCount>;

    // Opens a gate over `parent` (a running scene or its layer). onPass runs once, after the gate
    // has left, when the right digits were tapped; onClosed runs when it closes without a pass.
    static ParentalGate* open(engine::Node* parent, std::function<void()> onPass,
                              std::function<void()> onClosed = {});
    // The words of a question: "seven, two, five, one".
    static std::string wordsOf(const Question& question);
    // A wait's time left as the gate shows it: "0:30", "10:00" (whole seconds, rounded up).
    static std::string clockText(double seconds);

    const Question& getQuestion() const { return question_; }
    int getTriesLeft() const;
    // The digits tapped so far for the question shown.
    int getEnteredCount() const { return entered_; }
    // Whether the sand-timer stands in the keypad's place.
    bool isWaiting() const { return waiting_; }

    std::string getDescription() const override { return "ParentalGate"; }
    void update(float dt) override;

    // Claims and swallows every touch the keypad does not take, so the game below sees none.
    bool onTouchBegan(engine::Touch*) { return true; }
    void onTouchMoved(engine::Touch*) {}
    void onTouchEnded(engine::Touch*) {}
    void onTouchCancelled(engine::Touch*) {}

protected:
    ParentalGate() = default;

private:
    bool build();
    void askNewQuestion();
    void onKey(int digit);
    void close(bool passed);
    void showEntry();
    // The keypad and the question, or the sand-timer and the time left.
    void showWait(bool waiting);
    void showTimeLeft(double seconds);

    Question question_{};
    int entered_ = 0;
    bool wrong_ = false;          // a tapped digit of this try did not match
    bool closed_ = false;
    bool waiting_ = false;
    std::string clockShown_;
    std::function<void()> onPass_;
    std::function<void()> onClosed_;
    // All owned by the card.
    engine::Label* headingLabel_ = nullptr;
    engine::Label* questionLabel_ = nullptr;
    engine::Label* entryLabel_ = nullptr;
    engine::Label* triesLabel_ = nullptr;
    engine::Node* keys_[10] = {};
    engine::Node* waitNode_ = nullptr;
    engine::DrawNode* sandTimer_ = nullptr;
    engine::Label* waitLabel_ = nullptr;
};
