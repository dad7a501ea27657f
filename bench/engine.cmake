# Engine benchmark: this engine's overlap area against Boost.Geometry, GEOS,
# Clipper and a plain convex clip on the same seeded pairs.
if(benchmark_FOUND)
  find_package(Boost REQUIRED)
  find_library(GEOS_C_LIB geos_c REQUIRED)
  find_library(POLYCLIPPING_LIB polyclipping REQUIRED)
  add_executable(bench_engine ${CMAKE_CURRENT_SOURCE_DIR}/bench_engine.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/boostPlain.h ${CMAKE_CURRENT_SOURCE_DIR}/boostPlain.cpp)
  target_link_libraries(bench_engine PRIVATE engine benchmark::benchmark Boost::headers
                        ${GEOS_C_LIB} ${POLYCLIPPING_LIB})
  add_dependencies(benches bench_engine)
endif()
