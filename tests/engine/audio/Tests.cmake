target_sources(engine_tests PRIVATE engine/audio/AudioEngineTest.cpp)
# The mixer's own state is checked where the backend hides it (is a channel held?).
target_link_libraries(engine_tests PRIVATE PkgConfig::SDL2_MIXER)
