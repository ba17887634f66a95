epoch_benchmark(bench_scene SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AllocationCounter.cpp
  LIBS platform)
