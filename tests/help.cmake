# The help and info texts: the mark-up interpreter, the stored form and the
# readable sources, and the generator of the build refusing bad text.
areolith_test(test_helpMarkup
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_helpMarkup.cpp
    LIBS helptext Qt6::Core GTest::gtest_main)
target_compile_definitions(test_helpMarkup PRIVATE HELP_TEXT_GENERATOR="$<TARGET_FILE:helpTextGen>")
add_dependencies(test_helpMarkup helpTextGen)
# The help viewer and the info window under the program's own application
# class (its general error handler), with their real and injected texts.
areolith_test(test_helpunit
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_helpunit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/formFixture.h
    LIBS app helpview app_test_main Qt6::Test)
target_compile_definitions(test_helpunit PRIVATE
    HELP_SOURCE_FILE="${PROJECT_SOURCE_DIR}/help/helptext.txt"
    INFO_SOURCE_FILE="${PROJECT_SOURCE_DIR}/help/infotext.txt")
