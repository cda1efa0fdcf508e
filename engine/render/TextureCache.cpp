#include "engine/render/TextureCache.h"

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/system/Worker.h"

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
    return texture;
}

RefPtr<Texture2D> TextureCache::addImage(const Image& image, const std::string& key) {
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    textures_.emplace(key, texture);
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
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAll() { textures_.clear(); }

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
