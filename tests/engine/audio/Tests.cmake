target_sources(engine_tests PRIVATE engine/audio/AudioEngineTest.cpp)
