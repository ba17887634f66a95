# Benchmarks of the desktop front-end: whole frames drawn offscreen (built only
# with the front-end).
if(TARGET epoch_frontend)
  epoch_benchmark(bench_frontend SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/FrontendBench.cpp
    LIBS epoch_frontend game epoch_allocation_counter)
  target_compile_definitions(bench_frontend PRIVATE EPOCH_SHIPPED_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../content")
endif()
