target_sources(game PRIVATE stations/sauce/TronBanhScene2.cpp stations/sauce/SotCaChua.cpp)
