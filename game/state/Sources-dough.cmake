target_sources(game PRIVATE state/Pizza.cpp)
