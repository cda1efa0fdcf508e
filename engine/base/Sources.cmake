target_sources(engine PRIVATE
  base/Log.cpp base/Random.cpp base/Trace.cpp base/Value.cpp)
