# The whole game headless: boot and a shipped level with the bot.
epoch_benchmark(bench_game SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameBench.cpp LIBS epoch_app epoch_allocation_counter)
target_compile_definitions(bench_game PRIVATE EPOCH_SHIPPED_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../content")
