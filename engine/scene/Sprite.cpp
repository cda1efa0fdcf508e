/*
 * Keeps a texture and the rectangle of it to show, and turns them into one tinted quad per draw.
 * Every change of picture passes through setTextureRect, which also resizes the node to the
 * rectangle. draw has buildQuad work out corners, texture coordinates and colours under the given
 * state, then hands the quad to the renderer.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {
// Product of two 0 to 255 factors, rounded to the nearest: 100 and 130 give 13127 / 255 = 51,
// where plain division would give 50.
uint8_t multiply255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Sprite> Sprite::create() { return RefPtr<Sprite>(new Sprite()); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(file);   // a missing file was logged by the cache; the sprite stays empty
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, Rect rectInPixels) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texture);
    // setTexture has just selected the full picture, so the narrower rectangle must come second;
    // without a texture it is ignored.
    if (texture) sprite->setTextureRect(rectInPixels);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    RefPtr<Texture2D> texture = TextureCache::getInstance().addImage(file);
    setTexture(texture.get());
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        // The cast picks the pointer overload, since a bare nullptr could also convert to the
        // others.
        setTexture(static_cast<Texture2D*>(nullptr));
        return;
    }
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect());
    // Must follow setTextureRect, which clears frame_.
    frame_ = frame;
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    // An unknown name (logged by the cache) leaves the current picture.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName)) setSpriteFrame(frame);
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    if (frame_) return frame_;
    // After setTexture or setTextureRect no frame is remembered, so each call makes a new one.
    return SpriteFrame::createWithTexture(texture_.get(), textureRect_);
}

void Sprite::setTextureRect(Rect rectInPixels) {
    frame_.reset();
    textureRect_ = rectInPixels;
    setContentSize(rectInPixels.size);
}

// Needs a texture, which draw checks for before calling.
void Sprite::buildQuad(const DrawState& state, Quad& quad) const {
    float w = contentSize_.width, h = contentSize_.height;
    const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};

    // Texture rectangles count from the picture's top left; v = 0 is its top row.
    float left = texture_->getU(textureRect_.getMinX()), right = texture_->getU(textureRect_.getMaxX());
    float top = texture_->getV(textureRect_.getMinY()), bottom = texture_->getV(textureRect_.getMaxY());
    // Flipping swaps texture coordinates only, so the corners and the content size stay put.
    if (flippedX_) std::swap(left, right);
    if (flippedY_) std::swap(top, bottom);
    // For an upside-down texture v is mirrored: a top of 0 and a bottom of 0.25 become 1 and 0.75.
    if (texture_->isFlippedVertically()) {
        top = 1 - top;
        bottom = 1 - bottom;
    }
    // Same corner order as local: the two at y = 0 come first and take the bottom v, the two at
    // the full height take the top.
    const float u[4] = {left, right, left, right};
    const float v[4] = {bottom, bottom, top, top};

    uint8_t alpha = multiply255(opacity_, state.opacity);
    // Each colour is tinted by the state, then scaled by the final alpha: white at opacity 128
    // under a full white state gives 128 in all four channels.
    uint8_t red = multiply255(multiply255(color_.r, state.color.r), alpha);
    uint8_t green = multiply255(multiply255(color_.g, state.color.g), alpha);
    uint8_t blue = multiply255(multiply255(color_.b, state.color.b), alpha);
    for (int i = 0; i < 4; ++i) {
        Vec2 p = state.transform.apply(local[i]);
        quad.corners[i] = Vertex{p.x, p.y, u[i], v[i], red, green, blue, alpha};
    }
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    Quad quad;
    buildQuad(state, quad);
    renderer.drawQuad(texture_.get(), blend_, quad);
}

}  // namespace engine
