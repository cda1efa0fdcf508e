target_sources(engine PRIVATE scene/Sprite.cpp scene/SpriteFrame.cpp scene/SpriteFrameCache.cpp
                              scene/Animation.cpp scene/AnimationCache.cpp scene/DrawNode.cpp
                              scene/ClippingNode.cpp scene/RenderTexture.cpp scene/LayerColor.cpp)
