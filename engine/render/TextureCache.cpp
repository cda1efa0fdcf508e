#include "engine/render/TextureCache.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/system/Worker.h"
#include "engine/render/Renderer.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

// File textures are keyed by full path, so two names of one file share a texture and a
// search path put in front later finds its own file.
RefPtr<Texture2D> TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        log::warn("TextureCache: no file name given");
        return nullptr;
    }
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
    if (fullPath.empty()) {
        log::warn("TextureCache: cannot find '", file, "'");
        return nullptr;
    }
    if (auto found = textures_.find(fullPath); found != textures_.end()) return found->second;
    Image image;
    if (!image.loadFile(fullPath)) return nullptr;   // Image logged why
    RefPtr<Texture2D> texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    texture->setPath(fullPath);
    textures_.emplace(fullPath, texture);
    remember(texture);
    return texture;
}

RefPtr<Texture2D> TextureCache::addImage(const Image& image, const std::string& key) {
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    textures_.emplace(key, texture);
    remember(texture);
    return texture;
}

RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const {
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(key);
    if (fullPath.empty()) return nullptr;
    auto found = textures_.find(fullPath);
    return found != textures_.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) > 0) return;
    std::string fullPath = FileUtils::getInstance().fullPathForFilename(key);
    if (!fullPath.empty()) textures_.erase(fullPath);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            if (it->second->getPage()) repackAll_ = true;   // its page now holds a hole
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(fresh_, [](const RefPtr<Texture2D>& texture) { return texture->referenceCount() == 1; });
}

void TextureCache::removeAll() {
    textures_.clear();
    fresh_.clear();
    lastPages_.clear();
    repackAll_ = false;
}

void TextureCache::remember(const RefPtr<Texture2D>& texture) {
    if (pageSizeLimit_ > 0) fresh_.push_back(texture);
}

// --- Pages ---

namespace {

constexpr int kEdge = 1;   // repeated edge pixels around each picture in a page

struct Placement {
    RefPtr<Texture2D> picture;
    int page = 0;
    int x = 0, y = 0;   // the picture's top-left pixel in its page
};

// Lays pictures out in pages of at most limit x limit pixels, tallest first, each at the lowest
// place along the page's skyline (the top edge of what is placed so far) where it fits.
// sizes: each page's extent.
std::vector<Placement> placePictures(std::vector<RefPtr<Texture2D>> pictures, int limit, std::vector<Size>& sizes) {
    std::stable_sort(pictures.begin(), pictures.end(), [](const RefPtr<Texture2D>& a, const RefPtr<Texture2D>& b) {
        if (a->getPixelsHigh() != b->getPixelsHigh()) return a->getPixelsHigh() > b->getPixelsHigh();
        if (a->getPixelsWide() != b->getPixelsWide()) return a->getPixelsWide() > b->getPixelsWide();
        return a->getPath() < b->getPath();
    });
    struct Step {
        int x, wide, y;   // a run of the skyline: from x, wide pixels, filled up to y
    };
    std::vector<Placement> placed;
    std::vector<Step> skyline{{0, limit, 0}};
    int page = 0, pageWide = 0, pageHigh = 0;
    sizes.clear();
    for (size_t next = 0; next < pictures.size();) {
        RefPtr<Texture2D>& picture = pictures[next];
        const int wide = picture->getPixelsWide() + 2 * kEdge, high = picture->getPixelsHigh() + 2 * kEdge;
        int bestY = limit, bestX = 0;
        size_t bestStep = skyline.size();
        for (size_t i = 0; i < skyline.size(); ++i) {
            const int x = skyline[i].x;
            if (x + wide > limit) break;
            int y = 0;
            for (size_t j = i; j < skyline.size() && skyline[j].x < x + wide; ++j) y = std::max(y, skyline[j].y);
            if (y + high <= limit && y < bestY) {
                bestY = y;
                bestX = x;
                bestStep = i;
            }
        }
        if (bestStep == skyline.size()) {   // no room left: the next page
            sizes.emplace_back(static_cast<float>(pageWide), static_cast<float>(pageHigh));
            ++page;
            skyline = {{0, limit, 0}};
            pageWide = pageHigh = 0;
            continue;
        }
        // The new run covers [bestX, bestX + wide); runs under it shrink or go.
        std::vector<Step> raised;
        raised.reserve(skyline.size() + 2);
        for (const Step& step : skyline) {
            const int end = step.x + step.wide;
            if (end <= bestX || step.x >= bestX + wide) {
                raised.push_back(step);
                continue;
            }
            if (step.x < bestX) raised.push_back({step.x, bestX - step.x, step.y});
            if (step.x <= bestX) raised.push_back({bestX, wide, bestY + high});
            if (end > bestX + wide) raised.push_back({bestX + wide, end - bestX - wide, step.y});
        }
        skyline = std::move(raised);
        placed.push_back(Placement{std::move(picture), page, bestX + kEdge, bestY + kEdge});
        pageWide = std::max(pageWide, bestX + wide);
        pageHigh = std::max(pageHigh, bestY + high);
        ++next;
    }
    if (!placed.empty()) sizes.emplace_back(static_cast<float>(pageWide), static_cast<float>(pageHigh));
    return placed;
}

// Copies a picture and its repeated edges from the bound read framebuffer (the picture at
// (fromX, fromY)) to the bound draw framebuffer at (x, y).
void copyWithEdges(int fromX, int fromY, int wide, int high, int x, int y) {
    auto blit = [](int sx, int sy, int w, int h, int dx, int dy) {
        glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    };
    blit(fromX, fromY, wide, high, x, y);
    // Each side once, then each corner pixel: what clamping to the edge gave the picture alone.
    const int lastX = fromX + wide - 1, lastY = fromY + high - 1;
    blit(fromX, fromY, 1, high, x - 1, y);
    blit(lastX, fromY, 1, high, x + wide, y);
    blit(fromX, fromY, wide, 1, x, y - 1);
    blit(fromX, lastY, wide, 1, x, y + high);
    blit(fromX, fromY, 1, 1, x - 1, y - 1);
    blit(lastX, fromY, 1, 1, x + wide, y - 1);
    blit(fromX, lastY, 1, 1, x - 1, y + high);
    blit(lastX, lastY, 1, 1, x + wide, y + high);
}

}  // namespace

void TextureCache::packNewPictures(bool sceneOnItsWay) {
    std::vector<RefPtr<Texture2D>> pictures;
    for (RefPtr<Texture2D>& texture : fresh_)
        if (texture->referenceCount() > 1) pictures.push_back(std::move(texture));
    fresh_.clear();
    if (pageSizeLimit_ <= 0 || (pictures.empty() && !repackAll_)) return;
    if (repackAll_) {
        // Pictures left pages: every picture still here is packed again, the holes closed.
        pictures.clear();
        for (const auto& [key, texture] : textures_) pictures.push_back(texture);
    } else if (!sceneOnItsWay) {
        // Pictures loaded later in a scene join the pages made last. The pictures of a scene on
        // its way, while the one before still shows, get pages of their own (both together
        // would hold the two scenes twice over while copied); all are packed together once the
        // scene before has left.
        for (const auto& [key, texture] : textures_)
            if (std::find(lastPages_.begin(), lastPages_.end(), texture->getPage()) != lastPages_.end())
                pictures.push_back(texture);
    }
    repackAll_ = false;
    // Keys of one texture may repeat (a file under two names shares its texture).
    std::sort(pictures.begin(), pictures.end(),
              [](const RefPtr<Texture2D>& a, const RefPtr<Texture2D>& b) { return a.get() < b.get(); });
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const int limit = std::min(pageSizeLimit_, static_cast<int>(maxSize));
    // Pictures too large for a page, and pictures drawn upside down, keep their own textures.
    std::erase_if(pictures, [&](const RefPtr<Texture2D>& texture) {
        return texture->isFlippedVertically() || texture->getPixelsWide() + 2 * kEdge > limit ||
               texture->getPixelsHigh() + 2 * kEdge > limit;
    });
    if (pictures.empty()) return;

    std::vector<Size> sizes;
    std::vector<Placement> placed = placePictures(std::move(pictures), limit, sizes);
    std::vector<RefPtr<Texture2D>> pages;
    for (Size size : sizes) {
        RefPtr<Texture2D> page = Texture2D::createWithPremultipliedPixels(
            nullptr, static_cast<int>(size.width), static_cast<int>(size.height));
        if (!page) return;   // logged; the pictures keep their textures
        pages.push_back(std::move(page));
    }

    GLint readBefore = 0, drawBefore = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
    const GLboolean scissorBefore = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLuint framebuffers[2] = {0, 0};
    glGenFramebuffers(2, framebuffers);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    // Page by page: copied, then its pictures leave their old textures (an old page goes once
    // the last picture it held has moved).
    bool copied = true;
    for (size_t page = 0; page < pages.size() && copied; ++page) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pages[page]->getName(), 0);
        for (const Placement& at : placed) {
            if (at.page != static_cast<int>(page)) continue;
            const Texture2D& picture = *at.picture;
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.getName(), 0);
            if (Renderer::checksEachAllocation() &&
                (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
                 glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)) {
                copied = false;
                break;
            }
            copyWithEdges(picture.getPageX(), picture.getPageY(), picture.getPixelsWide(), picture.getPixelsHigh(),
                          at.x, at.y);
        }
        if (!copied) break;
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        for (const Placement& at : placed)
            if (at.page == static_cast<int>(page)) at.picture->moveToPage(pages[page], at.x, at.y);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBefore));
    glDeleteFramebuffers(2, framebuffers);
    if (scissorBefore) glEnable(GL_SCISSOR_TEST);
    if (!copied) log::warn("TextureCache: cannot copy pictures into a page; some keep their own textures");
    lastPages_.clear();
    for (const RefPtr<Texture2D>& page : pages) lastPages_.push_back(page.get());
}

std::shared_ptr<TextureLoad> TextureCache::loadAsync(const std::string& file, LoadCallback done) {
    auto load = std::make_shared<TextureLoad>();
    // Found now, on the main thread: the search paths are not for the worker to read.
    std::string fullPath = file.empty() || file.front() == '/' ? file : FileUtils::getInstance().fullPathForFilename(file);
    Worker::getInstance().run([load, fullPath, file, done = std::move(done)]() mutable {
        auto image = std::make_shared<Image>();
        // A load cancelled while it waited its turn is not decoded.
        if (!load->isCancelled()) {
            if (fullPath.empty())
                log::warn("TextureCache: cannot find '", file, "'");
            else if (image->loadFile(fullPath))   // logged, naming the file, when it fails
                Image::premultiply(image->getData().data(), image->getData().size() / 4);
        }
        // `done` may hold what only the main thread may touch: it goes back there even when
        // cancelled, so it is never destroyed on the worker.
        Worker::getInstance().postToMainThread([load, image, done = std::move(done)] {
            if (load->isCancelled()) return;
            RefPtr<Texture2D> texture;
            if (!image->isEmpty())
                texture = Texture2D::createWithPremultipliedPixels(image->getData().data(), image->getWidth(),
                                                                   image->getHeight());
            done(texture);
        });
    });
    return load;
}

}  // namespace engine
