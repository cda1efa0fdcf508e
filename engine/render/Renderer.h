// Renderer: draws what the scene graph submits, on OpenGL ES 3.0, batching consecutive quads and
// triangles that share texture, blend and clip state into one draw call. Nodes submit vertices in
// the current target's design units; flush() happens on any state change and at the end of a
// target or frame. Once a scene is steady it allocates nothing per frame.
//
// Targets: the screen (set up by the host with beginFrame) and render textures (pushTarget /
// popTarget). Each target has its own clipping stack on its own stencil buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/DrawingFence.h"
#include "engine/render/Vertex.h"

namespace engine {

class Texture2D;

class Renderer {
public:
    // The one renderer of the process (it draws into the GL context the host made current).
    static Renderer& getInstance();
    Renderer();
    ~Renderer();

    // Needs a current GL context. Creates shaders, buffers and the 1x1 white texture; false on failure.
    bool init();
    bool isReady() const;

    // The screen: framebuffer (0 = default), its size in pixels and the design size it shows.
    void beginFrame(uint32_t framebuffer, int pixelsWide, int pixelsHigh, Size designSize);
    // The same, shown in a part of the framebuffer only (a window with bars around the picture):
    // the viewport's bottom-left pixel and its size. clear() still clears the whole framebuffer.
    void beginFrame(uint32_t framebuffer, Size designSize, int viewportX, int viewportY, int viewportWide,
                    int viewportHigh);
    void endFrame();   // flushes

    // A render texture: draws go into framebuffer fbo of width x height pixels, one unit a pixel,
    // origin bottom left. Targets nest; popTarget restores the one before.
    void pushTarget(uint32_t fbo, int pixelsWide, int pixelsHigh);
    void popTarget();

    // Clears the current target (colour non-premultiplied, 0..1; stencil to 0).
    void clear(Color4F color);
    void clearStencil();

    // Submits a textured quad (texture null: the white texture) with its blend; a quad wholly
    // outside the target is dropped.
    void drawQuad(const Texture2D* texture, BlendFunc blend, const Quad& quad);
    // Submits indexed triangles; indices refer to the given vertices.
    void drawTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                       size_t vertexCount, const uint16_t* indices, size_t indexCount);
    void flush();

    // Clipping. A clipping node calls beginClipStencil, draws its stencil node, calls
    // beginClipContent, draws its children, then endClip. Fragments of the stencil count only
    // where their alpha is above alphaThreshold (threshold 1: all of them). Nests up to 8 deep.
    void beginClipStencil(float alphaThreshold, bool inverted);
    void beginClipContent();
    void endClip();

    // Reads the current target's pixels (RGBA8 as stored, premultiplied), top row first.
    // (x, y) is the bottom-left pixel of the region, counted from the target's bottom left.
    void readPixels(int x, int y, int width, int height, uint8_t* out);
    // Sends the drawing submitted so far to the driver and marks its end: once the fence has
    // passed, readPixels of what it drew does not wait for the driver.
    DrawingFence fenceDrawing();

    // Sends everything submitted so far and waits until the driver has drawn it (a host whose next
    // frame starts when this one is drawn).
    void finishDrawing();
    // The driver draws on the CPU (llvmpipe, softpipe). False before init.
    bool isSoftwareDriver() const;

    // Counters of the last finished frame (beginFrame to endFrame), for benchmarks.
    uint32_t getDrawCallsLastFrame() const { return drawCallsLastFrame_; }
    uint32_t getQuadsLastFrame() const { return verticesLastFrame_ / 4; }

    Size getTargetDesignSize() const;

    // A texture is about to be deleted or rewritten: draws already submitted with it go out first.
    static void textureWillChange(uint32_t textureName);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t drawCallsLastFrame_ = 0;
    uint32_t verticesLastFrame_ = 0;
};

}  // namespace engine
