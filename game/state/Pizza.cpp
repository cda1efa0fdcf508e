// Pizza: see Pizza.h. The current instance lives in one static reference; reset1() and
// forgetCurrent() drop it; callers that still hold a reference of their own keep the old instance.
#include "game/state/Pizza.h"

#include "engine/director/Director.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Empty until getInstance() fills it, and empty again after a reset, so callers must test it
// before use.
RefPtr<Pizza>& currentPizza() {
    static RefPtr<Pizza> current;
    return current;
}

}  // namespace

Pizza* Pizza::getInstance() {
    RefPtr<Pizza>& current = currentPizza();
    if (!current) current = RefPtr<Pizza>(new Pizza());
    return current.get();
}

bool Pizza::hasCurrent() { return static_cast<bool>(currentPizza()); }

Pizza::Pizza() {
    // Counting starts at 1, which leaves 0 free to mean no pizza in the saving code.
    static int built = 0;
    serial_ = ++built;
    const Size visible = Director::getInstance()->getVisibleSize();
    // A visible size of 960 x 640 gives (480, 190), since 640 / 2 - 130 = 190.
    centre_ = Vec2(visible.width / 2, visible.height / 2 - kCentreBelowMiddle);

    container_ = Node::create();
    container_->setPosition(0, 0);
    container_->setAnchorPoint(Vec2(0.5f, 0));
    container_->setTag(kContainerTag);
    container_->setName("pizza");

    // As large as the visible area, fractions cut off; a saved picture of any other size is
    // refused on restoring.
    basePicture_ = RenderTexture::create(static_cast<int>(visible.width),
                                         static_cast<int>(visible.height));
    basePicture_->setPosition(centre_);
    basePicture_->setAnchorPoint(Vec2(0.5f, 0.5f));
    basePicture_->setName("base-picture");
    container_->addChild(basePicture_, 0);

    bakedOverlay_ = Sprite::create("sau_nuong.png");
    bakedOverlay_->setPosition(centre_);
    // This visibility is the only record of baking: saving reads it as "baked" and restoring sets
    // it.
    bakedOverlay_->setVisible(false);
    bakedOverlay_->setName("baked-overlay");
    bakedOverlay_->setBlendFunc(BlendFunc::MULTIPLY);
    container_->addChild(bakedOverlay_, kBakedOverlayZ);
}

Pizza::~Pizza() = default;

Node* Pizza::getPizza() {
    if (!container_) return nullptr;   // an instance discarded by reset1()
    container_->setPosition(0, 0);
    return container_.get();
}

// Does not enter the sprite in toppings_; the caller does that too, or the piece is shown but
// never saved.
void Pizza::addNode(Sprite* sprite) {
    if (!container_ || !sprite) return;
    container_->addChild(sprite, sprite->getLocalZOrder());
}

void Pizza::forgetCurrent() { currentPizza().reset(); }

void Pizza::reset1() {
    RefPtr<Pizza> self(this);   // the current reference may be the last one
    RefPtr<Pizza>& current = currentPizza();
    if (current) {
        // Called on an older instance, this still detaches and drops the current pizza, while the
        // older one is emptied below.
        if (Node* container = current->container_.get(); container && container->getParent())
            container->removeFromParentAndCleanup(true);
        current.reset();
    }
    // From here getPizza() returns null and addNode() does nothing on this instance.
    container_.reset();
    toppings_.clear();
}
