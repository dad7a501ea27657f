# The workspace (state, mapping, plot, coordinate editor, status line) and the
# main window, driven through real widgets on the offscreen platform.
areolith_test(test_paramUnit
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_paramUnit.cpp
    LIBS workspace qt_test_main Qt6::Test)
# The window's tests run under the program's own application class (its
# general error handler).
areolith_test(test_Unit1
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_Unit1.cpp
    LIBS app app_test_main Qt6::Test)
# The program's own dialogs behind the seam, opened for real.
areolith_test(test_dialogs
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_dialogs.cpp
    LIBS app qt_test_main Qt6::Test)
