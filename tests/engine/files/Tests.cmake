target_sources(engine_tests PRIVATE engine/files/FileUtilsTest.cpp engine/files/SettingsStoreTest.cpp)
