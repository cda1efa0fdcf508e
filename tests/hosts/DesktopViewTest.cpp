// A window of another shape than the screen: the picture is drawn in the viewport the desktop
// host fits into it, the bars around it are black, and window pixels map to design units
// through the viewport (a point on a bar lands outside the design area).
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestHost.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "hosts/demo/DemoHomeScene.h"
#include "hosts/desktop/DesktopHost.h"

using engine::Director;
using hosts::testing::launchDemo;
using hosts::testing::runScript;

namespace {

// Puts the host's own view back however the test ends: the other tests share it.
class ViewRestorer {
public:
    ViewRestorer()
        : director_(*Director::getInstance()), framebuffer_(director_.getViewFramebuffer()),
          wide_(director_.getViewPixelsWide()), high_(director_.getViewPixelsHigh()) {}
    ~ViewRestorer() { director_.setViewTarget(framebuffer_, wide_, high_); }

private:
    Director& director_;
    uint32_t framebuffer_;
    int wide_, high_;
};

}  // namespace

TEST(DesktopView, ThePictureFillsItsViewportAndTheBarsAreBlack) {
    launchDemo();
    hosts::testing::testHost();
    Director& director = *Director::getInstance();
    ViewRestorer restore;
    int wide = director.getViewPixelsWide(), high = director.getViewPixelsHigh();   // 768x1024
    // The 3:4 screen in a drawable twice as wide as the picture could be: bars left and right.
    engine::Director::Viewport view = hosts::fitView(768, 1024, wide, high / 2);
    ASSERT_EQ(view.width, 384);
    ASSERT_EQ(view.x, 192);
    view.y = high / 4;   // and some bar above and below as well, inside this framebuffer
    director.setViewTarget(director.getViewFramebuffer(), wide, high, view);
    ASSERT_EQ(runScript("wait 0.1\n"), 0);

    engine::Image frame = director.captureLastFrame();
    ASSERT_EQ(frame.getWidth(), wide);
    ASSERT_EQ(frame.getHeight(), high);
    auto pixel = [&](int x, int y) { return frame.getData().data() + (static_cast<size_t>(y) * wide + x) * 4; };
    auto isBlack = [&](int x, int y) { return pixel(x, y)[0] == 0 && pixel(x, y)[1] == 0 && pixel(x, y)[2] == 0; };
    struct Point { int x, y; const char* where; };
    for (Point p : {Point{5, 500, "left bar"}, Point{760, 500, "right bar"}, Point{384, 10, "above"},
                    Point{384, 1015, "below"}, Point{191, 300, "just left of the picture"}}) {
        SCOPED_TRACE(p.where);
        EXPECT_TRUE(isBlack(p.x, p.y));
    }
    const engine::Color4B background = hosts::demo::DemoHomeScene::kBackground;
    for (Point p : {Point{195, 260, "the picture's top left"}, Point{573, 764, "its bottom right"}}) {
        SCOPED_TRACE(p.where);
        const uint8_t* seen = pixel(p.x, p.y);
        EXPECT_LE(std::abs(seen[0] - background.r) + std::abs(seen[1] - background.g) + std::abs(seen[2] - background.b), 6);
    }

    struct Mapping { float pixelX, pixelY, designX, designY; const char* why; };
    const Mapping mappings[] = {
        {192, 256, 0, 1024, "the viewport's top left is the design area's top left"},
        {576, 768, 768, 0, "its bottom right is the design area's bottom right"},
        {384, 512, 384, 512, "the centre"},
        {96, 512, -192, 512, "on the left bar: outside the design area"},
    };
    for (const Mapping& m : mappings) {
        SCOPED_TRACE(m.why);
        engine::Vec2 design = director.convertViewToDesign(m.pixelX, m.pixelY);
        EXPECT_FLOAT_EQ(design.x, m.designX);
        EXPECT_FLOAT_EQ(design.y, m.designY);
    }
}
