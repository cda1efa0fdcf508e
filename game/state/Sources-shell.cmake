target_sources(game PRIVATE
  state/GameData.cpp state/GameData.h
  state/JsonValueFile.cpp state/JsonValueFile.h)
