# Benchmarks of the path area.
epoch_benchmark(bench_path SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PathBench.cpp LIBS platform)
