target_sources(${layer_target} PRIVATE input/TouchDispatcher.cpp)
