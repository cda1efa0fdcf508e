target_sources(engine PRIVATE system/Worker.cpp system/Worker.h)
