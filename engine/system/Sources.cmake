target_sources(${layer_target} PRIVATE
  system/Log.cpp system/Trace.cpp system/Random.cpp system/Worker.cpp
  system/FileUtils.cpp system/SettingsStore.cpp system/HostBridge.cpp system/DiskWriter.cpp)
