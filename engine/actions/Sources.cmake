target_sources(${layer_target} PRIVATE
  actions/Action.cpp actions/ActionInterval.cpp actions/ActionInstant.cpp actions/ActionManager.cpp
  actions/Animate.cpp actions/CallFunc.cpp actions/FadeTo.cpp actions/InstantActions.cpp
  actions/MoveBy.cpp actions/MoveTo.cpp actions/Repeat.cpp actions/RepeatForever.cpp actions/RotateBy.cpp actions/RotateTo.cpp
  actions/ScaleBy.cpp actions/ScaleTo.cpp actions/Sequence.cpp actions/Spawn.cpp)
