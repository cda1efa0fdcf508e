target_sources(game_tests PRIVATE
  stations/table/TablePizza.h stations/table/CutLinesCheck.h
  stations/table/CutSceneTest.cpp stations/table/AnBanhTest.cpp stations/table/WithoutAssetsTest.cpp)
