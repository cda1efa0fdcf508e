/*
 * Rasterises text into one texture and draws it as a quad. Setters that affect the layout end in
 * updateContent(), which fetches a face from FontCache, has Layout split the text into measured
 * lines, draws the glyphs into a coverage buffer and uploads that as white pixels. Colour, opacity
 * and blend are read in draw(), so changing them needs no rebuild. Measuring and rasterising must
 * advance the pen in the same way, or alignment and wrapping no longer fit the picture.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/system/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"
#include "engine/scene/FontCache.h"

namespace engine {

namespace {

constexpr size_t kMaxTextureSide = 4096;

// UTF-8 to code points; a broken sequence becomes U+FFFD rather than stopping the text.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        // The whole sequence must lie inside the text before its continuation bytes are read. For
        // C3 A9, extra is 1 and code starts as 3; (3 << 6) | 0x29 gives U+00E9.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Skips a single byte, so a good character after a broken one survives: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

struct Line {
    std::u32string text;
    float width = 0;
};

class Layout {
public:
    explicit Layout(FT_Face face) : face_(face) {}

    // Width in pixels: advances, which FreeType gives in 1/64 pixel, plus kerning. A glyph that
    // fails to load adds no advance, just as when updateContent() draws it.
    float advanceOf(const std::u32string& text) const {
        float pen = 0;
        FT_UInt previous = 0;
        for (char32_t c : text) {
            FT_UInt glyph = FT_Get_Char_Index(face_, c);
            pen += kerning(previous, glyph);
            if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) == 0) pen += face_->glyph->advance.x / 64.0f;
            previous = glyph;
        }
        return pen;
    }

    float kerning(FT_UInt previous, FT_UInt glyph) const {
        // Glyph 0 means the start of a line or a character the font lacks; neither is kerned.
        if (!previous || !glyph || !FT_HAS_KERNING(face_)) return 0;
        FT_Vector delta{};
        FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &delta);
        return delta.x / 64.0f;
    }

    // Splits at '\n'; with a width, also at spaces (a word wider than the width breaks anywhere).
    std::vector<Line> lines(const std::u32string& text, float maxWidth) const {
        std::vector<Line> result;
        size_t start = 0;
        while (true) {
            // A '\n' at the very end still opens a line: "a\n" gives "a" and an empty one.
            size_t end = text.find(U'\n', start);
            std::u32string paragraph = text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
            if (maxWidth > 0) wrap(paragraph, maxWidth, result);
            else result.push_back({paragraph, advanceOf(paragraph)});
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
        return result;
    }

private:
    // Words join current while the line still fits. A word that does not fit closes the line and
    // is tried again with i unchanged, so the space at the break is dropped.
    void wrap(const std::u32string& paragraph, float maxWidth, std::vector<Line>& out) const {
        std::u32string current;
        size_t i = 0;
        if (paragraph.empty()) out.push_back({});
        while (i < paragraph.size()) {
            size_t wordEnd = paragraph.find(U' ', i);
            if (wordEnd == std::u32string::npos) wordEnd = paragraph.size();
            std::u32string word = paragraph.substr(i, wordEnd - i);
            std::u32string candidate = current.empty() ? word : current + U' ' + word;
            if (advanceOf(candidate) <= maxWidth || (current.empty() && word.empty())) {
                current = candidate;
            } else if (!current.empty()) {
                out.push_back({current, advanceOf(current)});
                current.clear();
                continue;   // the word starts the next line
            } else {
                // Alone and still too wide: break it where it stops fitting (at least one character).
                size_t fit = 1;
                while (fit < word.size() && advanceOf(word.substr(0, fit + 1)) <= maxWidth) ++fit;
                out.push_back({word.substr(0, fit), advanceOf(word.substr(0, fit))});
                // The rest of the word goes round again and may share its line with later words.
                // With a width of 10 and 4 per character, "abcde" becomes "ab", "cd" and "e".
                // Taking at least one character keeps the loop moving when even that is too wide.
                i += fit;
                continue;
            }
            i = wordEnd + 1;
        }
        if (!current.empty()) out.push_back({current, advanceOf(current)});
    }

    FT_Face face_;
};

}  // namespace

Label::Label() { anchorPoint_ = Vec2(0.5f, 0.5f); }

RefPtr<Label> Label::create() {
    RefPtr<Label> label(new Label());
    label->updateContent();
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                          Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // Fields are set directly, so the text is rasterised once rather than after each setter.
    RefPtr<Label> label(new Label());
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->updateContent();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContent();
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    updateContent();
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == fontSize_) return;
    fontSize_ = fontSize;
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == hAlignment_ && vAlignment == vAlignment_) return;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Negative sizes become 0, meaning not fixed, before the comparison, so -5 on an unfixed side
    // changes nothing.
    Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    updateContent();
}

void Label::updateContent() {
    // Dropped first, so each early return below leaves nothing for draw() to show.
    texture_.reset();
    lineCount_ = 0;
    std::string error;
    FT_Face face = FontCache::getInstance().getFace(fontName_, fontSize_, error);
    if (!face) {
        if (error != lastFontError_) log::warn("Label: ", error, "; showing no text");   // once, not per setString
        lastFontError_ = error;
        hasFont_ = false;
        setContentSize(dimensions_);
        return;
    }
    hasFont_ = true;
    // Forgetting the error lets the same failure be logged again if it comes back after a success.
    lastFontError_.clear();

    const FT_Size_Metrics& metrics = face->size->metrics;
    const float ascender = std::ceil(metrics.ascender / 64.0f);
    // FreeType's descender is negative, hence the sign. A line is at least ascender plus descender
    // high: 700 / 64 rounds up to 11, 180 / 64 to 3 and a height of 832 / 64 is 13, so the line
    // takes 14.
    const float descender = std::ceil(-metrics.descender / 64.0f);
    const float lineHeight = std::max(std::ceil(metrics.height / 64.0f), ascender + descender);

    Layout layout(face);
    std::vector<Line> lines = text_.empty() ? std::vector<Line>() : layout.lines(decodeUtf8(text_), dimensions_.width);
    lineCount_ = static_cast<int>(lines.size());
    float textWidth = 0;
    for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
    const float textHeight = lineHeight * static_cast<float>(lines.size());

    Size size(dimensions_.width > 0 ? dimensions_.width : std::ceil(textWidth),
              dimensions_.height > 0 ? dimensions_.height : textHeight);
    // Whole pixels, so that one texel covers one unit: a fixed width of 100.5 becomes 101. Content
    // size follows the cap as well, so oversized text is cut off rather than squeezed.
    const size_t pixelsWide = std::min(kMaxTextureSide, static_cast<size_t>(std::ceil(size.width)));
    const size_t pixelsHigh = std::min(kMaxTextureSide, static_cast<size_t>(std::ceil(size.height)));
    size = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    setContentSize(size);
    if (lines.empty() || pixelsWide == 0 || pixelsHigh == 0) return;

    float top = 0;   // from the picture's top row down
    // Rounded down to whole pixels: 28 of text in 50 starts at 11. When the text is taller than
    // the box, top is negative and the rows above the edge are skipped below.
    if (vAlignment_ == TextVAlignment::Center) top = std::floor((size.height - textHeight) / 2);
    else if (vAlignment_ == TextVAlignment::Bottom) top = size.height - textHeight;

    std::vector<uint8_t> coverage(pixelsWide * pixelsHigh, 0);
    for (size_t row = 0; row < lines.size(); ++row) {
        const Line& line = lines[row];
        float pen = 0;
        if (hAlignment_ == TextHAlignment::Center) pen = std::floor((size.width - line.width) / 2);
        else if (hAlignment_ == TextHAlignment::Right) pen = size.width - line.width;
        const int baseline = static_cast<int>(top + lineHeight * static_cast<float>(row) + ascender);
        FT_UInt previous = 0;
        for (char32_t c : line.text) {
            FT_UInt glyph = FT_Get_Char_Index(face, c);
            pen += layout.kerning(previous, glyph);
            previous = glyph;
            if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // pen keeps its fraction and is rounded only here, so rounding errors do not add up
            // along the line.
            const int left = static_cast<int>(std::lround(pen)) + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count down: baseline 25 and
            // bitmap_top 9 start at row 16.
            const int glyphTop = baseline - slot->bitmap_top;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const int ty = glyphTop + static_cast<int>(y);
                if (ty < 0 || ty >= static_cast<int>(pixelsHigh)) continue;
                const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    const int tx = left + static_cast<int>(x);
                    if (tx < 0 || tx >= static_cast<int>(pixelsWide)) continue;
                    // Monochrome glyphs hold one bit per pixel, highest bit first: x = 10 is bit 5
                    // of byte 1.
                    uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                        ? (((source[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0)
                                        : source[x];
                    uint8_t& target = coverage[static_cast<size_t>(ty) * pixelsWide + static_cast<size_t>(tx)];
                    target = std::max(target, value);   // touching glyphs must not add up past opaque
                }
            }
            pen += slot->advance.x / 64.0f;
        }
    }

    // White premultiplied; the text colour is applied per vertex, so recolouring costs nothing.
    std::vector<uint8_t> pixels(pixelsWide * pixelsHigh * 4);
    // Coverage 128 becomes 128 in all four channels, half-opaque white that the vertex colours can
    // tint.
    for (size_t i = 0; i < coverage.size(); ++i)
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = pixels[i * 4 + 3] = coverage[i];
    texture_ = Texture2D::createWithPremultipliedPixels(pixels.data(), static_cast<int>(pixelsWide),
                                                        static_cast<int>(pixelsHigh));
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const float alpha = (textColor_.a / 255.0f) * (opacity_ / 255.0f) * (state.opacity / 255.0f);
    if (alpha <= 0) return;
    // Alpha is multiplied in because the texture is premultiplied: text (255, 128, 0) at opacity
    // 128, with everything else at 255, gives 128, 64, 0 and alpha 128.
    auto channel = [&](uint8_t text, uint8_t node, uint8_t inherited) {
        float value = (text / 255.0f) * (node / 255.0f) * (inherited / 255.0f) * alpha;
        return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    const uint8_t r = channel(textColor_.r, color_.r, state.color.r);
    const uint8_t g = channel(textColor_.g, color_.g, state.color.g);
    const uint8_t b = channel(textColor_.b, color_.b, state.color.b);
    const uint8_t a = static_cast<uint8_t>(std::lround(alpha * 255.0f));
    const float w = contentSize_.width, h = contentSize_.height;
    const bool flipped = texture_->isFlippedVertically();
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const float us[4] = {0, 1, 0, 1};
    // The texture's first row is the top of the picture, while y = 0 is the node's lower edge, so
    // the lower corners take v = 1. A flipped texture swaps the two.
    const float vs[4] = {1, 1, 0, 0};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = state.transform.apply(corners[i]);
        quad.corners[i] = Vertex{p.x, p.y, us[i], flipped ? 1 - vs[i] : vs[i], r, g, b, a};
    }
    renderer.drawQuad(texture_.get(), blend_, quad);
}

}  // namespace engine
