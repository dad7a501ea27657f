# The printed report: the page as composed on its recording canvas, and whole
# pages printed through the main window to PDF files, read back with pdftoppm
# and pdftotext (poppler-utils).
areolith_test(test_printReport
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_printReport.cpp ${CMAKE_CURRENT_SOURCE_DIR}/formFixture.h
    LIBS app app_test_main Qt6::Test)
