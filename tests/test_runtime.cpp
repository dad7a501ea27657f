// Runtime conventions: number texts, kept values, checked conversions and
// arithmetic, checked arrays.
#include "runtime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <string>

namespace {

// One row of a text table: the name that SCOPED_TRACE attaches to a failure, the input, and the
// exact text the formatter must return.
struct TextCase {
    const char *name;
    Extended value;
    const char *expected;
};

// EXPECT_EQ does not stop the loop, so every failing row is reported, each tagged with its name;
// `format` is one of the rt text functions.
void checkTexts(const TextCase *rows, std::size_t n, std::string (*format)(Extended))
{
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(rows[k].name);
        EXPECT_EQ(format(rows[k].value), rows[k].expected);
    }
}

TEST(NumberTexts, ThreeDecimals)
{
    // The double nearest 0.0005 lies just above it and rounds up; the one
    // nearest 1.0005 lies just below and rounds down.
    static const TextCase rows[] = {
        {"zero", 0.0L, "0.000"},
        {"negative zero", -0.0L, "0.000"},
        {"sixteen", 16.0L, "16.000"},
        {"half", 0.5L, "0.500"},
        {"rounds up", 1234.56789L, "1234.568"},
        {"rounds down", 1234.5674L, "1234.567"},
        {"double just above a half step", 0.0005, "0.001"},
        {"double just below a half step", 1.0005, "1.000"},
        {"carry into the integer part", 999.9996L, "1000.000"},
        {"tiny negative loses its sign", -0.0004L, "0.000"},
        {"negative", -1.5L, "-1.500"},
        {"negative rounds away from zero", -0.0006L, "-0.001"},
        {"no grouping", 1234567.25L, "1234567.250"},
    };
    // std::size counts the rows of the static array, 13 here, so adding a row needs no other
    // change.
    checkTexts(rows, std::size(rows), rt::format3);
}

TEST(NumberTexts, WholeNumber)
{
    // Halves round away from zero, not to even: 2.5 gives "3", not "2".
    static const TextCase rows[] = {
        {"below a half is 0", 0.4L, "0"},
        {"zero", 0.0L, "0"},
        {"half rounds away from zero", 0.5L, "1"},
        {"two and a half", 2.5L, "3"},
        {"more than six digits all written", 12345678.4L, "12345678"},
        {"tiny negative has no sign", -0.3L, "0"},
        {"ordinary", 57.49L, "57"},
    };
    checkTexts(rows, std::size(rows), rt::formatWhole);
}

TEST(NumberTexts, Rate)
{
    // A rate below one is written with no leading zero, so 0.5 gives ".50" and 0.996 carries to
    // "1.00".
    static const TextCase rows[] = {
        {"below one has no integer digit", 0.5L, ".50"},
        {"zero", 0.0L, ".00"},
        {"clock rate", 2394.2L, "2394.20"},
        {"rounds to two decimals", 2394.196L, "2394.20"},
        {"carry to one", 0.996L, "1.00"},
        {"large", 123456.789L, "123456.79"},
    };
    checkTexts(rows, std::size(rows), rt::formatRate);
}

TEST(NumberTexts, PointWhateverTheLocale)
{
    // A locale with a decimal comma, if the machine has one, must not change
    // the texts.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // The expectations run whether or not the switch worked; `switched` only decides whether the
    // result is reported as skipped afterwards.
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(rt::format3(1.25L), "1.250");
    EXPECT_EQ(rt::formatRate(2394.2L), "2394.20");
    // The old locale is restored before GTEST_SKIP, which returns from the test body, so later
    // tests run in the locale they started with.
    std::setlocale(LC_ALL, old.c_str());
    if (!switched)
        GTEST_SKIP() << "no de_DE locale on this machine; checked in the C locale only";
}

// `run` must either finish normally (text nullptr) or throw a TRunError whose what() equals `text`
// exactly.
struct FaultCase {
    const char *name;
    std::function<void()> run;
    const char *text; // nullptr = must not throw
};

// Only TRunError is caught; any other exception leaves checkFaults, so the test fails there and
// the remaining rows are not run.
void checkFaults(const FaultCase *rows, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(rows[k].name);
        if (rows[k].text == nullptr) {
            EXPECT_NO_THROW(rows[k].run());
            continue;
        }
        try {
            rows[k].run();
            // Reached only when `run` returned although an error was expected.
            ADD_FAILURE() << "no error raised";
        } catch (const TRunError &e) {
            EXPECT_STREQ(e.what(), rows[k].text);
        }
    }
}

TEST(Faults, FloatingPoint)
{
    const Extended huge = std::numeric_limits<Extended>::max();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    // The lambdas capture `huge` and `nan` by reference; this is sound because every row runs
    // inside this test body.
    const FaultCase rows[] = {
        {"kept value too large for a double", [&] { rt::keep(huge); }, rt::kOverflow},
        {"kept negative overflow", [&] { rt::keep(-1e400L); }, rt::kOverflow},
        {"kept NaN", [&] { rt::keep(nan); }, rt::kInvalidOp},
        {"largest double is kept", [] { rt::keep(1.7976931348623157e308L); }, nullptr},
        {"zero by zero", [] { rt::divide(0.0L, 0.0L); }, rt::kInvalidOp},
        {"one by zero", [] { rt::divide(1.0L, 0.0L); }, rt::kDivByZero},
        {"text of NaN", [&] { rt::format3(nan); }, rt::kInvalidOp},
        {"text of infinity", [] { rt::formatWhole(std::numeric_limits<Extended>::infinity()); }, rt::kInvalidOp},
        {"truncating NaN", [&] { rt::trunc32(nan); }, rt::kInvalidOp},
        {"truncating beyond 64 bits", [] { rt::trunc32(1e30L); }, rt::kInvalidOp},
        {"truncating beyond 32 bits", [] { rt::trunc32(2147483648.0L); }, rt::kRangeCheck},
        {"truncating the largest int", [] { rt::trunc32(2147483647.9L); }, nullptr},
    };
    checkFaults(rows, std::size(rows));
}

TEST(Faults, IntegerChecks)
{
    const std::int32_t maxI = std::numeric_limits<std::int32_t>::max();
    const std::int32_t minI = std::numeric_limits<std::int32_t>::min();
    // Valid indices run from 1 to 12, so index 0 and index 13 must both raise a range check.
    TArray<int, 1, 12> arr{};
    const FaultCase rows[] = {
        {"add overflows", [&] { rt::add(maxI, 1); }, rt::kIntOverflow},
        {"sub overflows", [&] { rt::sub(minI, 1); }, rt::kIntOverflow},
        {"mul overflows", [] { rt::mul(65536, 32768); }, rt::kIntOverflow},
        {"add at the edge", [&] { rt::add(maxI - 1, 1); }, nullptr},
        {"byte from 256", [] { rt::narrow<std::uint8_t>(256); }, rt::kRangeCheck},
        {"byte from -1", [] { rt::narrow<std::uint8_t>(-1); }, rt::kRangeCheck},
        {"byte from 255", [] { rt::narrow<std::uint8_t>(255); }, nullptr},
        {"index below the lower bound", [&] { arr[0] = 1; }, rt::kRangeCheck},
        {"index above the upper bound", [&] { arr[13] = 1; }, rt::kRangeCheck},
        {"both bounds are valid", [&] { arr[1] = arr[12]; }, nullptr},
    };
    checkFaults(rows, std::size(rows));
}

TEST(Conversions, TruncateTowardZero)
{
    struct Row {
        const char *name;
        Extended v;
        std::int32_t expected;
    };
    // The range is not symmetric: -2147483648.0 converts to the smallest int, while +2147483648.0
    // raises a range check.
    static const Row rows[] = {
        {"positive fraction", 2.9L, 2},
        {"negative fraction", -2.9L, -2},
        {"smallest int", -2147483648.0L, std::numeric_limits<std::int32_t>::min()},
        {"negative zero", -0.0L, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rt::trunc32(r.v), r.expected);
    }
}

TEST(Conversions, KeepRoundsToNearestDouble)
{
    // 1 + 2^-60 is exact in extended precision and rounds to 1 as a double.
    const Extended v = 1.0L + 0x1p-60L;
    // This confirms that Extended holds the extra bit; if it had only double precision, v would
    // equal 1.0 and this line would fail rather than the next check passing trivially.
    EXPECT_NE(v, 1.0L);
    // 2^-60 is less than half the gap between 1 and the next double, which is 2^-52, so keep
    // rounds v to 1.0.
    EXPECT_EQ(rt::keep(v), 1.0);
}

} // namespace
