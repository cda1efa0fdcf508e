/*
 * Builds a node sized to the visible area once, at construction; create() then runs init() on the
 * finished object.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/SceneHost.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneHost::visibleSize());
}

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer(new Layer());
    layer->init();
    return layer;
}

bool Layer::init() { return true; }

}  // namespace engine
