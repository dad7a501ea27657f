# Window benchmark: a plot redraw against one copy of the plot bitmap, and the
# time from process start to the shown window (offscreen).
add_executable(bench_app ${CMAKE_CURRENT_SOURCE_DIR}/bench_app.cpp)
target_link_libraries(bench_app PRIVATE app benchmark::benchmark Qt6::Test)
add_dependencies(benches bench_app)
