target_sources(game_tests PRIVATE stations/sauce/SotCaChuaTest.cpp)
