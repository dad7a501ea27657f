# The polygon file: its record (with the replay of the fuzz target's corpus)
# and Save and Load through the real main window.
areolith_test(test_polyRecord SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_polyRecord.cpp LIBS polyfile GTest::gtest_main)
target_include_directories(test_polyRecord PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(test_polyRecord PRIVATE AREOLITH_FUZZ_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
areolith_test(test_polyFile
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_polyFile.cpp ${CMAKE_CURRENT_SOURCE_DIR}/formFixture.h
    LIBS app app_test_main Qt6::Test)
