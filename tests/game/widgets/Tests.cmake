target_sources(game_tests PRIVATE widgets/ButtonTest.cpp widgets/ClipEntityTest.cpp widgets/ScrollViewYTest.cpp)
