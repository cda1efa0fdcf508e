target_sources(game_tests PRIVATE title/HomeSceneTest.cpp title/PrivacySceneTest.cpp)
