// TextureCache: loads pictures by file name through the search paths, once; later loads of the
// same name share the texture. A file that cannot be loaded gives null and one log line.
// loadAsync decodes a picture on the background worker instead, for pictures that come and go
// (gallery pages): the caller holds the texture, the cache does not.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Texture2D.h"

namespace engine {

// One picture on its way from the worker. cancel() (main thread) drops it: the decode is skipped
// if it has not started, and the callback never runs.
class TextureLoad {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

class TextureCache {
public:
    static TextureCache& getInstance();

    // Decodes the file (a full path, or a name found through the search paths) on the worker,
    // premultiplies it there and makes the texture on the main thread; done(texture) runs at the
    // end of a frame, with null when the file does not load (logged, naming the file). Loads run
    // in the order asked. The texture is not kept in the cache.
    using LoadCallback = std::function<void(RefPtr<Texture2D> texture)>;
    static std::shared_ptr<TextureLoad> loadAsync(const std::string& file, LoadCallback done);

    RefPtr<Texture2D> addImage(const std::string& file);
    // Uses the decoded image under this key (e.g. a particle file's embedded picture).
    RefPtr<Texture2D> addImage(const Image& image, const std::string& key);
    RefPtr<Texture2D> getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Drops textures nobody else holds (a gallery releasing far pages).
    void removeUnusedTextures();
    void removeAll();

private:
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine
