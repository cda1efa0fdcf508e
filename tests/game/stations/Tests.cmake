# The cooking stations together: with no assets at all, and their sounds when they are left.
target_sources(game_tests PRIVATE stations/StationsWithoutAssetsTest.cpp stations/StationSoundsTest.cpp
                               stations/OverlapsAndTapsTest.cpp)
