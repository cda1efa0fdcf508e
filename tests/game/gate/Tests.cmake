target_sources(game_tests PRIVATE gate/ParentalGateTest.cpp)
