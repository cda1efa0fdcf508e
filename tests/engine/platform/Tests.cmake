target_sources(engine_tests PRIVATE engine/platform/TransitionTest.cpp engine/platform/TraceLinesTest.cpp)
