/*
 * Pairs a texture with a pixel rectangle to make a sprite frame. Loading by file name ends in the
 * same path as a ready texture, and both give null when there is no texture, so callers must check
 * the result.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/system/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& file, Rect rectInPixels) {
    RefPtr<Texture2D> texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;   // the cache logged the file
    return createWithTexture(texture.get(), rectInPixels);
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture2D* texture, Rect rectInPixels) {
    if (!texture) {
        log::warn("SpriteFrame: no texture given");
        return nullptr;
    }
    RefPtr<SpriteFrame> frame(new SpriteFrame());
    frame->texture_ = texture;
    frame->rect_ = rectInPixels;
    return frame;
}

}  // namespace engine
