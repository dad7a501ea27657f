# Print benchmark: one whole report to a PDF file through the window's print
# command, against its composition alone and a plot redraw, in the same run.
add_executable(bench_print ${CMAKE_CURRENT_SOURCE_DIR}/bench_print.cpp)
target_link_libraries(bench_print PRIVATE app benchmark::benchmark)
add_dependencies(benches bench_print)
# The print dialog is answered by the tests' answering dialogs.
target_include_directories(bench_print PRIVATE ${PROJECT_SOURCE_DIR}/tests)
