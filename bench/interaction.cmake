# Interaction benchmark: one drag step on the main window, mouse move to plot
# shown, against the plot's redraw and repaint in the same run.
add_executable(bench_interaction ${CMAKE_CURRENT_SOURCE_DIR}/bench_interaction.cpp)
target_link_libraries(bench_interaction PRIVATE app benchmark::benchmark)
add_dependencies(benches bench_interaction)
