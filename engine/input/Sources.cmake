target_sources(engine PRIVATE input/TouchDispatcher.cpp)
