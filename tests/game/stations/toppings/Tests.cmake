target_sources(game_tests PRIVATE stations/toppings/ToppingChooserTest.cpp stations/toppings/VeBanhSceneTest.cpp)
