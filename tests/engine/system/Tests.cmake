target_sources(engine_tests PRIVATE engine/system/WorkerTest.cpp engine/system/DiskWriterTest.cpp)
