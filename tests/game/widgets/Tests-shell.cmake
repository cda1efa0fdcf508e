target_sources(game_tests PRIVATE
  game/widgets/ButtonTest.cpp
  game/widgets/ClipEntityTest.cpp
  game/widgets/ScrollViewYTest.cpp)
