/*
 * Makes an off-screen framebuffer out of a Texture2D for colour and a renderbuffer for depth and
 * stencil, and copies its picture to other framebuffers. create() hands out a target only after
 * init() has succeeded; a half-made one is dropped, and its destructor deletes the GL objects it
 * got. The GL context must be current throughout, destruction included.
 */
#include "engine/render/RenderTarget.h"

#include <GLES3/gl3.h>

#include "engine/system/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

RefPtr<RenderTarget> RenderTarget::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log::warn("RenderTarget: bad size ", pixelsWide, "x", pixelsHigh);
        return nullptr;
    }
    RefPtr<RenderTarget> target(new RenderTarget());
    if (!target->init(pixelsWide, pixelsHigh)) return nullptr;
    return target;
}

bool RenderTarget::init(int pixelsWide, int pixelsHigh) {
    texture_ = Texture2D::createWithPremultipliedPixels(nullptr, pixelsWide, pixelsHigh);
    if (!texture_) return false;   // logged
    // GL puts the first row drawn at v = 0: the picture's bottom.
    texture_->setFlippedVertically(true);

    GLint previousFramebuffer = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    // The new storage has undefined content, so depth and stencil need a clear before anything
    // relies on them.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixelsWide, pixelsHigh);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    // Asked while the new framebuffer is still bound, as the query is about the bound one. With
    // checking switched off, it is taken as complete.
    GLenum status = Renderer::checksEachAllocation() ? glCheckFramebufferStatus(GL_FRAMEBUFFER) : GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("RenderTarget: a ", pixelsWide, "x", pixelsHigh, " framebuffer is incomplete (0x", std::hex, status,
                  ")");
        return false;   // the destructor frees what was made
    }
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    return true;
}

void RenderTarget::copyTo(uint32_t framebuffer) const {
    // Name 0 would mean the window's framebuffer as the source, so a target without its own copies
    // nothing.
    if (!framebuffer_) return;
    GLint readBefore = 0, drawBefore = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor test also cuts blits, so a leftover rectangle would let only part of the picture
    // through.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Equal rectangles mean no scaling, and only colour is copied; the other framebuffer keeps its
    // depth and stencil.
    glBlitFramebuffer(0, 0, pixelsWide_, pixelsHigh_, 0, 0, pixelsWide_, pixelsHigh_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Read and draw bindings can differ, so each is put back on its own.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBefore));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

RenderTarget::~RenderTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
}

}  // namespace engine
