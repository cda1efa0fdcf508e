# The game's state: the shared pizza, the item catalogue and the JSON value file it is read with.
target_sources(game_state PRIVATE
  state/Pizza.cpp state/Pizza.h
  state/SavedPizza.cpp state/SavedPizza.h
  state/ToppingPictures.cpp state/ToppingPictures.h
  state/GameData.cpp state/GameData.h
  state/JsonValueFile.cpp state/JsonValueFile.h)
