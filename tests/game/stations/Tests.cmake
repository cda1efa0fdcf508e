# The cooking stations together, with no assets at all.
target_sources(game_tests PRIVATE stations/StationsWithoutAssetsTest.cpp)
