target_sources(engine PRIVATE platform/Scheduler.cpp)
