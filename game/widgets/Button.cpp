#include "game/widgets/Button.h"

#include "engine/scene/Sprite.h"

using engine::Node;
using engine::Ref;
using engine::RefPtr;

RefPtr<Button> Button::make(Node* normal, Node* selected, Node* disabled, Callback callback) {
    RefPtr<Button> button(new Button());
    button->initWithImages(normal, selected, disabled, std::move(callback));
    if (normal) button->setContentSize(normal->getContentSize());
    button->setCascadeColorEnabled(true);
    button->setCascadeOpacityEnabled(true);
    button->scaleNormal_ = 1.0f;
    button->scaleSelect_ = 1.1f;
    button->enableScale_ = true;
    return button;
}

RefPtr<Node> Button::frameSprite(const std::string& frameName) {
    if (frameName.empty()) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(frameName);   // empty sprite for an unknown name
}

Button::Callback Button::legacyCallback(Ref* target, Selector selector) {
    if (!target || !selector) return {};
    // The target is a node of the scene that holds the button; it outlives the button's taps.
    return [target, selector](Ref* sender) { (target->*selector)(sender); };
}

RefPtr<Button> Button::create(Node* normal, Node* selected, Node* disabled, Ref* target, Selector selector) {
    return make(normal, selected, disabled, legacyCallback(target, selector));
}

RefPtr<Button> Button::create(Node* normal, Node* selected, Node* disabled) {
    return make(normal, selected, disabled, {});
}

RefPtr<Button> Button::create(Node* normal, Node* selected, Ref* target, Selector selector) {
    return make(normal, selected, nullptr, legacyCallback(target, selector));
}

RefPtr<Button> Button::create(Node* normal, Node* selected, const Callback& callback) {
    return make(normal, selected, nullptr, callback);
}

RefPtr<Button> Button::create(Node* normal, const Callback& callback) {
    return make(normal, nullptr, nullptr, callback);
}

RefPtr<Button> Button::create(const std::string& normalFrame, const std::string& selectedFrame,
                              const std::string& disabledFrame, Ref* target, Selector selector) {
    return make(frameSprite(normalFrame), frameSprite(selectedFrame), frameSprite(disabledFrame),
                legacyCallback(target, selector));
}

RefPtr<Button> Button::create(const std::string& normalFrame, const std::string& selectedFrame,
                              const std::string& disabledFrame) {
    return make(frameSprite(normalFrame), frameSprite(selectedFrame), frameSprite(disabledFrame), {});
}

RefPtr<Button> Button::create(const std::string& normalFrame, const std::string& selectedFrame, Ref* target,
                              Selector selector) {
    return make(frameSprite(normalFrame), frameSprite(selectedFrame), nullptr, legacyCallback(target, selector));
}

RefPtr<Button> Button::create(const std::string& normalFrame, const std::string& selectedFrame,
                              const Callback& callback) {
    return make(frameSprite(normalFrame), frameSprite(selectedFrame), nullptr, callback);
}

RefPtr<Button> Button::create(const std::string& normalFrame, const Callback& callback) {
    return make(frameSprite(normalFrame), nullptr, nullptr, callback);
}

RefPtr<Button> Button::create(const std::string& normalFrame, const std::string& selectedFrame,
                              const std::string& disabledFrame, const Callback& callback) {
    return make(frameSprite(normalFrame), frameSprite(selectedFrame), frameSprite(disabledFrame), callback);
}

Button::~Button() = default;

void Button::selected() {
    MenuItemSprite::selected();
    if (enableScale_) setScale(getScaleSelect());
}

void Button::unselected() {
    MenuItemSprite::unselected();
    if (enableScale_) setScale(getScaleNormal());
}
