target_sources(engine_tests PRIVATE engine/support/GLTestContext.cpp support/MesaLeakSuppression.cpp)
