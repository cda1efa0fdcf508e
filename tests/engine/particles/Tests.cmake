target_sources(engine_tests PRIVATE
  engine/particles/PropertyListTest.cpp
  engine/particles/ParticleConfigTest.cpp
  engine/particles/ParticleTextureTest.cpp
  engine/particles/ParticleSystemTest.cpp
  engine/particles/ShippedEffectsTest.cpp)
