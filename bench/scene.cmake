epoch_benchmark(bench_scene SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneBench.cpp
  LIBS platform epoch_allocation_counter)
