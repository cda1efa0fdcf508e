target_sources(engine_tests PRIVATE engine/input/TouchDispatchTest.cpp)
