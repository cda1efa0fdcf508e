target_sources(game PRIVATE stations/dough/TronBanhScene.cpp stations/dough/RollScene.cpp)
