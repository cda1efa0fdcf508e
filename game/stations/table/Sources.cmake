# The table: cutting the pizza and eating it.
target_sources(game_scenes PRIVATE
  stations/table/CutLines.cpp stations/table/CutLines.h
  stations/table/CutScene.cpp stations/table/CutScene.h
  stations/table/AnBanh.cpp stations/table/AnBanh.h)
