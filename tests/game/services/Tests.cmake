target_sources(game_tests PRIVATE services/SoundManagerTest.cpp services/RatingTest.cpp)
