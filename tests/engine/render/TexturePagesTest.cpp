// Pictures of the texture cache packed into shared pages: drawn as they were alone (edges and
// filtering included), one draw call for sprites of different pictures, pages made again when
// pictures leave, pictures too large for a page kept alone, and quads outside the target dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using render_test::solidImage;
using render_test::solidTexture;

namespace {

// Large enough for the sprites sceneOf places: their centres lie at x 40, 100 and 160, with y at
// 100.
constexpr int kArea = 200;   // the part of the screen compared

// A picture with a colour ramp in each direction and a bright border, so that a wrong
// sub-rectangle or a neighbour read across the edge shows.
Image rampImage(int width, int height, uint8_t blue) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The outermost pixels get full red, green and alpha. Inside, red and green climb with
            // x and y while alpha alternates by column between 128 and 192. In a picture 13 wide,
            // column 6 has red 6 * 255 / 13 = 117 and alpha 128, so a shift by one column already
            // changes the result.
            bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(edge ? 255 : x * 255 / width),
                                     static_cast<uint8_t>(edge ? 255 : y * 255 / height), blue,
                                     static_cast<uint8_t>(edge ? 255 : 128 + x % 2 * 64)});
        }
    return Image(width, height, std::move(rgba));
}

class TexturePagesTest : public test::GLTest {
protected:
    // The cache is one instance for the whole process, so it is emptied before and after each
    // test; a picture left over could otherwise be packed together with the next test's pictures.
    void SetUp() override {
        GLTest::SetUp();
        TextureCache::getInstance().removeAll();
    }
    void TearDown() override {
        TextureCache::getInstance().removeAll();
        // One test lowers the limit to 64 and then to 0. Left at 0, it would keep later tests in
        // this process from getting any page.
        TextureCache::getInstance().setPageSizeLimit(2048);
        GLTest::TearDown();
    }
    static TextureCache& cache() { return TextureCache::getInstance(); }

    // The pixels of the compared area after drawing root, and the frame's draw calls.
    std::vector<uint8_t> draw(Node& root, uint32_t* drawCalls = nullptr) {
        // The order matters: the pixels are read while the frame is still open, and the draw calls
        // are asked for after endScreenFrame, because the renderer reports them for the last
        // finished frame.
        beginScreenFrame();
        root.visit(renderer(), DrawState{});
        std::vector<uint8_t> pixels(static_cast<size_t>(kArea) * kArea * 4);
        renderer().readPixels(0, 0, kArea, kArea, pixels.data());
        endScreenFrame();
        if (drawCalls) *drawCalls = renderer().getDrawCallsLastFrame();
        return pixels;
    }

    // Sprites of three pictures, turned and scaled so that filtering reads across their edges.
    RefPtr<Node> sceneOf(const std::vector<RefPtr<Texture2D>>& pictures) {
        // Builds a new root on each call, one sprite per picture in the order given, 60 units
        // apart. Neighbouring sprites in the drawing order therefore use different pictures, which
        // is what makes the draw call count tell whether they share a page.
        RefPtr<Node> root = Node::create();
        float x = 40;
        for (const RefPtr<Texture2D>& picture : pictures) {
            RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
            sprite->setPosition(x, 100);
            sprite->setScale(2.7f);
            sprite->setRotation(17);
            root->addChild(sprite);
            x += 60;
        }
        return root;
    }

    static int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int largest = 0;
        // Both vectors must have the same length, as two results of draw do. The bytes are widened
        // to int before the subtraction, so 3 - 5 gives -2 and counts as a difference of 2.
        for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
        return largest;
    }
};

TEST_F(TexturePagesTest, PackedPicturesDrawAsTheyDidAloneInOneDrawCall) {
    std::vector<RefPtr<Texture2D>> pictures = {cache().addImage(rampImage(13, 21, 0), "a"),
                                               cache().addImage(solidImage(9, 9, {0, 0, 255, 255}), "b"),
                                               cache().addImage(rampImage(17, 11, 255), "c")};
    // The scene is built once and drawn both before and after packing, so sprites made from a
    // picture that stood alone must also draw correctly once that picture has moved into a page.
    RefPtr<Node> root = sceneOf(pictures);
    uint32_t callsAlone = 0, callsPacked = 0;
    std::vector<uint8_t> alone = draw(*root, &callsAlone);
    EXPECT_EQ(callsAlone, 3u);

    cache().packNewPictures();
    const Texture2D* page = pictures[0]->getPage();
    // Stops the test here, since the loop below reads through page.
    ASSERT_NE(page, nullptr);
    for (const RefPtr<Texture2D>& picture : pictures) {
        EXPECT_EQ(picture->getPage(), page) << "one page for the pictures of one frame";
        EXPECT_EQ(picture->getName(), page->getName());
    }
    EXPECT_EQ(pictures[0]->getPixelsWide(), 13) << "a picture keeps its own size";
    std::vector<uint8_t> packed = draw(*root, &callsPacked);
    EXPECT_EQ(callsPacked, 1u);
    // Texture coordinates in the page round a little differently: at most one step here and there.
    EXPECT_LE(largestDifference(alone, packed), 2) << "edges repeated: no neighbour bleeds in";
}

TEST_F(TexturePagesTest, PagesAreMadeAgainWhenPicturesLeaveOrArrive) {
    RefPtr<Texture2D> kept = cache().addImage(rampImage(30, 30, 0), "kept");
    // The returned reference is dropped at once, which makes this picture unused for
    // removeUnusedTextures further down. While it is there, the page that holds it must be at
    // least 400 wide.
    cache().addImage(solidImage(400, 300, {255, 0, 0, 255}), "left");   // only the cache holds it
    cache().packNewPictures();
    ASSERT_NE(kept->getPage(), nullptr);
    EXPECT_GE(kept->getPage()->getPixelsWide(), 400);
    RefPtr<Node> root = sceneOf({kept});
    std::vector<uint8_t> before = draw(*root);

    cache().removeUnusedTextures();
    cache().packNewPictures();
    // The page is asked for again after each packing and no pointer to an earlier page is kept,
    // because packing may replace the page.
    ASSERT_NE(kept->getPage(), nullptr);
    // 30 pixels plus one repeated edge pixel on each side make 32. A wider page would mean that
    // room for the removed picture was still being kept.
    EXPECT_EQ(kept->getPage()->getPixelsWide(), 32) << "the new page holds what is left, edges included";
    EXPECT_EQ(kept->getPage()->getPixelsHigh(), 32);
    EXPECT_LE(largestDifference(before, draw(*root)), 2);

    RefPtr<Texture2D> arrived = cache().addImage(solidImage(5, 5, {0, 255, 0, 255}), "arrived");
    cache().packNewPictures();
    // The 32 x 32 page was filled by the first picture alone, so the 5 x 5 one, 7 x 7 with its
    // edges, needs a page with more room. Both pictures are asked for their page afresh, so it
    // does not matter whether the old one grew or was replaced.
    EXPECT_EQ(arrived->getPage(), kept->getPage()) << "a picture loaded later joins the others";
    uint32_t calls = 0;
    root = sceneOf({kept, arrived});
    draw(*root, &calls);
    EXPECT_EQ(calls, 1u);
}

TEST_F(TexturePagesTest, PicturesTooLargeForAPageKeepTheirOwnTexture) {
    // Set before the pictures are added and packed. A picture needs its size plus 2 to fit: 20
    // becomes 22, which fits in 64, and 63 becomes 65, which does not.
    cache().setPageSizeLimit(64);
    RefPtr<Texture2D> small = cache().addImage(solidImage(20, 20, {0, 0, 255, 255}), "small");
    RefPtr<Texture2D> large = cache().addImage(solidImage(63, 10, {255, 0, 0, 255}), "large");   // 65 with edges
    std::vector<RefPtr<Texture2D>> many;
    for (int i = 0; i < 5; ++i)   // 5 x 22 x 22 does not fit one 64 x 64 page
        many.push_back(cache().addImage(solidImage(20, 20, {0, 255, 0, 255}), "many" + std::to_string(i)));
    cache().packNewPictures();
    EXPECT_EQ(large->getPage(), nullptr);
    ASSERT_NE(small->getPage(), nullptr);
    // Gathers the distinct pages. Two pictures of 22 fit along a side of 64 but three need 66, so
    // a page takes four at most and five pictures need at least two pages.
    std::vector<const Texture2D*> pages;
    for (const RefPtr<Texture2D>& picture : many) {
        ASSERT_NE(picture->getPage(), nullptr);
        EXPECT_LE(picture->getPage()->getPixelsWide(), 64);
        EXPECT_LE(picture->getPage()->getPixelsHigh(), 64);
        if (std::find(pages.begin(), pages.end(), picture->getPage()) == pages.end()) pages.push_back(picture->getPage());
    }
    EXPECT_GE(pages.size(), 2u) << "more pages when one is full";

    // A limit of 0 turns packing off for pictures added from here on, even one of 4 x 4; TearDown
    // puts the usual limit back.
    cache().setPageSizeLimit(0);
    RefPtr<Texture2D> alone = cache().addImage(solidImage(4, 4, {0, 255, 0, 255}), "alone");
    cache().packNewPictures();
    EXPECT_EQ(alone->getPage(), nullptr) << "no pages at all";
}

TEST_F(TexturePagesTest, NewPixelsOfAPackedPictureStayInItsPlace) {
    RefPtr<Texture2D> changed = cache().addImage(solidImage(8, 8, {255, 0, 0, 255}), "changed");
    RefPtr<Texture2D> beside = cache().addImage(solidImage(8, 8, {0, 0, 255, 255}), "beside");
    cache().packNewPictures();
    // Without a shared page the test would prove nothing: the point is that writing one picture
    // leaves its neighbour on the same page untouched.
    ASSERT_EQ(changed->getPage(), beside->getPage());
    Image green = solidImage(8, 8, {0, 255, 0, 255});
    // The 8 x 8 pixels arrive after packing, so they have to land in the picture's own rectangle
    // of the page, wherever that is.
    changed->updatePixels(green.getData().data());
    RefPtr<Node> root = sceneOf({changed, beside});
    std::vector<uint8_t> pixels = draw(*root);
    auto at = [&](int x, int y) {
        // Takes y upwards from the bottom and looks it up with row 0 as the top of the area: y =
        // 100 is row 200 - 1 - 100 = 99. Each pixel is four bytes.
        const uint8_t* p = &pixels[(static_cast<size_t>(kArea - 1 - y) * kArea + x) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // A tolerance of 0 works because the points are the sprite centres. Scaled by 2.7 the pictures
    // are 21.6 wide, so filtering there blends pixels of one colour only.
    EXPECT_TRUE(test::pixelNear(at(40, 100), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(test::pixelNear(at(100, 100), {0, 0, 255, 255}, 0));
}

// The middle one of three sprites is the one moved about. Drawn, its other texture splits the two
// outer sprites into separate batches, giving 3 draw calls; dropped, the outer two join into 1.
TEST_F(TexturePagesTest, QuadsWhollyOutsideTheTargetAreDropped) {
    RefPtr<Texture2D> picture = solidTexture(10, 10, {255, 0, 0, 255});
    RefPtr<Texture2D> other = solidTexture(10, 10, {0, 0, 255, 255});
    struct Case {
        float x, y;
        uint32_t drawCalls;
        const char* why;
    };
    // A centred picture of 10 at x = -4 covers -9 to 1 and still touches the target, while at -20
    // it ends at -15. The cases on the far sides lie 20 beyond the screen size for the same
    // reason.
    const Case cases[] = {
        {-4, 100, 3, "a corner inside: drawn"},
        {-20, 100, 1, "left of the target"},
        {100, -20, 1, "below it"},
        {test::kScreenPixelsWide + 20.0f, 100, 1, "right of it"},
        {100, test::kScreenPixelsHigh + 20.0f, 1, "above it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> root = Node::create();
        for (Texture2D* texture : {picture.get(), other.get(), picture.get()}) {
            RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(texture == other.get() ? c.x : 50.0f, texture == other.get() ? c.y : 50.0f);
            root->addChild(sprite);
        }
        uint32_t calls = 0;
        draw(*root, &calls);
        EXPECT_EQ(calls, c.drawCalls) << "the dropped quad splits no batch";
    }
}

}  // namespace
