// Button: the game's tappable control, a sprite menu item that grows while it is pressed (1.1 by
// default) and goes back to its resting scale when released or when the finger slides off.
// Tinting or fading the button tints or fades what it shows. A missing picture gives an empty,
// zero-sized button that cannot be hit.
#pragma once

#include <string>

#include "engine/scene/MenuItemSprite.h"

class Button : public engine::MenuItemSprite {
public:
    // The legacy callback: a member function of a target object, taking the sender.
    using Selector = void (engine::Ref::*)(engine::Ref* sender);

    // Images as nodes; selected and disabled may be null, normal may not.
    static engine::RefPtr<Button> create(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                         engine::Ref* target, Selector selector);
    static engine::RefPtr<Button> create(engine::Node* normal, engine::Node* selected, engine::Node* disabled);
    static engine::RefPtr<Button> create(engine::Node* normal, engine::Node* selected, engine::Ref* target,
                                         Selector selector);
    static engine::RefPtr<Button> create(engine::Node* normal, engine::Node* selected, const Callback& callback);
    static engine::RefPtr<Button> create(engine::Node* normal, const Callback& callback);

    // Images as names of sprite frames already in the sprite-frame cache; "" means none.
    static engine::RefPtr<Button> create(const std::string& normalFrame, const std::string& selectedFrame,
                                         const std::string& disabledFrame, engine::Ref* target,
                                         Selector selector);
    static engine::RefPtr<Button> create(const std::string& normalFrame, const std::string& selectedFrame,
                                         const std::string& disabledFrame);
    static engine::RefPtr<Button> create(const std::string& normalFrame, const std::string& selectedFrame,
                                         engine::Ref* target, Selector selector);
    static engine::RefPtr<Button> create(const std::string& normalFrame, const std::string& selectedFrame,
                                         const Callback& callback);
    static engine::RefPtr<Button> create(const std::string& normalFrame, const Callback& callback);
    static engine::RefPtr<Button> create(const std::string& normalFrame, const std::string& selectedFrame,
                                         const std::string& disabledFrame, const Callback& callback);

    ~Button() override;

    // The scale is set at once and absolutely: a scale given by other means is replaced at the
    // first press. Set scale normal too for another resting size.
    void selected() override;
    void unselected() override;

    virtual float getScaleNormal() const { return scaleNormal_; }
    virtual void setScaleNormal(float scale) { scaleNormal_ = scale; }
    virtual float getScaleSelect() const { return scaleSelect_; }
    virtual void setScaleSelect(float scale) { scaleSelect_ = scale; }
    virtual bool getEnableScale() const { return enableScale_; }
    virtual void setEnableScale(bool enable) { enableScale_ = enable; }

    std::string getDescription() const override { return "Button"; }

protected:
    Button() = default;

private:
    static engine::RefPtr<Button> make(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                                       Callback callback);
    static engine::RefPtr<engine::Node> frameSprite(const std::string& frameName);
    static Callback legacyCallback(engine::Ref* target, Selector selector);

    float scaleNormal_ = 1.0f;
    float scaleSelect_ = 1.1f;
    bool enableScale_ = true;
};
