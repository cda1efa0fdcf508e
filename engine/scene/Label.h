// Label: a node that shows text in a system font, found by family name through fontconfig
// ("Helvetica" becomes a metric-compatible font), at a size in design units and a colour. The text
// is rasterised by FreeType into one premultiplied texture drawn like a sprite; content size is
// the text's extent (or the fixed dimensions). A font that cannot be opened logs one line and
// leaves an empty label that draws nothing; ask hasFont().
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // fontName: a family name, or a font file found through the search paths ("x.ttf").
    // dimensions: 0 width = no wrapping; 0 height = as tall as the text.
    [[nodiscard]] static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                                            float fontSize, Size dimensions = Size(),
                                                            TextHAlignment hAlignment = TextHAlignment::Left,
                                                            TextVAlignment vAlignment = TextVAlignment::Top);
    [[nodiscard]] static RefPtr<Label> create();   // empty text, "Helvetica" 12

    // Lines break at '\n', and at spaces when a width is set.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return fontSize_; }

    // The text's colour and opacity; the node's colour and opacity multiply it when drawn.
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }

    bool hasFont() const { return hasFont_; }
    int getLineCount() const { return lineCount_; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getDescription() const override { return "Label"; }

protected:
    Label();

private:
    void updateContent();

    std::string text_;
    std::string fontName_ = "Helvetica";
    float fontSize_ = 12;
    Color4B textColor_{255, 255, 255, 255};
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Size dimensions_{};
    bool hasFont_ = false;
    std::string lastFontError_;
    int lineCount_ = 0;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
