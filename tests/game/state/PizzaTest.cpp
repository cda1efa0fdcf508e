// The pizza carried between stations: what a fresh one holds, where its parts sit on both screen
// shapes, and how reset1() starts the next one.
#include <gtest/gtest.h>

#include "engine/render/BlendFunc.h"

#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/state/Pizza.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// The current pizza is one object shared by the whole process, so it is discarded before and after
// a test; otherwise toppings or a cut from one test would show up in the next.
class PizzaTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        // Comes after the harness's own set-up, because getInstance() may have to make a pizza,
        // and a pizza holds a render texture.
        discardPizza();
    }
    void TearDown() override {
        discardPizza();   // its GL picture must not outlive the test's screen
        GameTestHarness::TearDown();
    }
    static void discardPizza() { Pizza::getInstance()->reset1(); }

    // Reads the alpha byte of each four-byte pixel, at 3, 7, 11 and so on. A picture without
    // pixels would pass the loop unseen, so the last line turns that case into false.
    static bool isFullyTransparent(engine::RenderTexture* picture) {
        engine::Image pixels = picture->readPixels();
        for (size_t i = 3; i < pixels.getData().size(); i += 4)
            if (pixels.getData()[i] != 0) return false;
        return !pixels.isEmpty();
    }
};

TEST_F(PizzaTest, AFreshPizzaIsBlankWithItsPartsAtThePizzaCentre) {
    struct Shape { int height; float visibleHeight; const char* why; };
    const Shape shapes[] = {{1024, 1024, "3:4 tablet"}, {1366, 1366, "9:16 phone"}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.why);
        startHost(768, shape.height);
        // The base picture takes its height from the screen, so a pizza made for the previous
        // shape must go before this one is measured.
        discardPizza();
        Pizza* pizza = Pizza::getInstance();
        engine::Node* container = pizza->getPizza();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getTag(), Pizza::kContainerTag);
        EXPECT_EQ(container->getPosition(), Vec2(0, 0));
        EXPECT_EQ(container->getParent(), nullptr) << "no scene owns it";

        // On the tablet this is (384, 382), from 1024 / 2 - 130; on the phone it is (384, 553),
        // from 1366 / 2 - 130.
        const Vec2 centre(384, shape.visibleHeight / 2 - 130);
        engine::RenderTexture* base = pizza->getBasePicture();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getParent(), container);
        EXPECT_EQ(base->getPixelsWide(), 768);
        EXPECT_EQ(base->getPixelsHigh(), static_cast<int>(shape.visibleHeight));
        EXPECT_EQ(base->getPosition(), centre);
        EXPECT_EQ(base->getLocalZOrder(), 0);
        EXPECT_TRUE(isFullyTransparent(base)) << "empty until the sauce station draws into it";

        engine::Sprite* overlay = pizza->getBakedOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getParent(), container);
        EXPECT_EQ(overlay->getPosition(), centre);
        EXPECT_EQ(overlay->getLocalZOrder(), 123) << "the baked look lies over the base and the toppings (z 99)";
        EXPECT_EQ(overlay->getBlendFunc(), engine::BlendFunc::MULTIPLY) << "browning what it lies on, never greying it";
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_EQ(pizza->getCentre(), centre);

        EXPECT_TRUE(pizza->getToppings().empty());
        EXPECT_EQ(pizza->getCutPattern(), 0);
        EXPECT_EQ(Pizza::getInstance(), pizza) << "one current pizza";
    }
}

TEST_F(PizzaTest, GetPizzaAlwaysPutsTheContainerBackAtTheOrigin) {
    engine::Node* container = Pizza::getInstance()->getPizza();
    RefPtr<engine::Node> elsewhere = engine::Node::create();
    elsewhere->addChild(container);
    container->setPosition(120, -45);   // as the eating station may leave it
    // The getter has a side effect: it sets the position to the origin. Code that wants the
    // container elsewhere has to move it after this call, not before.
    EXPECT_EQ(Pizza::getInstance()->getPizza()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(container->getParent(), elsewhere.get()) << "getPizza() moves it, it does not detach it";
}

TEST_F(PizzaTest, AddNodeKeepsTheZOrderTheToppingAlreadyHas) {
    Pizza* pizza = Pizza::getInstance();
    RefPtr<engine::Sprite> topping = engine::Sprite::create();
    // addNode() is given no z-order, so the topping must have its own before it is put on.
    topping->setLocalZOrder(99);
    pizza->addNode(topping.get());
    EXPECT_EQ(topping->getParent(), pizza->getPizza());
    EXPECT_EQ(topping->getLocalZOrder(), 99) << "above the baked look of the base";
}

TEST_F(PizzaTest, Reset1DropsTheToppingsAndTheNextPizzaIsANewBlankOne) {
    // The two RefPtrs keep the old pizza and its container alive past reset1(), so they can still
    // be looked at. They also keep the addresses taken, which gives the comparisons with the new
    // objects below their meaning.
    RefPtr<Pizza> old(Pizza::getInstance());
    RefPtr<engine::Node> oldContainer(old->getPizza());
    RefPtr<engine::Node> scene = engine::Node::create();
    scene->addChild(oldContainer.get());
    for (int i = 0; i < 3; ++i) {
        RefPtr<engine::Sprite> topping = engine::Sprite::create();
        topping->setLocalZOrder(99);
        // A topping is entered twice, as a child in the container's tree and in the list of
        // toppings; reset1() has to deal with both.
        old->addNode(topping.get());
        old->getToppings().push_back(topping);
    }
    // A value other than the starting 0, so the fresh pizza's 0 shows that nothing was carried
    // over.
    old->setCutPattern(3);

    old->reset1();
    EXPECT_TRUE(old->getToppings().empty()) << "the old instance keeps an empty list";
    EXPECT_EQ(oldContainer->getParent(), nullptr) << "detached from whatever showed it";
    EXPECT_EQ(old->getPizza(), nullptr) << "the old instance forgot its container";

    Pizza* fresh = Pizza::getInstance();
    EXPECT_NE(fresh, old.get());
    EXPECT_TRUE(fresh->getToppings().empty());
    EXPECT_EQ(fresh->getCutPattern(), 0);
    EXPECT_NE(fresh->getPizza(), oldContainer.get());
    // The three toppings hung in the old container, so a container used again would have more than
    // two children here.
    EXPECT_EQ(fresh->getPizza()->getChildrenCount(), 2u) << "only the base picture and the overlay";
}

}  // namespace
