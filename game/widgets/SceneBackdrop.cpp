/*
 * Returns a cream layer of the visible size, with the tile picture centred on it only if that
 * picture has a size.
 */
#include "game/widgets/SceneBackdrop.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

engine::RefPtr<engine::Node> createSceneBackdrop() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::RefPtr<engine::LayerColor> wall = engine::LayerColor::create(kSceneBackdropColour, visible.width, visible.height);
    wall->setName("backdrop");
    engine::RefPtr<engine::Sprite> tiles = engine::Sprite::create(kSceneBackdropPicture);
    const engine::Size picture = tiles->getContentSize();
    if (picture.width > 0 && picture.height > 0) {
        tiles->setPosition(visible.width / 2, visible.height / 2);
        // The larger ratio covers both sides: a 500 by 500 picture on a 1000 by 600 screen grows
        // by 2. The floor of 1 keeps a larger picture unshrunk.
        tiles->setScale(std::max({1.0f, visible.width / picture.width, visible.height / picture.height}));
        wall->addChild(tiles);
    }
    return wall;
}
