# The scene graph: nodes and their kinds, sprites and their frames, labels (FreeType +
# fontconfig), render textures and clipping, menus, particle effects (plist files, embedded textures).
target_sources(${layer_target} PRIVATE
  scene/Node.cpp scene/Scene.cpp scene/Layer.cpp scene/LayerColor.cpp scene/Menu.cpp scene/MenuItem.cpp scene/MenuItemSprite.cpp
  scene/Sprite.cpp scene/SpriteFrame.cpp scene/SpriteFrameCache.cpp scene/Animation.cpp scene/AnimationCache.cpp
  scene/DrawNode.cpp scene/ClippingNode.cpp scene/RenderTexture.cpp scene/PictureReadback.cpp
  scene/FontCache.cpp scene/Label.cpp
  scene/PropertyList.cpp scene/ParticleConfig.cpp scene/ParticleTexture.cpp scene/ParticleSystem.cpp)
