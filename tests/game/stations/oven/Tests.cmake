target_sources(game_tests PRIVATE stations/oven/NuongBanhSceneTest.cpp)
