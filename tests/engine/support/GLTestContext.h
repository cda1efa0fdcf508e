// GLTestContext: the one GL context of the test process (EGL surfaceless, Mesa llvmpipe), made
// current with the Director's renderer ready on it and the Director drawing into its off-screen
// screen of 768x1024 pixels (the default visible size, so one unit is one pixel).
// Tests that draw derive their fixture from GLTest; the test fails when there is no GL.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Size.h"

namespace engine {
class EglContext;
class Renderer;
void PrintTo(const Color4B& color, std::ostream* out);   // gtest prints pixels as (r, g, b, a)
}  // namespace engine

namespace engine::test {

constexpr int kScreenPixelsWide = 768;
constexpr int kScreenPixelsHigh = 1024;

// Creates the context on first use and makes it current; null (with the reason logged) without GL.
EglContext* ensureGLContext();

// The pixel at (x, y) of the renderer's current target, from its bottom left, as stored (premultiplied).
Color4B readPixel(int x, int y);
// Equal within `tolerance` per channel; the failure message shows both pixels.
::testing::AssertionResult pixelNear(Color4B actual, Color4B expected, int tolerance = 1);

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;   // ends a frame left open

    Renderer& renderer();
    // A frame on the off-screen screen, design size = pixels, cleared (straight colour).
    void beginScreenFrame(Color4F clearColor = {0, 0, 0, 0});
    void endScreenFrame();

private:
    bool frameOpen_ = false;
};

}  // namespace engine::test
