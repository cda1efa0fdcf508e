#include "engine/scene/RenderTexture.h"

#include <cstring>
#include <utility>

#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/system/FileUtils.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/system/Worker.h"

namespace engine {
namespace {
Renderer& sharedRenderer() { return Renderer::getInstance(); }

// A software GL driver (llvmpipe) draws on threads, a scene of work per target, and keeps each
// scene with the textures it drew with until it reuses that scene, first free one first. A
// render texture drawn in a frame starts a second scene while the first is still drawn, so the
// driver holds more scenes, and whatever those drew with (pages a scene change then freed) stays
// allocated until much later: 24 MB after one pizza, and the peak of the next one that much
// higher. Waiting for the picture lets the driver reuse its first scene each time. Hardware
// drivers keep no such scenes and do not wait.
void letTheDriverReuseItsWork() {
    Renderer& renderer = sharedRenderer();
    if (renderer.isSoftwareDriver()) renderer.finishDrawing();
}
}  // namespace

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    RefPtr<RenderTexture> renderTexture(new RenderTexture());
    renderTexture->target_ = RenderTarget::create(width, height);   // a failure is logged there
    if (!renderTexture->target_) return renderTexture;             // draws nothing, saves nothing
    renderTexture->width_ = width;
    renderTexture->height_ = height;
    renderTexture->setAnchorPoint({0.5f, 0.5f});
    renderTexture->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    renderTexture->sprite_ = Sprite::createWithTexture(renderTexture->target_->getTexture());
    renderTexture->sprite_->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
    renderTexture->addChild(renderTexture->sprite_.get());
    renderTexture->clear(0, 0, 0, 0);   // starts transparent
    return renderTexture;
}

RenderTexture::~RenderTexture() {
    if (begun_) {
        log::warn("RenderTexture: destroyed between begin() and end()");
        end();
    }
}

Texture2D* RenderTexture::getTexture() const { return target_ ? target_->getTexture() : nullptr; }

void RenderTexture::begin() {
    if (!target_) return;
    if (begun_) {
        log::warn("RenderTexture: begin() while already begun; ignored");
        return;
    }
    sharedRenderer().pushTarget(target_->getFramebuffer(), width_, height_, target_->getTexture()->getName());
    begun_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (!target_) return;
    begin();
    sharedRenderer().clear(Color4F{r, g, b, a});
}

void RenderTexture::end() {
    if (!target_) return;
    if (!begun_) {
        log::warn("RenderTexture: end() without begin(); ignored");
        return;
    }
    sharedRenderer().popTarget();
    begun_ = false;
    letTheDriverReuseItsWork();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (!target_) return;
    if (begun_) {
        sharedRenderer().clear(Color4F{r, g, b, a});
        return;
    }
    begin();
    sharedRenderer().clear(Color4F{r, g, b, a});
    end();
}

Image RenderTexture::readPixels() {
    if (!target_) return Image();
    Renderer& renderer = sharedRenderer();
    if (!renderer.isReady()) {
        log::warn("RenderTexture: no renderer to read pixels with");
        return Image();
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
    if (!begun_) renderer.pushTarget(target_->getFramebuffer(), width_, height_);
    renderer.readPixels(0, 0, width_, height_, pixels.data());
    if (!begun_) renderer.popTarget();
    return Image(width_, height_, std::move(pixels));
}

bool RenderTexture::readRows(int top, int count, uint8_t* out) {
    if (!target_ || !out || top < 0 || count <= 0 || top + count > height_) {
        log::warn("RenderTexture: rows ", top, " to ", top + count, " of a ", width_, "x", height_,
                  " picture cannot be read");
        return false;
    }
    Renderer& renderer = sharedRenderer();
    if (!renderer.isReady()) {
        log::warn("RenderTexture: no renderer to read pixels with");
        return false;
    }
    if (!begun_) renderer.pushTarget(target_->getFramebuffer(), width_, height_);
    renderer.readPixels(0, height_ - top - count, width_, count, out);   // GL counts rows from the bottom
    if (!begun_) renderer.popTarget();
    return true;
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
    if (!target_) {
        log::warn("RenderTexture: '", fileName, "' not saved: the picture could not be made");
        return false;
    }
    std::string fullPath = savePathFor(fileName);
    if (fullPath.empty()) return false;
    // Kept alive until the pixels are copied: a picture made only to be saved may have no other owner.
    RefPtr<RenderTexture> self(this);
    Worker::getInstance().runAfterDraw([self, fullPath, withAlpha, done = std::move(done)]() mutable {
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
    Worker::getInstance().run([premultiplied = std::move(premultiplied), fullPath, withAlpha,
                                              done = std::move(done)]() mutable {
        Image straight(premultiplied->getWidth(), premultiplied->getHeight(), premultiplied->getData());
        premultiplied.reset();   // the caller's copy may be the last: let it go from here
        std::vector<uint8_t>& pixels = straight.getData();
        Image::unpremultiply(pixels.data(), pixels.size() / 4);
        bool ok = straight.savePngAtomically(fullPath, withAlpha);   // logs a failure
        Worker::getInstance().postToMainThread([ok, fullPath, done = std::move(done)]() {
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
