# Exact decisions of the overlap steps, and the overlap area in degenerate
# positions against an exact rational reference.
find_package(Boost REQUIRED)
areolith_test(test_exactPredicates SOURCES test_exactPredicates.cpp LIBS engine Boost::headers GTest::gtest_main)
