# Labels (FreeType + fontconfig) and particle effects (plist files, embedded textures).
target_sources(engine PRIVATE
  scene/FontCache.cpp
  scene/Label.cpp
  scene/PropertyList.cpp
  scene/ParticleConfig.cpp
  scene/ParticleTexture.cpp
  scene/ParticleSystem.cpp)
