target_sources(game_tests PRIVATE game/keepsakes/PrivacySceneTest.cpp)
