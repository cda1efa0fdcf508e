#include "engine/scene/Layer.h"

#include "engine/platform/Director.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getVisibleSize());
}

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer(new Layer());
    layer->init();
    return layer;
}

bool Layer::init() { return true; }

}  // namespace engine
