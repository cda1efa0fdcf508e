target_sources(game_tests PRIVATE game/state/PizzaTest.cpp)
