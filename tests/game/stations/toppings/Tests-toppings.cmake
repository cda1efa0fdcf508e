target_sources(game_tests PRIVATE
  game/stations/toppings/ToppingChooserTest.cpp
  game/stations/toppings/VeBanhSceneTest.cpp)
