// SpriteFrame: a rectangle of a texture that a sprite can show (one frame of an animation or a
// picture of a sheet). The rectangle is in pixels with its origin at the top left of the texture.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // Loads the file through the texture cache; null (and one log line) when it cannot be loaded.
    [[nodiscard]] static RefPtr<SpriteFrame> create(const std::string& file, Rect rectInPixels);
    [[nodiscard]] static RefPtr<SpriteFrame> createWithTexture(Texture2D* texture, Rect rectInPixels);
    [[nodiscard]] static RefPtr<SpriteFrame> createWithTexture(const RefPtr<Texture2D>& texture, Rect rectInPixels) {
        return createWithTexture(texture.get(), rectInPixels);
    }

    Texture2D* getTexture() const { return texture_.get(); }
    Rect getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
};

}  // namespace engine
