target_sources(game_tests PRIVATE app/GameApplicationTest.cpp app/SceneFlowTest.cpp app/TransitionLookTest.cpp)
