/*
 * Turns file names into sprites and builds menu items from them. The shorter scale-state overloads
 * fill in the missing arguments and end in the five-argument one, which alone scales and centres
 * the selected picture.
 */
#include "game/widgets/UI.h"

#include "engine/scene/Sprite.h"

using engine::MenuItemSprite;
using engine::RefPtr;
using engine::Sprite;

namespace UI {
namespace {

constexpr float kPressedScale = 1.1f;

// Null tells the item that a state has no picture, which differs from a sprite whose file failed
// to load.
RefPtr<Sprite> spriteOrNone(const std::string& file) {
    if (file.empty()) return nullptr;
    return Sprite::create(file);
}

}  // namespace

RefPtr<MenuItemSprite> CreateButtonScaleState(const std::string& normal, const std::string& selected,
                                              const std::string& disabled, float scale, const Callback& callback) {
    RefPtr<Sprite> normalSprite = spriteOrNone(normal);
    RefPtr<Sprite> selectedSprite = spriteOrNone(selected);
    RefPtr<Sprite> disabledSprite = spriteOrNone(disabled);
    if (selectedSprite) selectedSprite->setScale(scale);
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(normalSprite, selectedSprite, disabledSprite, callback);
    // After the item has placed its pictures: the enlarged one grows from the normal one's centre.
    if (selectedSprite && normalSprite) {
        // The normal picture's unscaled size: for 100 by 40 the centre is (50, 20), and a
        // same-sized selected picture at 1.1 reaches 5 units past the left and right edges.
        engine::Size size = normalSprite->getContentSize();
        selectedSprite->setAnchorPoint({0.5f, 0.5f});
        selectedSprite->setPosition(size.width / 2, size.height / 2);
    }
    return item;
}

// The file is turned into two separate sprites, so enlarging the selected one leaves the normal
// one alone. The empty name means no disabled picture.
RefPtr<MenuItemSprite> CreateButtonScaleState(const std::string& file, const Callback& callback) {
    return CreateButtonScaleState(file, file, "", kPressedScale, callback);
}

RefPtr<MenuItemSprite> CreateButtonScaleState(const std::string& normal, const std::string& selected,
                                              const std::string& disabled, const Callback& callback) {
    return CreateButtonScaleState(normal, selected, disabled, kPressedScale, callback);
}

RefPtr<MenuItemSprite> CreateButtonTwoState(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, const Callback& callback) {
    return MenuItemSprite::create(spriteOrNone(normal), spriteOrNone(selected), spriteOrNone(disabled), callback);
}

}  // namespace UI
