target_sources(engine PRIVATE base/Value.cpp)
