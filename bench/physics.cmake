# Benchmarks of the physics area. Bullet is the reference opponent of the
# broadphase benchmark only; the platform library never links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
epoch_benchmark(bench_physics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BroadphaseBench.cpp LIBS platform epoch_allocation_counter)
# Bullet's headers are not warning-clean; as system headers they stay out of -Werror.
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_physics PRIVATE ${BULLET_LINK_LIBRARIES})
target_compile_options(bench_physics PRIVATE ${BULLET_CFLAGS_OTHER})
