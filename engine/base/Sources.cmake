target_sources(${layer_target} PRIVATE base/Value.cpp)
