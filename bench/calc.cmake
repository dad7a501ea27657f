# areolith-calc benchmark: the throughput of `areolith-calc --wkt` over one
# million seeded pairs against GEOS's C API on the same pairs, and its peak
# memory at two stream lengths.
find_library(GEOS_C_LIB geos_c REQUIRED)
add_executable(bench_calc ${CMAKE_CURRENT_SOURCE_DIR}/bench_calc.cpp)
target_include_directories(bench_calc PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_calc PRIVATE engine benchmark::benchmark ${GEOS_C_LIB})
target_compile_definitions(bench_calc PRIVATE AREOLITH_CALC="$<TARGET_FILE:areolith-calc>")
add_dependencies(bench_calc areolith-calc)
add_dependencies(benches bench_calc)
