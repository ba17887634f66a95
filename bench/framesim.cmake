# Benchmarks of a level frame's animators and physics step.
epoch_benchmark(bench_framesim SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrameSimBench.cpp LIBS platform)
