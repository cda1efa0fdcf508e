// EglContext: an OpenGL ES 3.0 context with no window (EGL surfaceless platform) and an
// off-screen framebuffer of a given size, RGBA8 colour with a 24-bit depth / 8-bit stencil buffer.
// The headless host and the tests draw into it. create() gives null and one log line on failure.
// Every instance uses the process's one GL context, which lives until the process ends, so
// textures, buffers and the shared renderer work whichever instance made them; each instance
// has its own framebuffer.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class EglContext {
public:
    static std::unique_ptr<EglContext> create(int pixelsWide, int pixelsHigh);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    // Replaces the framebuffer's storage; its content is then undefined. False on failure.
    bool resize(int pixelsWide, int pixelsHigh);
    // Waits until the driver has drawn everything asked of it. With no window there is no swap to
    // end a frame, so a host that never waits lets a software driver queue frame after frame.
    void finishFrame();

    uint32_t getFramebuffer() const { return framebuffer_; }   // the GL framebuffer to draw into
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

private:
    EglContext() = default;
    bool createFramebuffer(int pixelsWide, int pixelsHigh);
    void destroyFramebuffer();

    uint32_t framebuffer_ = 0;
    uint32_t colorBuffer_ = 0;
    uint32_t depthStencilBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
