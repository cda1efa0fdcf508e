target_sources(engine PRIVATE
  system/Log.cpp system/Trace.cpp system/Random.cpp system/Worker.cpp
  system/FileUtils.cpp system/SettingsStore.cpp system/HostBridge.cpp)
