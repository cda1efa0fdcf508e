target_sources(${layer_target} PRIVATE render/Renderer.cpp render/Texture2D.cpp render/Image.cpp render/TextureCache.cpp
                              render/RenderTarget.cpp render/EglContext.cpp render/DrawingFence.cpp)
