# The dough: mixing it and rolling it out.
target_sources(game_scenes PRIVATE
  stations/dough/TronBanhScene.cpp stations/dough/TronBanhScene.h
  stations/dough/RollScene.cpp stations/dough/RollScene.h)
