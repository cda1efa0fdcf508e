// Button: the game's one kind of tappable control, a sprite menu item that calls back when a touch
// that began on it ends over it. While pressed it grows (1.1 by default) and goes back to its
// resting scale when released or when the finger slides off; with one of the copy looks it keeps
// its size instead and shows a copy of its picture. Tinting or fading the button tints or fades
// what it shows. A missing picture gives a plain stand-in shape (a light square of kStandInSide)
// that works like the picture would, so no station is left without its way out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/MenuItemSprite.h"

class Button : public engine::MenuItemSprite {
public:
    // How the button shows that it is held down.
    enum class PressedLook {
        Grow,           // the whole button scales to getScaleSelect(), then back to getScaleNormal()
        EnlargedCopy,   // a copy kEnlargedCopyScale times as big shows centred over it
        GreyCopy,       // a copy tinted kPressedGrey shows
        FadedCopy,      // a copy at kPressedOpacity shows
    };
    static constexpr float kEnlargedCopyScale = 1.1f;   // overhangs the button by 5 % on each side
    static constexpr uint8_t kPressedGrey = 166;
    static constexpr uint8_t kPressedOpacity = 150;
    static constexpr float kStandInSide = 96;   // about a finger and a half: easy to find and to hit

    // A button showing a picture file. With a copy look the button's own scale is the scene's to
    // set (a mirrored or shrunk button stays so); the copy is made only of a picture that loaded.
    [[nodiscard]] static engine::RefPtr<Button> create(const std::string& picture, Callback onTap,
                                                       PressedLook look = PressedLook::Grow);
    // A button showing a node the caller made (a label, a mirrored or animated sprite); it grows
    // while pressed unless setEnableScale(false). The node may not be null.
    [[nodiscard]] static engine::RefPtr<Button> create(engine::Node* picture, Callback onTap);

    ~Button() override;

    // False when the picture could not be loaded: the button shows the stand-in.
    bool hasPicture() const;

    // The scale is set at once and absolutely: a scale given by other means is replaced at the
    // first press. Set scale normal too for another resting size.
    void selected() override;
    void unselected() override;

    virtual float getScaleNormal() const { return scaleNormal_; }
    virtual void setScaleNormal(float scale) { scaleNormal_ = scale; }
    virtual float getScaleSelect() const { return scaleSelect_; }
    virtual void setScaleSelect(float scale) { scaleSelect_ = scale; }
    // Off for the copy looks: pressing then only swaps the pictures.
    virtual bool getEnableScale() const { return enableScale_; }
    virtual void setEnableScale(bool enable) { enableScale_ = enable; }

    std::string getDescription() const override { return "Button"; }

protected:
    Button() = default;

private:
    static engine::RefPtr<Button> make(engine::Node* normal, engine::Node* selected, Callback onTap);

    float scaleNormal_ = 1.0f;
    float scaleSelect_ = 1.1f;
    bool enableScale_ = true;
    bool standIn_ = false;   // the picture was missing
};
