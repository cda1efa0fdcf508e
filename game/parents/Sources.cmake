# The parents' panel, behind the parental gate.
target_sources(game_scenes PRIVATE
  parents/ParentsPanel.cpp parents/ParentsPanel.h)
