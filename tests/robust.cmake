# Exact decisions of the overlap steps, and the overlap area in degenerate
# positions against an exact rational reference and, in general position,
# against the steps as first written.
areolith_test(test_exactPredicates SOURCES test_exactPredicates.cpp LIBS engine Boost::headers GTest::gtest_main)
areolith_test(test_overlapRobust SOURCES test_overlapRobust.cpp faithfulOverlap.h faithfulOverlap.cpp exactReference.h
              LIBS engine Boost::headers GTest::gtest_main)
# The engine's areas and overlap corners against exact rational arithmetic on
# seeded families of extreme pairs, and against the steps as first written
# where those were accurate. AREOLITH_LONG_TEST=1 runs fifty times as many.
areolith_test(test_overlapDifferential
              SOURCES test_overlapDifferential.cpp faithfulOverlap.h faithfulOverlap.cpp exactReference.h
              LIBS engine Boost::headers GTest::gtest_main)
