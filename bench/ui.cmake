# Benchmarks of the ui and input areas.
epoch_benchmark(bench_ui SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/UiBench.cpp
  LIBS platform epoch_app_headless epoch_allocation_counter)
