// RenderTarget: an off-screen GL framebuffer with an RGBA8 colour texture (premultiplied) and a
// 24-bit depth / 8-bit stencil buffer, so nothing outside render/ touches GL objects. create()
// gives null and one log line when the driver cannot make it (a bad size, an incomplete buffer).
#pragma once

#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class RenderTarget final : public Ref {
public:
    [[nodiscard]] static RefPtr<RenderTarget> create(int pixelsWide, int pixelsHigh);
    ~RenderTarget() override;

    uint32_t getFramebuffer() const { return framebuffer_; }
    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // Copies the picture, pixel for pixel, to the bottom left of another framebuffer (0: the
    // window's), as a window that draws into a picture of its own shows it.
    void copyTo(uint32_t framebuffer) const;

private:
    RenderTarget() = default;
    bool init(int pixelsWide, int pixelsHigh);

    uint32_t framebuffer_ = 0;
    uint32_t depthStencil_ = 0;
    RefPtr<Texture2D> texture_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
};

}  // namespace engine
