target_sources(game_tests PRIVATE
  game/stations/mixing/MixingStationTest.cpp
  game/stations/dough/RollSceneTest.cpp
  game/stations/sauce/SotCaChuaTest.cpp
  game/stations/StationsWithoutAssetsTest.cpp)
