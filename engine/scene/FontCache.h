// FontCache: opens fonts for labels. A family the program ships (addFontFile) opens its own file,
// so text looks the same on every host; another family name is resolved through fontconfig (which
// substitutes a close family when the asked one is not installed; the browser build has none); a
// name ending in .ttf / .otf / .ttc is a font file found through the search paths. Faces are kept
// per (font, size).
#pragma once

#include <map>
#include <string>
#include <utility>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine {

class FontCache {
public:
    static FontCache& getInstance();
    ~FontCache();

    // The face at this pixel size (one design unit a pixel), or null with the reason.
    // Owned by the cache; valid until clear().
    FT_FaceRec_* getFace(const std::string& fontName, float pixelSize, std::string& error);
    // The family that fontName opened as ("Liberation Sans" for "Helvetica"), or "" if none.
    std::string getResolvedFamily(const std::string& fontName);
    void clear();
    // From now on the family `family` is the font file `fileName`, found through the search paths;
    // while that file is missing, the family is looked up as if it were not shipped.
    void addFontFile(const std::string& family, const std::string& fileName);

private:
    FontCache() = default;
    struct FontFile {
        std::string path;   // empty: nothing usable
        int index = 0;
        std::string family;
        std::string error;
    };
    const FontFile& resolve(const std::string& fontName);
    bool ensureLibrary(std::string& error);

    FT_LibraryRec_* library_ = nullptr;
    [[maybe_unused]] bool fontconfigReady_ = false;   // the browser build has no fontconfig
    std::map<std::string, std::string> shipped_;   // family, lower case -> font file name
    std::map<std::string, FontFile> files_;
    std::map<std::pair<std::string, long>, FT_FaceRec_*> faces_;   // size in 1/64 units
};

}  // namespace engine
