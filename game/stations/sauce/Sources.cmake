# The sauce: mixing it and spreading it on the crust.
target_sources(game_scenes PRIVATE
  stations/sauce/TronBanhScene2.cpp stations/sauce/TronBanhScene2.h
  stations/sauce/SotCaChua.cpp stations/sauce/SotCaChua.h)
