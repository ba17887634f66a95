# Benchmarks of the tween area.
epoch_benchmark(bench_tween SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TweenBench.cpp LIBS platform epoch_allocation_counter)
