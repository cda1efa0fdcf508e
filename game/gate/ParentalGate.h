// ParentalGate: the panel that stands before whatever leaves the game or changes it for a parent.
// It asks for three digits written as words ("seven, two, five") to be tapped on a keypad in that
// order: a pre-reader cannot pass it by chance, an adult does in a few seconds. Each opening and
// each wrong try asks a new question; after three wrong tries, or "Close", the gate closes and
// the game goes on as before. No timer and no sound, so nothing gives the answer away.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/scene/LayerColor.h"

namespace engine {
class Label;
class Touch;
}  // namespace engine

class ParentalGate : public engine::LayerColor {
public:
    static constexpr int kDigitCount = 3;
    static constexpr int kTries = 3;
    static constexpr int kZOrder = 1000;   // over everything the scene shows
    using Question = std::array<int, kDigitCount>;

    // Opens a gate over `parent` (a running scene or its layer). onPass runs once, after the gate
    // has left, when the right digits were tapped; onClosed runs when it closes without a pass.
    static ParentalGate* open(engine::Node* parent, std::function<void()> onPass,
                              std::function<void()> onClosed = {});
    // The words of a question: "seven, two, five".
    static std::string wordsOf(const Question& question);

    const Question& getQuestion() const { return question_; }
    int getTriesLeft() const { return triesLeft_; }
    // The digits tapped so far for the question shown.
    int getEnteredCount() const { return entered_; }

    std::string getDescription() const override { return "ParentalGate"; }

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

    Question question_{};
    int entered_ = 0;
    bool wrong_ = false;          // a tapped digit of this try did not match
    int triesLeft_ = kTries;
    bool closed_ = false;
    std::function<void()> onPass_;
    std::function<void()> onClosed_;
    engine::Label* questionLabel_ = nullptr;   // owned by the card
    engine::Label* entryLabel_ = nullptr;      // owned by the card
    engine::Label* triesLabel_ = nullptr;      // owned by the card
};
