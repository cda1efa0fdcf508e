target_sources(game_tests PRIVATE stations/dough/RollSceneTest.cpp)
