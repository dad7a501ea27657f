# The help and info texts: the mark-up interpreter, the stored form and the
# readable sources, and the generator of the build refusing bad text.
areolith_test(test_helpMarkup
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_helpMarkup.cpp
    LIBS helptext Qt6::Core GTest::gtest_main)
target_compile_definitions(test_helpMarkup PRIVATE HELP_TEXT_GENERATOR="$<TARGET_FILE:helpTextGen>")
add_dependencies(test_helpMarkup helpTextGen)
