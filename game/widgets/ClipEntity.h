// ClipEntity: a rectangular window; its children are drawn only inside a rectangle centred on the
// entity's own origin (where it is positioned), not on its content box. The rectangle can be
// narrowed or shortened from one side; the direction says which edges stay. Needs the stencil buffer.
#pragma once

#include "engine/scene/ClippingNode.h"

namespace engine {
class DrawNode;
}

class ClipEntity : public engine::ClippingNode {
public:
    // Which edges a reduced width / height keeps.
    enum DIRECTION {
        LEFT_TOP = 0,       // width kept at the left edge, height at the top edge
        LEFT_BOTTOM = 1,
        RIGHT_TOP = 2,
        RIGHT_BOTTOM = 3,
        CENTER = 4,         // both centred
    };

    // A full window from (-width/2, -height/2) to (width/2, height/2) around the entity's origin.
    [[nodiscard]] static engine::RefPtr<ClipEntity> create(float width, float height);

    // Each redraws the whole window with only its own dimension reduced; the last call wins.
    void setWidth(float width);
    void setHeight(float height);
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }

    // Takes effect at the next setWidth / setHeight.
    virtual DIRECTION getDirection() const { return direction_; }
    virtual void setDirection(DIRECTION direction) { direction_ = direction; }

    // The window now, in the entity's own coordinates.
    engine::Rect getWindowRect() const { return window_; }

    std::string getDescription() const override { return "ClipEntity"; }

protected:
    ClipEntity() = default;

private:
    void drawWindow(float left, float right, float bottom, float top);

    DIRECTION direction_ = LEFT_TOP;
    float width_ = 0;
    float height_ = 0;
    engine::Rect window_;
    engine::DrawNode* stencilShape_ = nullptr;   // owned as the stencil
};
