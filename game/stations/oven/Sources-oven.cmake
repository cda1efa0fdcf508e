target_sources(game PRIVATE stations/oven/NuongBanhScene.cpp stations/oven/NuongBanhScene.h)
