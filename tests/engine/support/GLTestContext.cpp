/*
 * Gives the tests one shared GL context, the director's renderer running on it, and frames to draw
 * into. Each fixture's SetUp goes through ensureGLContext, which creates the context once and on
 * later calls makes it current again and points the director at its framebuffer. beginScreenFrame
 * and endScreenFrame bracket the drawing, and frameOpen_ lets TearDown close a frame that a test
 * left open.
 */
#include "tests/engine/support/GLTestContext.h"

#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/director/Director.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"

namespace engine {
// The channels are bytes, which a stream would print as characters, hence the conversion to int.
void PrintTo(const Color4B& color, std::ostream* out) {
    *out << "(" << int{color.r} << ", " << int{color.g} << ", " << int{color.b} << ", " << int{color.a} << ")";
}
}  // namespace engine

namespace engine::test {

EglContext* ensureGLContext() {
    // Runs once per process. A failed creation is remembered as well, so later tests fail quickly
    // instead of trying again.
    static std::unique_ptr<EglContext> context = [] {
        // Has to come before the context is created. The 0 keeps a value already set in the
        // environment.
        setenv("EGL_PLATFORM", "surfaceless", 0);   // also when run outside CTest
        return EglContext::create(kScreenPixelsWide, kScreenPixelsHigh);
    }();
    if (!context || !context->makeCurrent()) return nullptr;
    Director* director = Director::getInstance();
    Renderer& renderer = director->getRenderer();
    // Initialised once, and only after makeCurrent, because GL calls need a current context.
    if (!renderer.isReady() && !renderer.init()) return nullptr;
    director->setViewTarget(context->getFramebuffer(), context->getPixelsWide(), context->getPixelsHigh());
    return context.get();
}

Color4B readPixel(int x, int y) {
    uint8_t rgba[4] = {};
    Director::getInstance()->getRenderer().readPixels(x, y, 1, 1, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

::testing::AssertionResult pixelNear(Color4B actual, Color4B expected, int tolerance) {
    auto within = [tolerance](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= tolerance; };
    if (within(actual.r, expected.r) && within(actual.g, expected.g) && within(actual.b, expected.b) &&
        within(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "pixel ";
    PrintTo(actual, &text);
    text << ", expected ";
    PrintTo(expected, &text);
    text << " within " << tolerance;
    return ::testing::AssertionFailure() << text.str();
}

void GLTest::SetUp() { ASSERT_NE(ensureGLContext(), nullptr) << "no OpenGL ES 3 context (EGL surfaceless)"; }

void GLTest::TearDown() {
    // A failed ASSERT returns from the test body early and can skip its endScreenFrame.
    if (frameOpen_) endScreenFrame();
}

Renderer& GLTest::renderer() { return Director::getInstance()->getRenderer(); }

void GLTest::beginScreenFrame(Color4F clearColor) {
    EglContext* context = ensureGLContext();
    ASSERT_NE(context, nullptr);
    Size design(static_cast<float>(context->getPixelsWide()), static_cast<float>(context->getPixelsHigh()));
    renderer().beginFrame(context->getFramebuffer(), context->getPixelsWide(), context->getPixelsHigh(), design);
    renderer().clear(clearColor);
    frameOpen_ = true;
}

void GLTest::endScreenFrame() {
    renderer().endFrame();
    frameOpen_ = false;
}

}  // namespace engine::test
