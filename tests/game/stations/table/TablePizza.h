// TablePizza: a pizza of known colours for the oven and table tests, laid into the shared Pizza as
// the sauce and topping stations would: a square "crust" drawn into the base picture, one topping,
// and a baked overlay that is one small square of its own colour, so a pixel tells raw from baked.
// The baked look multiplies what lies under it: the crust under the square shows kBakedCrust.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/state/Pizza.h"
#include "support/GameTestHarness.h"

namespace table_pizza {

inline const engine::Color4B kCrust{240, 200, 120, 255};
inline const engine::Color4B kTopping{30, 160, 40, 255};
inline const engine::Color4B kBaked{120, 60, 20, 255};
// What the multiplying baked look makes of a colour under it (both opaque).
constexpr engine::Color4B multiplied(engine::Color4B under, engine::Color4B over) {
    auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    return {times(under.r, over.r), times(under.g, over.g), times(under.b, over.b), under.a};
}
inline const engine::Color4B kBakedCrust = multiplied(kCrust, kBaked);
// Equal but for the GPU's rounding of a blend.
inline ::testing::AssertionResult isNear(engine::Color4B actual, engine::Color4B expected, int tolerance = 2) {
    auto off = [tolerance](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                             << ", " << int(actual.a) << ") is not near (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}
constexpr float kCrustSide = 400;
// Where the topping and the baked square sit, from the pizza's centre.
inline const engine::Vec2 kToppingOffset{100, 60};
inline const engine::Vec2 kBakedOffset{-100, -60};
constexpr float kMarkSide = 40;
// A piece of the game's own catalogue (a kept pizza names no other), drawn as a solid square.
constexpr const char* kToppingPicture = "rau0.png";

// A pixel of a render texture's picture (origin bottom left), premultiplied as stored.
inline engine::Color4B pixelOf(const engine::Image& picture, engine::Vec2 at) {
    int x = static_cast<int>(at.x), y = picture.getHeight() - 1 - static_cast<int>(at.y);
    if (x < 0 || y < 0 || x >= picture.getWidth() || y >= picture.getHeight()) return {0, 0, 0, 0};
    const uint8_t* p = &picture.getData()[(static_cast<size_t>(y) * picture.getWidth() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace table_pizza

class TablePizzaTest : public GameTestHarness {
protected:
    // Writes the pictures into the test's asset folder and starts a fresh pizza from them.
    void layPizza() {
        using namespace table_pizza;
        writeSolidPicture("test-crust.png", static_cast<int>(kCrustSide), static_cast<int>(kCrustSide), kCrust);
        writeSolidPicture(kToppingPicture, static_cast<int>(kMarkSide), static_cast<int>(kMarkSide), kTopping);
        writeSolidPicture("test-baked.png", static_cast<int>(kMarkSide), static_cast<int>(kMarkSide), kBaked);

        Pizza::getInstance()->reset1();
        Pizza* pizza = Pizza::getInstance();
        engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        // The sauce station draws at screen positions; the base picture shows them 130 lower.
        engine::RefPtr<engine::Sprite> crust = engine::Sprite::create("test-crust.png");
        crust->setPosition(visible.width / 2, visible.height / 2);
        pizza->getBasePicture()->beginWithClear(0, 0, 0, 0);
        crust->visit();
        pizza->getBasePicture()->end();

        engine::RefPtr<engine::Sprite> topping = engine::Sprite::create(kToppingPicture);
        topping->setPosition(pizza->getCentre() + kToppingOffset);
        topping->setLocalZOrder(99);
        pizza->addNode(topping.get());
        pizza->getToppings().push_back(topping);

        engine::Sprite* overlay = pizza->getBakedOverlay();
        overlay->setTexture("test-baked.png");
        overlay->setPosition(pizza->getCentre() + kBakedOffset);
    }
    engine::Vec2 pizzaCentre() const { return Pizza::getInstance()->getCentre(); }
};
