# The oven: baking the pizza.
target_sources(game_scenes PRIVATE
  stations/oven/NuongBanhScene.cpp stations/oven/NuongBanhScene.h)
