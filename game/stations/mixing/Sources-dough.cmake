target_sources(game PRIVATE stations/mixing/MixingStation.cpp)
