target_sources(engine PRIVATE scene/Node.cpp scene/Scene.cpp scene/Layer.cpp scene/Menu.cpp scene/MenuItem.cpp scene/MenuItemSprite.cpp)
