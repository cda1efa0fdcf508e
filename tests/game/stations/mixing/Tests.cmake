target_sources(game_tests PRIVATE stations/mixing/MixingStationTest.cpp)
