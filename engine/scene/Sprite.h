// Sprite: a node that draws one picture (or one frame of a sheet), tinted and faded like any node.
// A picture that cannot be loaded leaves an empty sprite that draws nothing; ask hasPicture().
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    [[nodiscard]] static RefPtr<Sprite> create();   // no picture yet
    [[nodiscard]] static RefPtr<Sprite> create(const std::string& file);
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture, Rect rectInPixels);
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(const RefPtr<Texture2D>& texture) {
        return createWithTexture(texture.get());
    }
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(const RefPtr<Texture2D>& texture, Rect rectInPixels) {
        return createWithTexture(texture.get(), rectInPixels);
    }
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
        return createWithSpriteFrame(frame.get());
    }
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    // Changing the picture gives the sprite the new picture's full size.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    void setTexture(const RefPtr<Texture2D>& texture) { setTexture(texture.get()); }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const RefPtr<SpriteFrame>& frame) { setSpriteFrame(frame.get()); }
    void setSpriteFrame(const std::string& frameName);
    Texture2D* getTexture() const { return texture_.get(); }
    RefPtr<SpriteFrame> getSpriteFrame() const;   // the current texture and rectangle
    // The part of the texture shown, in pixels from its top left; the content size becomes its size.
    void setTextureRect(Rect rectInPixels);
    Rect getTextureRect() const { return textureRect_; }
    bool hasPicture() const { return texture_ != nullptr; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getDescription() const override { return "Sprite"; }

protected:
    Sprite();
    // The quad for the current picture under the given transform and colour (premultiplied).
    void buildQuad(const DrawState& state, Quad& quad) const;

    RefPtr<Texture2D> texture_;
    Rect textureRect_;
    // The frame shown, when the picture came from one: an animation asking for the current frame
    // at each loop gets it back instead of a new one.
    RefPtr<SpriteFrame> frame_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
