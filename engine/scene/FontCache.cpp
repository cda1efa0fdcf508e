/*
 * Turns a font name and a pixel size into an open FreeType face in two steps, each with its own
 * map. resolve() settles which file a name stands for, trying a font file name first, then the
 * families given to addFontFile, then fontconfig where the build has it. getFace() opens that file
 * at the asked size and keeps the face for later calls. clear() empties both maps but leaves the
 * shipped families, so names are looked up afresh afterwards.
 */
#include "engine/scene/FontCache.h"

#include <cmath>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {

namespace {

// The name must be longer than the extension, so a bare ".ttf" is treated as a family name, and so
// is a mixed-case ending such as "x.Ttf".
bool looksLikeFontFile(const std::string& name) {
    for (const char* extension : {".ttf", ".otf", ".ttc", ".TTF", ".OTF", ".TTC"}) {
        const std::string ext(extension);
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return true;
    }
    return false;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 names pass through intact.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

FontCache& FontCache::getInstance() {
    static FontCache cache;
    return cache;
}

// Faces go before the library: FT_Done_FreeType frees the faces still open, and releasing them
// after it would touch freed memory.
FontCache::~FontCache() {
    clear();
    if (library_) FT_Done_FreeType(library_);
#ifndef __EMSCRIPTEN__
    if (fontconfigReady_) FcFini();
#endif
}

void FontCache::clear() {
    for (auto& [key, face] : faces_) FT_Done_Face(face);
    faces_.clear();
    files_.clear();
}

void FontCache::addFontFile(const std::string& family, const std::string& fileName) {
    shipped_[lowerAscii(family)] = fileName;
    clear();   // faces opened for the family before now came from elsewhere
}

bool FontCache::ensureLibrary(std::string& error) {
    if (library_) return true;
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error = "FreeType cannot start";
        return false;
    }
    return true;
}

// Failures are stored too, with their error text, so a missing font is searched for and logged
// once per spelling until clear(). The returned reference survives later insertions because
// std::map does not move its elements.
const FontCache::FontFile& FontCache::resolve(const std::string& fontName) {
    auto found = files_.find(fontName);
    if (found != files_.end()) return found->second;
    FontFile file;
    if (looksLikeFontFile(fontName)) {
        file.path = FileUtils::getInstance().fullPathForFilename(fontName);
        if (file.path.empty()) file.error = "font file '" + fontName + "' not found";
        file.family = fontName;
        return files_.emplace(fontName, file).first->second;
    }
    if (auto shipped = shipped_.find(lowerAscii(fontName)); shipped != shipped_.end()) {
        file.path = FileUtils::getInstance().fullPathForFilename(shipped->second);
        file.family = fontName;
        if (!file.path.empty()) return files_.emplace(fontName, file).first->second;
        log::warn("Label: the font file '", shipped->second, "' of '", fontName, "' is missing");
    }
#ifdef __EMSCRIPTEN__
    file.error = "no font file is shipped for '" + fontName + "'";
    return files_.emplace(fontName, file).first->second;
#else
    if (!fontconfigReady_) fontconfigReady_ = FcInit() == FcTrue;
    FcPattern* pattern = fontconfigReady_ ? FcNameParse(reinterpret_cast<const FcChar8*>(fontName.c_str())) : nullptr;
    if (!pattern) {
        file.error = fontconfigReady_ ? "font name '" + fontName + "' is not understood by fontconfig"
                                      : "fontconfig cannot start";
        return files_.emplace(fontName, file).first->second;
    }
    // Asks for scalable fonts before the substitutions run, since a bitmap font exists only in
    // fixed sizes.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        file.path = reinterpret_cast<const char*>(path);
        int index = 0;
        // A collection file holds several faces; the index picks the matched one.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            file.family = reinterpret_cast<const char*>(family);
    } else {
        file.error = "no installed font matches '" + fontName + "'";
    }
    // path and family point into match, so they had to be copied before this.
    if (match) FcPatternDestroy(match);
    if (!file.path.empty() && lowerAscii(file.family) != lowerAscii(fontName))
        log::info("Label: font '", fontName, "' is shown as '", file.family, "'");
    return files_.emplace(fontName, file).first->second;
#endif
}

FT_FaceRec_* FontCache::getFace(const std::string& fontName, float pixelSize, std::string& error) {
    // Written as a negation so that NaN is refused as well.
    if (!(pixelSize > 0) || pixelSize > 4096) {
        error = "font size " + std::to_string(pixelSize) + " is not usable";
        return nullptr;
    }
    // Sizes are compared in 1/64 pixel steps: 12.5 gives 800, and 12.501 rounds to 800 too and
    // shares that face.
    const long size64 = std::lround(pixelSize * 64);
    const auto key = std::make_pair(fontName, size64);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (!ensureLibrary(error)) return nullptr;
    const FontFile& file = resolve(fontName);
    if (file.path.empty()) {
        error = file.error;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.path.c_str(), file.index, &face) != 0) {
        error = "cannot open font file '" + file.path + "' for '" + fontName + "'";
        return nullptr;
    }
    if (FT_Set_Char_Size(face, 0, size64, 72, 72) != 0) {   // 72 dpi: one point is one pixel
        // The face is not in faces_ yet, so clear() would never release it.
        FT_Done_Face(face);
        error = "font '" + fontName + "' cannot be scaled to " + std::to_string(pixelSize);
        return nullptr;
    }
    faces_.emplace(key, face);
    return face;
}

std::string FontCache::getResolvedFamily(const std::string& fontName) {
    std::string error;
    if (!ensureLibrary(error)) return "";
    const FontFile& file = resolve(fontName);
    return file.path.empty() ? "" : file.family;
}

}  // namespace engine
