// TextureCache: loads pictures by file name through the search paths, once; later loads of the
// same name share the texture. A file that cannot be loaded gives null and one log line.
// loadAsync decodes a picture on the background worker instead, for pictures that come and go
// (gallery pages): the caller holds the texture, the cache does not.
//
// Pages: at the end of each frame (packNewPictures, called by the Director) the pictures the
// cache loaded during it are copied on the GPU into shared page textures, each picture with its
// edge pixels repeated once around it, and their own textures are released; a scene's pictures
// then share one page (or a few), so the renderer draws them in one call. Pictures loaded later
// join the last pages made. When pictures of a page are dropped (removeUnusedTextures after
// a scene left), every picture still in the cache is packed again, so pages hold what is shown
// and not the leftovers of scenes gone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Packs the pictures loaded since the last call, with those of the pages made last (apart
    // from them while a scene is on its way and the one before still shows), or, after pictures
    // of a page were dropped, every picture of the cache, into pages. Needs the GL context;
    // draws already submitted must be flushed.
    void packNewPictures(bool sceneOnItsWay = false);
    // Pages are at most this many pixels on a side (and no more than GL allows); 0: no pages,
    // every picture keeps its own texture.
    void setPageSizeLimit(int pixels) { pageSizeLimit_ = pixels; }
    int getPageSizeLimit() const { return pageSizeLimit_; }

private:
    void remember(const RefPtr<Texture2D>& texture);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    std::vector<RefPtr<Texture2D>> fresh_;   // loaded since the last packing
    bool repackAll_ = false;
    // The pages made by the last packing (not held, never followed: only compared with the
    // pictures' pages).
    std::vector<const Texture2D*> lastPages_;
    int pageSizeLimit_ = 2048;   // what every GLES 3 device allows
};

}  // namespace engine
