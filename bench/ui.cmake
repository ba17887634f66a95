# Benchmarks of the ui and input areas.
epoch_benchmark(bench_ui SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/UiBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AllocationCounter.cpp
  LIBS platform)
