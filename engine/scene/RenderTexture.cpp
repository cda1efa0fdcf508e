#include "engine/scene/RenderTexture.h"

#include <GLES3/gl3.h>

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
Renderer& sharedRenderer() { return Director::getInstance()->getRenderer(); }
}

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::warn("RenderTexture: bad size ", width, "x", height);
        return nullptr;
    }
    RefPtr<RenderTexture> renderTexture(new RenderTexture());
    if (!renderTexture->initBuffers(width, height)) return nullptr;
    return renderTexture;
}

bool RenderTexture::initBuffers(int width, int height) {
    texture_ = Texture2D::createWithPremultipliedPixels(nullptr, width, height);
    if (!texture_) return false;   // logged
    // GL puts the first row drawn at v = 0: the picture's bottom.
    texture_->setFlippedVertically(true);

    GLint previousFramebuffer = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("RenderTexture: a ", width, "x", height, " framebuffer is incomplete (0x", std::hex, status, ")");
        return false;   // the destructor frees what was made
    }
    width_ = width;
    height_ = height;

    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    sprite_ = Sprite::createWithTexture(texture_.get());
    sprite_->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
    addChild(sprite_.get());
    clear(0, 0, 0, 0);   // starts transparent
    return true;
}

RenderTexture::~RenderTexture() {
    if (begun_) {
        log::warn("RenderTexture: destroyed between begin() and end()");
        end();
    }
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
}

Texture2D* RenderTexture::getTexture() const { return texture_.get(); }

void RenderTexture::begin() {
    if (begun_) {
        log::warn("RenderTexture: begin() while already begun; ignored");
        return;
    }
    sharedRenderer().pushTarget(framebuffer_, width_, height_);
    begun_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    sharedRenderer().clear(Color4F{r, g, b, a});
}

void RenderTexture::end() {
    if (!begun_) {
        log::warn("RenderTexture: end() without begin(); ignored");
        return;
    }
    sharedRenderer().popTarget();
    begun_ = false;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (begun_) {
        sharedRenderer().clear(Color4F{r, g, b, a});
        return;
    }
    begin();
    sharedRenderer().clear(Color4F{r, g, b, a});
    end();
}

Image RenderTexture::readPixels() {
    Renderer& renderer = sharedRenderer();
    if (!renderer.isReady()) {
        log::warn("RenderTexture: no renderer to read pixels with");
        return Image();
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
    if (!begun_) renderer.pushTarget(framebuffer_, width_, height_);
    renderer.readPixels(0, 0, width_, height_, pixels.data());
    if (!begun_) renderer.popTarget();
    return Image(width_, height_, std::move(pixels));
}

namespace {

// The full path a save goes to: a name is in the writable directory, a full path is kept.
// Empty (logged) when there is nowhere to save.
std::string savePathFor(const std::string& fileName) {
    if (fileName.empty()) {
        log::warn("RenderTexture: saveToFile needs a file name");
        return {};
    }
    if (fileName.front() == '/') return fileName;
    std::string folder = FileUtils::getInstance().getWritablePath();
    return folder.empty() ? std::string() : folder + fileName;   // FileUtils logged why
}

}  // namespace

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback done) {
    std::string fullPath = savePathFor(fileName);
    if (fullPath.empty()) return false;
    // Kept alive until the pixels are copied: a picture made only to be saved may have no other owner.
    RefPtr<RenderTexture> self(this);
    Director::getInstance()->runAfterDraw([self, fullPath, withAlpha, done = std::move(done)]() mutable {
        auto picture = std::make_shared<const Image>(self->readPixels());
        if (picture->isEmpty()) {
            log::warn("RenderTexture: nothing to save to '", fullPath, "'");
            if (done) done(false, fullPath);
            return;
        }
        savePixelsToFile(std::move(picture), fullPath, withAlpha, std::move(done));
    });
    return true;
}

bool RenderTexture::savePixelsToFile(std::shared_ptr<const Image> premultiplied, const std::string& fileName,
                                     bool withAlpha, SaveCallback done) {
    std::string fullPath = savePathFor(fileName);
    if (fullPath.empty() || !premultiplied || premultiplied->isEmpty()) return false;
    // `done` may hold references that are not thread-safe: it is only moved on the worker,
    // never copied or destroyed there.
    Director::getInstance()->runInBackground([premultiplied = std::move(premultiplied), fullPath, withAlpha,
                                              done = std::move(done)]() mutable {
        Image straight(premultiplied->getWidth(), premultiplied->getHeight(), premultiplied->getData());
        premultiplied.reset();   // the caller's copy may be the last: let it go from here
        std::vector<uint8_t>& pixels = straight.getData();
        Image::unpremultiply(pixels.data(), pixels.size() / 4);
        bool ok = straight.savePngAtomically(fullPath, withAlpha);   // logs a failure
        Director::getInstance()->postToMainThread([ok, fullPath, done = std::move(done)]() {
            if (ok) trace::emit("picture", {{"path", fullPath}});
            if (done) done(ok, fullPath);
        });
    });
    return true;
}

void RenderTexture::visit(Renderer& renderer, const DrawState& parentState) {
    // While being drawn into, the texture cannot also be read to show it.
    if (begun_) return;
    Node::visit(renderer, parentState);
}

}  // namespace engine
