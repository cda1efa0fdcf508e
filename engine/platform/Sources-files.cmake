target_sources(engine PRIVATE platform/FileUtils.cpp platform/SettingsStore.cpp)
