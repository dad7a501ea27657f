# areolith-calc run as a process, against its expected texts and against the
# window's own plot; and the desktop program installed into a staging folder
# and validated.
find_package(Qt6 REQUIRED COMPONENTS Svg)
areolith_test(test_calc
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_calc.cpp ${CMAKE_CURRENT_SOURCE_DIR}/formFixture.h
    LIBS app app_test_main Qt6::Test Qt6::Svg)
target_compile_definitions(test_calc PRIVATE AREOLITH_CALC="$<TARGET_FILE:areolith-calc>")
add_dependencies(test_calc areolith-calc)

add_test(NAME install_desktop COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installCheck.sh ${CMAKE_BINARY_DIR})
