/*
 * Makes a named node sized to the visible area at construction, so the host should be installed
 * before it.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneHost.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneHost::visibleSize());
}

RefPtr<Scene> Scene::create(std::string name) { return RefPtr<Scene>(new Scene(std::move(name))); }

}  // namespace engine
