target_sources(engine_tests PRIVATE engine/director/TransitionTest.cpp engine/director/TraceLinesTest.cpp
  engine/director/ScenePicturesTest.cpp)
