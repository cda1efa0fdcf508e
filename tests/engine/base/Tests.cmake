target_sources(engine_tests PRIVATE engine/base/RefPtrTest.cpp)
