# The game's controls and containers: buttons, the clip window, the scrolling list, the table,
# the wall behind a changing scene.
target_sources(game_widgets PRIVATE
  widgets/Button.cpp widgets/Button.h
  widgets/ClipEntity.cpp widgets/ClipEntity.h
  widgets/FailedSign.cpp widgets/FailedSign.h
  widgets/SceneBackdrop.cpp widgets/SceneBackdrop.h
  widgets/ScrollViewY.cpp widgets/ScrollViewY.h
  widgets/TableBackground.cpp widgets/TableBackground.h
  widgets/WiggleOnTouch.cpp widgets/WiggleOnTouch.h)
