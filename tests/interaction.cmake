# Mouse editing, the navigation pad and keys, and image export, driven through
# the real main window on the offscreen platform, under the program's
# application class.
foreach(name test_mouseEdit test_navigation test_imageExport)
  areolith_test(${name}
      SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${CMAKE_CURRENT_SOURCE_DIR}/formFixture.h
      LIBS app app_test_main Qt6::Test)
endforeach()
