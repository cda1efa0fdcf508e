// Renderer: draws what the scene graph submits, on OpenGL ES 3.0, batching consecutive quads and
// triangles that share texture, blend and clip state into one draw call. Nodes submit vertices in
// the current target's design units; flush() happens on any state change and at the end of a
// target or frame. Once a scene is steady it allocates nothing per frame.
//
// A screen frame (beginFrame to endFrame) is gathered first and drawn at its end, and only when
// it would change the screen (for the window's own framebuffer see setWindowShownOnlyWhenDrawn):
// when its clears, clips, batches and vertices are those of the frame on screen, with the same
// view, and no texture has changed since, GL sees nothing of it (no draw call; the framebuffer
// keeps the picture, and a host need not present it). Into a framebuffer object (which keeps
// its pixels), a frame that differs from the one on screen only in vertices (things moved,
// particles) is drawn only inside the rectangle around what changed, with the same triangles, so
// its pixels are those a full draw gives. Draws hidden under an opaque quad that covers the whole
// screen are left out. Reading pixels, a fence, a render texture drawn or a texture about to
// change in the middle of a frame send what was gathered so far first, so every result is what
// drawing at once would have given.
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

    // Whether a new texture or render target asks GL at once if it was made (glGetError,
    // glCheckFramebufferStatus). Each ask waits for the GPU to catch up; where GL runs in another
    // process (a browser's WebGL) that wait costs tens of milliseconds a picture, and a failed
    // allocation there loses the context instead, which the host handles. On by default.
    static void setCheckEachAllocation(bool check);
    static bool checksEachAllocation();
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
    // textureName: the texture the framebuffer draws into, when it has one (a frame showing it
    // then draws again only where it shows it); 0 when unknown.
    void pushTarget(uint32_t fbo, int pixelsWide, int pixelsHigh, uint32_t textureName = 0);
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

    // Counters of the last finished frame (beginFrame to endFrame), for benchmarks and tests.
    uint32_t getDrawCallsLastFrame() const { return drawCallsLastFrame_; }
    uint32_t getQuadsLastFrame() const { return verticesLastFrame_ / 4; }
    // Whether it went to GL (false: it showed what the screen already showed).
    bool wasLastFrameDrawn() const { return lastFrameDrawn_; }
    // Fragments per screen pixel it drew: the area of its triangles inside the screen over the
    // screen's (0 when it was not drawn).
    float getOverdrawLastFrame() const { return overdrawLastFrame_; }
    uint64_t getFramesDrawn() const;
    uint64_t getFramesUnchanged() const;
    uint64_t getFramesDrawnInPart() const;   // of the frames drawn, those drawn only where they changed

    // The screen's pixels are no longer the last frame's (a window uncovered or resized, a new
    // framebuffer): the next frame is drawn whatever it holds.
    void invalidateScreen();
    // Frames into a framebuffer object that change nothing draw nothing. Into the window's own
    // framebuffer (0) they are drawn, as a view may show it after every frame, unless the host
    // says it shows only the frames that drew (wasLastFrameDrawn).
    void setWindowShownOnlyWhenDrawn(bool onlyWhenDrawn);
    // Some texture's pixels changed behind the renderer's back (a texture made with a name GL may
    // have used before): the next frame is drawn.
    static void texturesChanged();

    Size getTargetDesignSize() const;

    // A texture is about to be deleted or rewritten: draws already submitted with it go out first.
    static void textureWillChange(uint32_t textureName);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t drawCallsLastFrame_ = 0;
    uint32_t verticesLastFrame_ = 0;
    bool lastFrameDrawn_ = false;
    float overdrawLastFrame_ = 0;
};

}  // namespace engine
