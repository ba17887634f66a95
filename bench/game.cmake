# The whole game headless: boot and a shipped level with the bot.
epoch_benchmark(bench_game SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameBench.cpp LIBS epoch_app epoch_allocation_counter)
