/*
 * Provides OpenGL ES drawing without a window: sharedContext makes one display and context on
 * first use, and each EglContext adds its own framebuffer with two renderbuffers. GL calls act on
 * whatever context is current, so create, resize and the destructor call makeCurrent before they
 * make or delete anything. finishFrame does not, and waits on the context that is current at the
 * call. The framebuffer is never left bound; a caller binds getFramebuffer() before drawing.
 */
#include "engine/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>

#include "engine/system/Log.h"

namespace engine {
namespace {

// Looks for a whole word in a space-separated list: strstr finds a candidate, which counts only
// with a space or an end of the list on both sides. "EGL_KHR_image" is therefore not found in
// "EGL_KHR_image_base". A null list, which eglQueryString gives on failure, holds no extension.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

EGLDisplay openSurfacelessDisplay() {
    // Prefer the surfaceless platform explicitly; fall back to the default display, which
    // honours EGL_PLATFORM=surfaceless.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // A null entry point or a refused display is no error here; both fall through to the
        // default display.
        if (getPlatformDisplay) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY) return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

struct SharedContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// Made once; null when this machine has no usable EGL (the reason logged once).
const SharedContext* sharedContext() {
    // The static's initialiser runs once, even when several threads arrive together. A failure is
    // kept as well: later calls return the same null without trying again.
    static const SharedContext* shared = []() -> const SharedContext* {
        // Static, so that the pointer returned below stays valid for the whole process.
        static SharedContext made;
        EGLDisplay display = openSurfacelessDisplay();
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            log::error("EglContext: no EGL display (error 0x", std::hex, eglGetError(), ")");
            return nullptr;
        }
        // makeCurrent passes EGL_NO_SURFACE for both surfaces, which EGL refuses without this
        // extension.
        if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
            log::error("EglContext: the EGL display cannot make a context current without a surface");
            return nullptr;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            log::error("EglContext: OpenGL ES is not available through EGL");
            return nullptr;
        }
        // The surface type must be given as 0: left out, EGL assumes EGL_WINDOW_BIT and would
        // reject configurations that cannot draw to a window.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
            log::error("EglContext: no EGL configuration for OpenGL ES 3");
            return nullptr;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            log::error("EglContext: cannot create an OpenGL ES 3.0 context (error 0x", std::hex, eglGetError(), ")");
            return nullptr;
        }
        made.display = display;
        made.context = context;
        return &made;
    }();
    return shared;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log::error("EglContext: bad framebuffer size ", pixelsWide, "x", pixelsHigh);
        return nullptr;
    }
    if (!sharedContext()) return nullptr;
    std::unique_ptr<EglContext> result(new EglContext());
    // The context must be current before the first GL call in createFramebuffer. On failure
    // `result` is destroyed here, and its destructor finds framebuffer_ at 0.
    if (!result->makeCurrent() || !result->createFramebuffer(pixelsWide, pixelsHigh)) return nullptr;
    return result;
}

EglContext::~EglContext() {
    if (framebuffer_ && makeCurrent()) destroyFramebuffer();
}

bool EglContext::makeCurrent() {
    const SharedContext* shared = sharedContext();
    if (!shared) return false;
    // Skips a needless switch, since eglMakeCurrent also flushes the context it leaves. EGL lets a
    // context be current on one thread at a time, so the switch fails while another thread holds
    // it.
    if (eglGetCurrentContext() == shared->context) return true;
    if (!eglMakeCurrent(shared->display, EGL_NO_SURFACE, EGL_NO_SURFACE, shared->context)) {
        log::error("EglContext: cannot make the context current (error 0x", std::hex, eglGetError(), ")");
        return false;
    }
    return true;
}

void EglContext::finishFrame() { glFinish(); }

// An unchanged size returns at once and keeps the picture. False for a bad size or a failed
// makeCurrent leaves the old framebuffer in place; false from createFramebuffer leaves none, with
// both sizes at 0. After a real resize the caller must bind again, because deleting a bound
// framebuffer sets the binding back to 0.
bool EglContext::resize(int pixelsWide, int pixelsHigh) {
    if (pixelsWide == width_ && pixelsHigh == height_) return true;
    if (pixelsWide <= 0 || pixelsHigh <= 0 || !makeCurrent()) return false;
    destroyFramebuffer();
    return createFramebuffer(pixelsWide, pixelsHigh);
}

bool EglContext::createFramebuffer(int pixelsWide, int pixelsHigh) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Tested before anything is generated, so this return has no names to free.
    if (pixelsWide > maxSize || pixelsHigh > maxSize) {
        log::error("EglContext: ", pixelsWide, "x", pixelsHigh, " is larger than GL allows (", maxSize, ")");
        return false;
    }
    // Whoever draws now keeps their framebuffer and viewport.
    GLint previousFramebuffer = 0, previousRenderbuffer = 0, previousViewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthStencilBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pixelsWide, pixelsHigh);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixelsWide, pixelsHigh);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // New storage has undefined content, so it is cleared to transparent black. Clearing an
    // incomplete framebuffer would only raise a GL error.
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, pixelsWide, pixelsHigh);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Restored before the status is acted on, so that success and failure both give the caller its
    // bindings back.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::error("EglContext: the off-screen framebuffer is incomplete (0x", std::hex, status, ")");
        destroyFramebuffer();
        return false;
    }
    // Set last: a nonzero size means a complete framebuffer exists.
    width_ = pixelsWide;
    height_ = pixelsHigh;
    return true;
}

void EglContext::destroyFramebuffer() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthStencilBuffer_) glDeleteRenderbuffers(1, &depthStencilBuffer_);
    // Zeroed names make a second call harmless and tell the destructor that nothing is left to
    // delete.
    framebuffer_ = colorBuffer_ = depthStencilBuffer_ = 0;
    width_ = height_ = 0;
}

}  // namespace engine
