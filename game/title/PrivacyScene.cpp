// Privacy screen: a faint band with the heading and "Done" over a window in which the policy
// picture hangs from the window's top; the finger drags it one to one between its two limits.
#include "game/title/PrivacyScene.h"

#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/widgets/Button.h"
#include "game/widgets/ClipEntity.h"

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr const char* kFont = "Helvetica";
constexpr float kDoneRightMargin = 20;
const engine::Color4B kWhite{255, 255, 255, 255};
const engine::Color4B kBlack{0, 0, 0, 255};
}  // namespace

RefPtr<engine::Scene> PrivacyScene::createScene() {
    return sceneHolding(new PrivacyScene());
}

// The order of steps matters: windowHeight_ must be known before the clip window is sized and both
// text limits are derived from it, and the touch handlers are wired last, once policyText_ and the
// limits are set.
bool PrivacyScene::init() {
    setColor({kWhite.r, kWhite.g, kWhite.b});
    setOpacity(kWhite.a);
    if (!LayerColor::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float w = visible.width, h = visible.height;
    // The header margin (100) is larger than the band (90), so a strip of 10 stays clear between
    // them: on a screen 1152 high the window ends at 1052 and the band starts at 1062.
    windowHeight_ = h - kWindowTopMargin;

    RefPtr<engine::DrawNode> band = engine::DrawNode::create();
    band->setName("header-band");
    const Vec2 corners[4] = {{0, h - kHeaderHeight}, {w, h - kHeaderHeight}, {w, h}, {0, h}};
    // Black at 5 % over the white layer gives a pale grey of about 242; the white outline blends
    // into the layer.
    band->drawPolygon(corners, 4, engine::Color4F{0, 0, 0, 0.05f}, 1, engine::Color4F{1, 1, 1, 1});
    addChild(band);

    RefPtr<engine::Label> heading = engine::Label::createWithSystemFont("Privacy Policy", kFont, kHeadingFontSize,
                                                                        engine::Size(), engine::TextHAlignment::Center);
    heading->setName("heading");
    heading->setTextColor(kBlack);
    heading->setPosition(w / 2, h - kHeaderHeight / 2);
    addChild(heading);

    RefPtr<ClipEntity> window = ClipEntity::create(w, windowHeight_);
    window->setName("text-window");
    window->setPosition(w / 2, windowHeight_ / 2);
    addChild(window);
    textWindow_ = window.get();

    RefPtr<engine::Sprite> text = engine::Sprite::create("privacyText.png");
    text->setName("policy-text");
    text->setAnchorPoint({0.5f, 1});
    // Children of the window are placed from its middle, so half its height is its top edge. With
    // a window of 1000 and a picture of 3000, the top limit is 500 and the bottom limit 3000 -
    // 1000 + 500 = 2500: a travel of 2000, exactly the part that does not fit.
    textTopLimit_ = windowHeight_ / 2;
    text->setPosition(0, textTopLimit_);
    window->addChild(text);
    policyText_ = text.get();
    // A picture shorter than the window gets a bottom limit below the top one; the bottom one
    // wins at the first drag, which pins its bottom edge to the window's bottom.
    textBottomLimit_ = text->getContentSize().height - windowHeight_ + textTopLimit_;

    RefPtr<engine::Label> doneLabel = engine::Label::createWithSystemFont("Done", kFont, kHeadingFontSize);
    doneLabel->setTextColor(kBlack);
    RefPtr<Button> done = Button::create(doneLabel.get(), [this](engine::Ref*) { onDonePressed(); });
    done->setName("done-button");
    // Half the label's width plus the margin puts the text's right edge 20 from the screen's edge:
    // a label 100 wide is centred at w - 70.
    done->setPosition(w - doneLabel->getContentSize().width / 2 - kDoneRightMargin, h - kHeaderHeight / 2);
    RefPtr<engine::Menu> menu = engine::Menu::create({done.get()});
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu);

    engine::listenToTouches(window.get(), this);
    return true;
}

// Refuses touches on the header, so that only the window starts a drag. The touch location is
// compared without conversion, which relies on this layer lying unscaled with its corner at the
// origin.
bool PrivacyScene::onTouchBegan(engine::Touch* touch) {
    Vec2 at = touch->getLocation();
    engine::Size visible = getContentSize();
    if (at.x < 0 || at.x > visible.width || at.y < 0 || at.y > windowHeight_) return false;
    dragging_ = true;
    return true;
}

// Adds just the finger's step since the last event, so the text never jumps to the finger.
// Dragging up raises y and brings lower lines into view. Movement beyond a limit is dropped, not
// saved up: turning back moves the text at once.
void PrivacyScene::onTouchMoved(engine::Touch* touch) {
    if (!dragging_ || !policyText_) return;
    float y = policyText_->getPositionY() + (touch->getLocation().y - touch->getPreviousLocation().y);
    if (y < textTopLimit_) y = textTopLimit_;
    // Checked after the top limit so that it has the last word: a picture of 600 in a window of
    // 1000 has limits 500 and 100, and ends at 100.
    if (y > textBottomLimit_) y = textBottomLimit_;
    policyText_->setPositionY(y);
}

void PrivacyScene::onTouchEnded(engine::Touch*) { dragging_ = false; }

void PrivacyScene::onDonePressed() { SceneExit::go("PrivacyScene", "Done"); }
