# The button-array control, driven with real mouse events on the offscreen platform.
areolith_test(test_korArrayBtn
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_korArrayBtn.cpp
    LIBS controls qt_test_main Qt6::Test)
