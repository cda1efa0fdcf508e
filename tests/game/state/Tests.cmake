target_sources(game_tests PRIVATE state/PizzaTest.cpp state/GameDataTest.cpp state/SavedPizzaTest.cpp)
