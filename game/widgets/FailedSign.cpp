/*
 * Shakes and greys a node, and for a picture that was not kept also pops up a card that removes
 * itself. The card function runs the node's sign first, so the button reacts even when there is no
 * layer to hold a card. Both signs run as engine actions, and a repeat call replaces the sign
 * before it: the shake is found by its action tag, the card by its child name.
 */
#include "game/widgets/FailedSign.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr int kSignActionTag = 7301;   // so a second sign restarts the first
constexpr const char* kSignFont = "Helvetica";
const engine::Color4B kInk{74, 44, 26, 255};         // the art's chocolate outline
const engine::Color4B kCardCream{255, 244, 224, 255};
}  // namespace

void showFailedSign(engine::Node* node) {
    if (!node) return;
    constexpr float kShakeDegrees = 12, kShakeStepSeconds = 0.06f, kGreySeconds = 1.5f;
    constexpr uint8_t kGrey = 120;
    // The old sequence goes before the grey is set again, so its pending return to white cannot
    // cut the new sign short.
    node->stopActionByTag(kSignActionTag);
    node->setColor({kGrey, kGrey, kGrey});
    engine::RefPtr<engine::Node> kept(node);
    // From upright the node swings to 12, -12 and 12 degrees, then 0, in 0.36 seconds. The last
    // turn is absolute, so a sign restarted mid-swing still ends upright. The colour returns to
    // plain white, not to an earlier tint.
    engine::RefPtr<engine::Action> sign = engine::Sequence::create(
        engine::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
        engine::RotateBy::create(2 * kShakeStepSeconds, -2 * kShakeDegrees),
        engine::RotateBy::create(2 * kShakeStepSeconds, 2 * kShakeDegrees), engine::RotateTo::create(kShakeStepSeconds, 0),
        engine::DelayTime::create(kGreySeconds), engine::CallFunc::create([kept]() { kept->setColor({255, 255, 255}); }));
    sign->setTag(kSignActionTag);
    node->runAction(sign);
}

void showFailedPictureSign(engine::Node* button, engine::Node* layer, engine::Vec2 at) {
    showFailedSign(button);
    if (!layer) return;
    using Sign = FailedPictureSign;
    if (engine::Node* old = layer->getChildByName(Sign::kName)) old->removeFromParent();

    engine::RefPtr<engine::Sprite> card = engine::Sprite::create(Sign::kPicture);
    engine::Size size = card->getContentSize();
    engine::RefPtr<engine::Node> sign = card;
    if (size.width <= 0 || size.height <= 0) {
        // The words alone, on the card's cream.
        size = {380, 320};
        engine::RefPtr<engine::LayerColor> plain = engine::LayerColor::create(kCardCream, size.width, size.height);
        plain->setIgnoreAnchorPointForPosition(false);
        plain->setAnchorPoint({0.5f, 0.5f});
        sign = plain;
    }
    sign->setName(Sign::kName);
    // Lets the closing fade take the labels along with the card.
    sign->setCascadeOpacityEnabled(true);
    sign->setPosition(at);
    // The words sit in the card's plain lower band.
    engine::RefPtr<engine::Label> title = engine::Label::createWithSystemFont(Sign::kTitle, kSignFont, 32);
    title->setTextColor(kInk);
    title->setName("title");
    title->setPosition(size.width / 2, 92);
    sign->addChild(title);
    engine::RefPtr<engine::Label> detail = engine::Label::createWithSystemFont(
        Sign::kDetail, kSignFont, 20, engine::Size(size.width - 60, 0), engine::TextHAlignment::Center);
    detail->setTextColor(kInk);
    detail->setName("detail");
    detail->setPosition(size.width / 2, 46);
    sign->addChild(detail);

    sign->setScale(0);
    layer->addChild(sign.get(), Sign::kZ);
    // Grows from nothing to 0.88 in 0.14 seconds, settles at 0.8 in 0.06, and is removed after 3.5
    // shown and 0.4 fading.
    sign->runAction(engine::Sequence::create(
        engine::ScaleTo::create(Sign::kPopSeconds * 0.7f, Sign::kScale * 1.1f),
        engine::ScaleTo::create(Sign::kPopSeconds * 0.3f, Sign::kScale), engine::DelayTime::create(Sign::kShownSeconds),
        engine::FadeOut::create(Sign::kFadeSeconds), engine::RemoveSelf::create()));
}
