target_sources(engine PRIVATE platform/Director.cpp platform/TransitionScene.cpp platform/Scheduler.cpp)
