target_sources(engine_tests PRIVATE engine/scene/NodeTest.cpp engine/scene/SpriteFrameCacheTest.cpp)
