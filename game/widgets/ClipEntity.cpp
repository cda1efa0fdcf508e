/*
 * Draws a filled rectangle as the stencil, which decides where the children show. Both size
 * setters read the content size and direction, work out the four edges and pass them to
 * drawWindow, which stores the rectangle and redraws the shape.
 */
#include "game/widgets/ClipEntity.h"

#include "engine/scene/DrawNode.h"

using engine::RefPtr;
using engine::Vec2;

RefPtr<ClipEntity> ClipEntity::create(float width, float height) {
    RefPtr<ClipEntity> entity(new ClipEntity());
    entity->direction_ = LEFT_TOP;
    RefPtr<engine::DrawNode> shape = engine::DrawNode::create();
    entity->stencilShape_ = shape.get();
    entity->setStencil(shape.get());
    // Must come before setWidth and setHeight, which measure their edges from the content size.
    entity->setContentSize(engine::Size(width, height));
    entity->setWidth(width);
    entity->setHeight(height);
    return entity;
}

void ClipEntity::setWidth(float width) {
    width_ = width;
    float cw = getContentSize().width, ch = getContentSize().height;
    // With content width 100 and width 40, a left direction gives -50 to -10, a right one 10 to 50
    // and CENTER -20 to 20.
    float left = -cw / 2, right = width - cw / 2;
    if (direction_ == RIGHT_TOP || direction_ == RIGHT_BOTTOM) {
        left = cw / 2 - width;
        right = cw / 2;
    } else if (direction_ == CENTER) {
        left = -width / 2;
        right = width / 2;
    }
    drawWindow(left, right, -ch / 2, ch / 2);
}

void ClipEntity::setHeight(float height) {
    height_ = height;
    float cw = getContentSize().width, ch = getContentSize().height;
    // With content height 100 and height 30, a top direction gives 20 to 50, a bottom one -50 to
    // -20.
    float bottom = ch / 2 - height, top = ch / 2;
    if (direction_ == LEFT_BOTTOM || direction_ == RIGHT_BOTTOM) {
        bottom = -ch / 2;
        top = height - ch / 2;
    } else if (direction_ == CENTER) {
        bottom = -height / 2;
        top = height / 2;
    }
    drawWindow(-cw / 2, cw / 2, bottom, top);
}

void ClipEntity::drawWindow(float left, float right, float bottom, float top) {
    window_ = engine::Rect(left, bottom, right - left, top - bottom);
    if (!stencilShape_) return;
    stencilShape_->clear();
    const Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    const engine::Color4F white{1, 1, 1, 1};
    stencilShape_->drawPolygon(corners, 4, white, 1, white);
}
