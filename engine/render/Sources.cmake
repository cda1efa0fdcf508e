target_sources(${layer_target} PRIVATE render/Renderer.cpp render/Texture2D.cpp render/Image.cpp render/TextureCache.cpp
                              render/RenderTarget.cpp render/DrawingFence.cpp)
# The browser build draws into its page's WebGL 2 context, made by its host.
if(NOT EMSCRIPTEN)
  target_sources(${layer_target} PRIVATE render/EglContext.cpp)
endif()
