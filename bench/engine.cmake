# Engine benchmark: this engine's overlap area against Boost.Geometry, GEOS,
# Clipper and a plain convex clip on the same seeded pairs, and against the
# steps as first written (the tests' oracle).
find_package(Boost REQUIRED)
find_library(GEOS_C_LIB geos_c REQUIRED)
find_library(POLYCLIPPING_LIB polyclipping REQUIRED)
add_executable(bench_engine ${CMAKE_CURRENT_SOURCE_DIR}/bench_engine.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/boostPlain.h ${CMAKE_CURRENT_SOURCE_DIR}/boostPlain.cpp
               ${PROJECT_SOURCE_DIR}/tests/faithfulOverlap.h ${PROJECT_SOURCE_DIR}/tests/faithfulOverlap.cpp)
target_include_directories(bench_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_engine PRIVATE engine benchmark::benchmark Boost::headers
                      ${GEOS_C_LIB} ${POLYCLIPPING_LIB})
# Boost.Geometry's rescaling policy trips a false maybe-uninitialized warning
# in GCC 12 inside the Boost headers.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/bench_engine.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
add_dependencies(benches bench_engine)
