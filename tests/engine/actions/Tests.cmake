target_sources(engine_tests PRIVATE
  engine/actions/ActionManagerTest.cpp engine/actions/ActionTimingTest.cpp
  engine/actions/AnimateTest.cpp engine/actions/IntervalActionsTest.cpp
  engine/actions/SchedulerTest.cpp)
