/*
 * Checks first that the file exists and then that the sprite made from it holds a picture; failing
 * either, it falls through to a drawn shape.
 */
#include "hosts/demo/DemoPictures.h"

#include "engine/system/FileUtils.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"

namespace hosts::demo {

engine::RefPtr<engine::Node> pictureOrShape(const std::string& file, engine::Size standInSize,
                                            engine::Color4F standInColor) {
    if (engine::FileUtils::getInstance().isFileExist(file)) {
        engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(file);
        if (sprite->hasPicture()) return sprite;
    }
    engine::RefPtr<engine::DrawNode> shape = engine::DrawNode::create();
    shape->drawSolidRect({0, 0}, {standInSize.width, standInSize.height}, standInColor);
    shape->drawDot({standInSize.width / 2, standInSize.height / 2}, standInSize.width / 4,
                   {1, 1, 1, standInColor.a});
    shape->setContentSize(standInSize);
    shape->setAnchorPoint({0.5f, 0.5f});   // placed by its centre, like a sprite
    return shape;
}

}  // namespace hosts::demo
