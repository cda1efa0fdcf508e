target_sources(game_tests PRIVATE game/stations/table/CutSceneTest.cpp game/stations/table/AnBanhTest.cpp
                                  game/stations/table/WithoutAssetsTest.cpp
                                  game/stations/table/TablePizza.h game/stations/table/CutLinesCheck.h)
