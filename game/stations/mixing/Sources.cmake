# The mixing station that the dough and the sauce stations are recipes of.
target_sources(game_scenes PRIVATE
  stations/mixing/MixingRecipe.h
  stations/mixing/MixingStation.cpp stations/mixing/MixingStation.h)
