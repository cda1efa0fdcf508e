// Parental gate: a dimmed screen with a card: the heading, the question in words, the digits
// tapped so far as dots, a keypad of 1-9 and 0, and "Close". The third digit of a try decides:
// right, the gate leaves and its target opens once; wrong, a new question (or, after the third
// wrong try, the gate leaves). The dim layer takes every touch the keypad does not.
#include "game/gate/ParentalGate.h"

#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TouchListener.h"
#include "engine/system/Random.h"
#include "game/gate/PanelParts.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
constexpr float kCardWidth = 600;
constexpr float kCardHeight = 840;
constexpr float kKeySize = 120;
constexpr float kKeyGap = 20;
constexpr float kKeypadTop = 540;   // from the card's bottom edge, the first row's centre
constexpr float kHeadingSize = 34;
constexpr float kQuestionSize = 44;

// The question shown last, so the next one differs even across gates.
ParentalGate::Question& lastQuestion() {
    static ParentalGate::Question last{};
    return last;
}

}  // namespace

ParentalGate* ParentalGate::open(engine::Node* parent, std::function<void()> onPass, std::function<void()> onClosed) {
    if (!parent) return nullptr;
    RefPtr<ParentalGate> gate(new ParentalGate());
    gate->setColor({panel::kDim.r, panel::kDim.g, panel::kDim.b});
    gate->setOpacity(panel::kDim.a);
    if (!gate->init() || !gate->build()) return nullptr;
    gate->onPass_ = std::move(onPass);
    gate->onClosed_ = std::move(onClosed);
    parent->addChild(gate, kZOrder);
    return gate.get();
}

std::string ParentalGate::wordsOf(const Question& question) {
    std::string words;
    for (int digit : question) {
        if (!words.empty()) words += ", ";
        words += kWords[digit];
    }
    return words;
}

bool ParentalGate::build() {
    setName("parental-gate");
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);

    RefPtr<engine::LayerColor> card = panel::card(kCardWidth, kCardHeight);
    card->setName("gate-card");
    card->setPosition(visible.width / 2, visible.height / 2);
    addChild(card);

    RefPtr<engine::Label> heading = panel::text("For grown-ups: tap the numbers", kHeadingSize);
    heading->setPosition(kCardWidth / 2, kCardHeight - 55);
    card->addChild(heading);

    RefPtr<engine::Label> question = panel::text("", kQuestionSize);
    question->setName("gate-question");
    question->setPosition(kCardWidth / 2, kCardHeight - 115);
    card->addChild(question);
    questionLabel_ = question.get();

    RefPtr<engine::Label> entry = panel::text("", kQuestionSize);
    entry->setName("gate-entry");
    entry->setPosition(kCardWidth / 2, kCardHeight - 168);
    card->addChild(entry);
    entryLabel_ = entry.get();

    RefPtr<engine::Label> tries = panel::text("", 26, {120, 120, 130, 255});
    tries->setName("gate-tries");
    tries->setPosition(kCardWidth / 2, kCardHeight - 212);
    card->addChild(tries);
    triesLabel_ = tries.get();

    std::vector<RefPtr<engine::MenuItem>> made;
    const float pitch = kKeySize + kKeyGap;
    for (int digit = 0; digit <= 9; ++digit) {
        // 1 2 3 / 4 5 6 / 7 8 9 / 0 in the middle of the last row, as on a phone.
        int row = digit == 0 ? 3 : (digit - 1) / 3;
        int column = digit == 0 ? 1 : (digit - 1) % 3;
        RefPtr<Button> key = panel::button(std::to_string(digit), kKeySize, kKeySize, panel::kKey,
                                           [this, digit](engine::Ref*) { onKey(digit); }, 56);
        key->setName("key-" + std::to_string(digit));
        key->setPosition(kCardWidth / 2 + (column - 1) * pitch, kKeypadTop - row * pitch);
        made.push_back(key);
    }
    RefPtr<Button> closeButton =
        panel::button("Close", kKeySize, kKeySize, panel::kMuted, [this](engine::Ref*) { close(false); }, 32);
    closeButton->setName("gate-close");
    closeButton->setPosition(kCardWidth / 2 + pitch, kKeypadTop - 3 * pitch);
    made.push_back(closeButton);

    RefPtr<engine::Menu> menu = engine::Menu::createWithArray(made);
    menu->setName("keypad");
    menu->setPosition(0, 0);
    card->addChild(menu);

    RefPtr<engine::TouchListener> listener = engine::listenToTouches(this, this);
    listener->setSwallowTouches(true);
    askNewQuestion();
    return true;
}

void ParentalGate::askNewQuestion() {
    Question& last = lastQuestion();
    do {
        for (int& digit : question_) digit = static_cast<int>(engine::random::uniform01() * 10) % 10;
    } while (question_ == last);
    last = question_;
    entered_ = 0;
    wrong_ = false;
    questionLabel_->setString(wordsOf(question_));
    showEntry();
}

void ParentalGate::showEntry() {
    std::string dots;
    for (int index = 0; index < kDigitCount; ++index) dots += index < entered_ ? "* " : "_ ";
    dots.pop_back();
    entryLabel_->setString(dots);
    triesLabel_->setString(triesLeft_ == kTries ? "" : std::to_string(triesLeft_) + (triesLeft_ == 1 ? " try left" : " tries left"));
}

void ParentalGate::onKey(int digit) {
    if (closed_) return;
    if (question_[entered_] != digit) wrong_ = true;
    ++entered_;
    if (entered_ < kDigitCount) {
        showEntry();
        return;
    }
    if (!wrong_) {
        close(true);
        return;
    }
    if (--triesLeft_ == 0) {
        close(false);
        return;
    }
    askNewQuestion();
}

void ParentalGate::close(bool passed) {
    if (closed_) return;
    closed_ = true;
    RefPtr<ParentalGate> self(this);   // the parent may hold the last reference
    std::function<void()> then = passed ? std::move(onPass_) : std::move(onClosed_);
    removeFromParentAndCleanup(true);
    if (then) then();
}
