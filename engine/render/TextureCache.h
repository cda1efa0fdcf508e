// TextureCache: loads pictures by file name through the search paths, once; later loads of the
// same name share the texture. A file that cannot be loaded gives null and one log line.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();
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
