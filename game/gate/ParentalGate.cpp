// Parental gate: a dimmed screen with a card: the heading, the question in words, the digits
// tapped so far as dots, a keypad of 1-9 and 0, and "Close". The last digit of a try decides:
// right, the gate leaves and its target opens once; wrong, a new question (or, after the round's
// third wrong try, the gate leaves and a wait begins). While a wait runs the card shows a
// sand-timer and the time left where the question and the digits were; "Close" stays. The dim
// layer takes every touch the keypad does not.
#include "game/gate/ParentalGate.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TouchListener.h"
#include "engine/system/Random.h"
#include "game/gate/GateWait.h"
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
constexpr float kHeadingSize = 30;
constexpr float kQuestionSize = 38;
constexpr float kWaitTextSize = 32;
constexpr float kSandTimerY = 350;   // from the card's bottom edge, between the heading and "Close"
constexpr const char* kHeading = "For grown-ups: tap the numbers";
constexpr const char* kWaitHeading = "For grown-ups: a little pause";

// A sand-timer: a wooden frame, two glass bulbs and the sand, `left` (1 to 0) of it still above.
void drawSandTimer(engine::DrawNode* timer, double left) {
    const engine::Color4F wood{0.67f, 0.47f, 0.31f, 1};
    const engine::Color4F glass{0.88f, 0.93f, 0.97f, 1};
    const engine::Color4F rim{0.59f, 0.67f, 0.75f, 1};
    const engine::Color4F sand{0.94f, 0.77f, 0.43f, 1};
    constexpr float kHalfWidth = 65, kBulb = 104, kNeck = 6;
    timer->clear();
    const engine::Vec2 upper[] = {{-kHalfWidth, kNeck + kBulb}, {kHalfWidth, kNeck + kBulb}, {0, kNeck}};
    const engine::Vec2 lower[] = {{0, -kNeck}, {kHalfWidth, -kNeck - kBulb}, {-kHalfWidth, -kNeck - kBulb}};
    timer->drawPolygon(upper, 3, glass, 2, rim);
    timer->drawPolygon(lower, 3, glass, 2, rim);
    // The sand above fills the bottom of the upper bulb: a triangle like the bulb, its area
    // (so its size squared) the share left.
    const float above = static_cast<float>(std::sqrt(std::clamp(left, 0.0, 1.0)));
    if (above > 0.02f) {
        const engine::Vec2 heap[] = {{-kHalfWidth * above * 0.92f, kNeck + kBulb * above * 0.92f},
                                     {kHalfWidth * above * 0.92f, kNeck + kBulb * above * 0.92f},
                                     {0, kNeck + 2}};
        timer->drawPolygon(heap, 3, sand, 0, sand);
    }
    const float below = static_cast<float>(std::sqrt(std::clamp(1 - left, 0.0, 1.0)));
    if (below > 0.02f) {
        const float floor = -kNeck - kBulb + 3;
        const engine::Vec2 pile[] = {{-58 * below, floor}, {58 * below, floor}, {0, floor + 78 * below}};
        timer->drawPolygon(pile, 3, sand, 0, sand);
        if (above > 0.02f) timer->drawSegment({0, kNeck + 2}, {0, floor + 78 * below}, 1.5f, sand);
    }
    timer->drawSolidRect({-kHalfWidth - 15, kNeck + kBulb}, {kHalfWidth + 15, kNeck + kBulb + 16}, wood);
    timer->drawSolidRect({-kHalfWidth - 15, -kNeck - kBulb - 16}, {kHalfWidth + 15, -kNeck - kBulb}, wood);
}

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

std::string ParentalGate::clockText(double seconds) {
    const long whole = static_cast<long>(std::ceil(std::max(0.0, seconds) - 1e-9));
    const long rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

int ParentalGate::getTriesLeft() const { return GateWait::triesLeftInRound(); }

bool ParentalGate::build() {
    setName("parental-gate");
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);

    RefPtr<engine::LayerColor> card = panel::card(kCardWidth, kCardHeight);
    card->setName("gate-card");
    card->setPosition(visible.width / 2, visible.height / 2);
    addChild(card);

    RefPtr<engine::Label> heading = panel::text(kHeading, kHeadingSize);
    heading->setName("gate-heading");
    heading->setPosition(kCardWidth / 2, kCardHeight - 55);
    card->addChild(heading);
    headingLabel_ = heading.get();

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
        keys_[digit] = key.get();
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

    RefPtr<engine::Node> wait = engine::Node::create();
    wait->setName("gate-wait");
    card->addChild(wait);
    waitNode_ = wait.get();
    RefPtr<engine::DrawNode> timer = engine::DrawNode::create();
    timer->setName("sand-timer");
    timer->setPosition(kCardWidth / 2, kSandTimerY);
    wait->addChild(timer);
    sandTimer_ = timer.get();
    RefPtr<engine::Label> waitText = panel::text("", kWaitTextSize);
    waitText->setName("gate-wait-text");
    waitText->setPosition(kCardWidth / 2, kCardHeight - 140);
    wait->addChild(waitText);
    waitLabel_ = waitText.get();

    RefPtr<engine::TouchListener> listener = engine::listenToTouches(this, this);
    listener->setSwallowTouches(true);
    scheduleUpdate();
    showWait(GateWait::secondsLeft() > 0);
    if (!waiting_) askNewQuestion();
    return true;
}

void ParentalGate::showWait(bool waiting) {
    waiting_ = waiting;
    for (engine::Node* key : keys_) key->setVisible(!waiting);
    questionLabel_->setVisible(!waiting);
    entryLabel_->setVisible(!waiting);
    triesLabel_->setVisible(!waiting);
    waitNode_->setVisible(waiting);
    headingLabel_->setString(waiting ? kWaitHeading : kHeading);
    clockShown_.clear();
    if (waiting) showTimeLeft(GateWait::secondsLeft());
}

void ParentalGate::showTimeLeft(double seconds) {
    std::string clock = clockText(seconds);
    if (clock == clockShown_) return;
    clockShown_ = clock;
    waitLabel_->setString("The numbers come back in " + clock);
    const double whole = GateWait::waitAfterRound(GateWait::misses() / kTries);
    drawSandTimer(sandTimer_, whole > 0 ? std::ceil(seconds) / whole : 0);
}

void ParentalGate::update(float) {
    if (!waiting_ || closed_) return;
    const double left = GateWait::secondsLeft();
    if (left > 0) {
        showTimeLeft(left);
        return;
    }
    showWait(false);
    askNewQuestion();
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
    const int triesLeft = getTriesLeft();
    triesLabel_->setString(triesLeft == kTries ? "" : std::to_string(triesLeft) + (triesLeft == 1 ? " try left" : " tries left"));
}

void ParentalGate::onKey(int digit) {
    if (closed_ || waiting_) return;
    if (question_[entered_] != digit) wrong_ = true;
    ++entered_;
    if (entered_ < kDigitCount) {
        showEntry();
        return;
    }
    if (!wrong_) {
        GateWait::recordPass();
        close(true);
        return;
    }
    GateWait::recordMiss();
    if (GateWait::secondsLeft() > 0) {   // the round is used up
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
