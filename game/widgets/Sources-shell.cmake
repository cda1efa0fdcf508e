target_sources(game PRIVATE
  widgets/Button.cpp widgets/Button.h
  widgets/ClipEntity.cpp widgets/ClipEntity.h
  widgets/ScrollViewY.cpp widgets/ScrollViewY.h
  widgets/TableBackground.cpp widgets/TableBackground.h
  widgets/UI.cpp widgets/UI.h)
