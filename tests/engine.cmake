# Engine tests: plain GoogleTest, no Qt.
areolith_test(test_OvUnit SOURCES test_OvUnit.cpp LIBS engine Boost::headers GTest::gtest_main)
areolith_test(test_clockUnit SOURCES test_clockUnit.cpp LIBS engine GTest::gtest_main)
areolith_test(test_runtime SOURCES test_runtime.cpp LIBS runtime GTest::gtest_main)
