# The parental gate, before everything that leaves the game or changes it for a parent.
target_sources(game_scenes PRIVATE
  gate/ParentalGate.cpp gate/ParentalGate.h gate/GateWait.cpp gate/GateWait.h)
target_sources(game_scenes PRIVATE
  gate/PanelParts.cpp gate/PanelParts.h)
