// Labels: the content size follows the text (width with length, height with lines), fonts come
// from the program's own files or through fontconfig with fallback, a missing font file leaves an
// empty label with one log line, and the text draws in its colour.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FontCache.h"
#include "engine/scene/Label.h"
#include "engine/system/FileUtils.h"
#include "../particles/ParticleTestSupport.h"

using namespace engine;

// One label is changed step by step, and each new size is compared with the first measurement.
// That measurement is a copy, so later changes to the label leave it alone.
TEST(LabelSize, GrowsWithTheText) {
    REQUIRE_GL();
    RefPtr<Label> hello = Label::createWithSystemFont("Hello", "Helvetica", 32);
    const Size one = hello->getContentSize();
    EXPECT_GT(one.width, 40);
    EXPECT_GE(one.height, 32) << "at least the font size tall";
    EXPECT_LT(one.height, 48);
    ASSERT_NE(hello->getTexture(), nullptr);
    // One texture pixel per unit of content width, so the text is neither stretched nor squeezed
    // when drawn.
    EXPECT_EQ(hello->getTexture()->getPixelsWide(), static_cast<int>(one.width));
    EXPECT_EQ(hello->getAnchorPoint(), Vec2(0.5f, 0.5f));

    hello->setString("Hello world");
    EXPECT_GT(hello->getContentSize().width, one.width * 1.5f);
    EXPECT_EQ(hello->getContentSize().height, one.height) << "one line stays one line tall";

    hello->setString("Hello\nworld");
    EXPECT_EQ(hello->getLineCount(), 2);
    EXPECT_NEAR(hello->getContentSize().height, one.height * 2, 1.0);

    hello->setSystemFontSize(64);
    // Two lines at twice the size come to about four times the first height; 3.5 leaves room for
    // rounding in the font's line height.
    EXPECT_GT(hello->getContentSize().height, one.height * 3.5f) << "two lines at twice the size";

    hello->setString("");
    EXPECT_EQ(hello->getContentSize(), Size()) << "no text, no extent";
    EXPECT_EQ(hello->getTexture(), nullptr);
}

TEST(LabelSize, WrapsAtTheGivenWidth) {
    REQUIRE_GL();
    // A height of 0 leaves the height free to follow the wrapped lines, while the width stays at
    // 200 even where the longest line is shorter.
    RefPtr<Label> label = Label::createWithSystemFont("Roll the dough until it is nice and flat", "Helvetica",
                                                      24, Size(200, 0), TextHAlignment::Center);
    EXPECT_GT(label->getLineCount(), 1);
    EXPECT_EQ(label->getContentSize().width, 200);
    RefPtr<Label> single = Label::createWithSystemFont("Roll", "Helvetica", 24);
    EXPECT_NEAR(label->getContentSize().height, single->getContentSize().height * label->getLineCount(), 1.0);

    label->setDimensions(300, 100);
    EXPECT_EQ(label->getContentSize(), Size(300, 100)) << "fixed dimensions are the extent";
}

TEST(LabelFont, FamiliesResolveThroughFontconfig) {
    // The answer depends on the fonts installed on the machine, so any of three families passes.
    const std::string helvetica = FontCache::getInstance().getResolvedFamily("Helvetica");
    EXPECT_TRUE(helvetica == "Liberation Sans" || helvetica == "Nimbus Sans" || helvetica == "Arial")
        << "a metric-compatible stand-in, got '" << helvetica << "'";
    particle_test::LogCapture log;
    const std::string fallback = FontCache::getInstance().getResolvedFamily("No Such Family Crustaroo");
    EXPECT_FALSE(fallback.empty()) << "fontconfig substitutes a family it has";
    // The lookups above only ask for names; GL is required from here on, where a label with text
    // is made.
    REQUIRE_GL();
    RefPtr<Label> label = Label::createWithSystemFont("Hello", "No Such Family Crustaroo", 20);
    EXPECT_TRUE(label->hasFont());
    EXPECT_GT(label->getContentSize().width, 0);
}

// A family the program ships opens its own file, whatever fontconfig would pick; while that file
// is missing, the family is found as if it were not shipped (one warning).
TEST(LabelFont, AShippedFamilyOpensItsOwnFile) {
    const char* family = "Crustaroo Shipped Face";
    FontCache& fonts = FontCache::getInstance();
    // Has to be asked before the file is registered, because afterwards the name resolves to
    // itself. The result is what the missing-file half of the test compares with.
    const std::string substitute = fonts.getResolvedFamily(family);
    ASSERT_NE(substitute, family) << "fontconfig has no such family";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "crustaroo-shipped-font";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                               folder / "shipped.ttf", std::filesystem::copy_options::overwrite_existing);
    FileUtils& files = FileUtils::getInstance();
    const std::vector<std::string> paths = files.getSearchPaths();
    // The copied font can now be found by its bare file name, and only in this folder.
    files.setSearchPaths({folder.string() + "/"});

    fonts.addFontFile(family, "shipped.ttf");
    EXPECT_EQ(fonts.getResolvedFamily(family), family);
    // The match ignores case, and the name comes back spelled as it was asked for.
    EXPECT_EQ(fonts.getResolvedFamily("crustaroo shipped face"), "crustaroo shipped face") << "any case";
    ASSERT_TRUE(engine::test::ensureGLContext());
    EXPECT_TRUE(Label::createWithSystemFont("Hello", family, 20)->hasFont());

    // Capturing starts here, so lines logged by the successful half are not counted.
    particle_test::LogCapture log;
    // Registering the family again replaces shipped.ttf with a file that the search path does not
    // have.
    fonts.addFontFile(family, "not-here.ttf");
    EXPECT_EQ(fonts.getResolvedFamily(family), substitute);
    // The second lookup must give the same answer without a second warning, which the count of 1
    // below checks.
    EXPECT_EQ(fonts.getResolvedFamily(family), substitute) << "asked again, still the substitute";
    int warnings = 0;
    for (const auto& line : log.lines) warnings += line.text.find("not-here.ttf") != std::string::npos;
    EXPECT_EQ(warnings, 1) << log.all();

    // The file search and the font cache are shared by the whole program, so both are put back
    // before the folder they pointed into is deleted.
    files.setSearchPaths(paths);
    fonts.clear();
    std::filesystem::remove_all(folder);
}

TEST(LabelFont, MissingFontFileLeavesAnEmptyLabelAndOneLine) {
    particle_test::LogCapture log;
    // A name ending in .ttf is taken as a file and gets no substitute, unlike the unknown family
    // name in the test above.
    RefPtr<Label> label = Label::createWithSystemFont("Hello", "missing-font.ttf", 20);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getTexture(), nullptr);
    // Laying out new text without a font must stay quiet too: the single line checked next covers
    // creation and this call together.
    label->setString("Still nothing");
    ASSERT_EQ(log.lines.size(), 1u) << log.all();
    EXPECT_NE(log.lines[0].text.find("missing-font.ttf"), std::string::npos);

    RefPtr<Label> zero = Label::createWithSystemFont("Hello", "Helvetica", 0);
    EXPECT_FALSE(zero->hasFont()) << "size 0 cannot be drawn";
}

class LabelDrawing : public engine::test::GLTest {};

TEST_F(LabelDrawing, TextDrawsInItsColour) {
    RefPtr<Label> label = Label::createWithSystemFont("IIIIIIII", "Helvetica", 64);
    label->setTextColor(Color4B{0, 0, 255, 255});
    // The anchor is the middle of the label, so the text is centred in the 256 by 256 pixels read
    // back.
    label->setPosition(128, 128);
    beginScreenFrame();
    label->visit(renderer(), DrawState{});
    endScreenFrame();
    std::vector<uint8_t> pixels(256 * 256 * 4);
    renderer().readPixels(0, 0, 256, 256, pixels.data());
    int blue = 0, other = 0;
    // Four bytes per pixel, with alpha last. Untouched pixels are skipped, and a soft edge such as
    // (0, 0, 120, 120) counts as neither: too dark for solid blue, yet with no red or green in it.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] == 0) continue;
        if (pixels[i + 2] > 200 && pixels[i] < 10 && pixels[i + 1] < 10) ++blue;
        else if (pixels[i] > 10 || pixels[i + 1] > 10) ++other;
    }
    EXPECT_GT(blue, 500) << "solid blue strokes";
    EXPECT_EQ(other, 0) << "no other colour appears";

    label->setOpacity(0);
    beginScreenFrame();
    label->visit(renderer(), DrawState{});
    endScreenFrame();
    renderer().readPixels(0, 0, 256, 256, pixels.data());
    int drawn = 0;
    // Starts at 3 and steps by 4, so it looks at the alpha bytes alone.
    for (size_t i = 3; i < pixels.size(); i += 4) drawn += pixels[i] != 0;
    EXPECT_EQ(drawn, 0) << "opacity 0 hides the text";
}
