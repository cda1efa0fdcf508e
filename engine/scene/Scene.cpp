#include "engine/scene/Scene.h"

#include "engine/platform/Director.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getVisibleSize());
}

RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

std::string Scene::getDescription() const {
    // A game scene is a Scene holding its station layer: it goes by the layer's name.
    for (const RefPtr<Node>& child : getChildren()) {
        std::string name = child->getDescription();
        if (name != "Layer" && name != "Node" && name != "LayerColor") return name;
    }
    return "Scene";
}

}  // namespace engine
