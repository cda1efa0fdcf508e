target_sources(engine PRIVATE platform/EglContext.cpp)
