target_sources(engine_tests PRIVATE engine/label/LabelTest.cpp)
