target_sources(${layer_target} PRIVATE director/Director.cpp director/Scheduler.cpp director/TransitionScene.cpp)
