/*
 * Builds a backdrop sprite from the director's visible size, anchored at its bottom middle so that
 * scaling extends it upwards and equally to both sides.
 */
#include "game/widgets/TableBackground.h"

#include <algorithm>

#include "engine/director/Director.h"

engine::RefPtr<engine::Sprite> createTableBackground() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::RefPtr<engine::Sprite> background = engine::Sprite::create("bg-xxx.png");
    background->setName("background");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(visible.width / 2, 0);
    // Guards the division against a zero height. A 640-high picture on a 960-high screen gets 1.5;
    // a 1200-high one would get 0.8 and stays at 1.
    if (float pictureHeight = background->getContentSize().height; pictureHeight > 0)
        background->setScale(std::max(1.0f, visible.height / pictureHeight));
    return background;
}
