# Benchmarks of the weapon: a level frame with projectiles in flight.
epoch_benchmark(bench_weapon SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/WeaponBench.cpp
  LIBS game epoch_allocation_counter)
target_compile_definitions(bench_weapon PRIVATE EPOCH_SHIPPED_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../content")
