target_sources(game_tests PRIVATE game/stations/oven/NuongBanhSceneTest.cpp)
