target_sources(game_tests PRIVATE parents/ParentsPanelTest.cpp)
