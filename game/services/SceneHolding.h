// sceneHolding: how every scene class is made. An empty scene gets the freshly made layer as its
// only child once the layer's init has built it (inside createScene(), so before the previous
// scene has gone away). The scene goes by the layer's name. A layer whose init fails leaves the
// scene empty.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

[[nodiscard]] inline engine::RefPtr<engine::Scene> sceneHolding(engine::Layer* made) {
    engine::RefPtr<engine::Layer> layer(made);
    engine::RefPtr<engine::Scene> scene = engine::Scene::create(layer->getDescription());
    if (layer->init()) scene->addChild(layer.get());
    return scene;
}
