// Cycle-counter timer: byte-wise difference, conversion, calibration against a
// fake tick count and a fake 1 GHz counter.
#include "clockUnit.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TCycleCount toCount(std::uint64_t v)
{
    TCycleCount c;
    for (std::size_t k = 0; k < 8; ++k)
        c[k] = static_cast<std::uint8_t>(v >> (8 * k));
    return c;
}

std::uint64_t fromCount(const TCycleCount &c)
{
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 8; ++k)
        v |= std::uint64_t(c[k]) << (8 * k);
    return v;
}

TEST(CycleDiff, BorrowsAndWraps)
{
    constexpr std::uint64_t all = ~std::uint64_t(0);
    struct Row {
        const char *name;
        std::uint64_t start, stop, expected;
    };
    static const Row rows[] = {
        {"borrow into byte 1", 255, 256, 1},
        {"stop one below start", 1000, 999, all},
        {"equal readings", 0x0123456789abcdefULL, 0x0123456789abcdefULL, 0},
        {"borrow through seven bytes", 0x00ffffffffffffffULL, 0x0100000000000000ULL, 1},
        {"counter wrapped past 2^64", all - 9, 5, 15},
        {"whole range", 0, all, all},
        {"no borrow", 0x1111111111111111ULL, 0x3333333333333333ULL, 0x2222222222222222ULL},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TCycleCount d;
        CycleDiff(toCount(r.start), toCount(r.stop), d);
        EXPECT_EQ(fromCount(d), r.expected);
    }
}

TEST(CyclesToFloat, ExactForEveryCount)
{
    struct Row {
        const char *name;
        std::uint64_t v;
        Extended expected;
    };
    static const Row rows[] = {
        {"zero", 0, 0.0L},
        {"all bytes 255", ~std::uint64_t(0), 18446744073709551615.0L},
        {"top bit only", std::uint64_t(1) << 63, 9223372036854775808.0L},
        {"needs all 64 mantissa bits", 0x8000000000000001ULL, 9223372036854775809.0L},
        {"one byte", 200, 200.0L},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CyclesToFloat(toCount(r.v)), r.expected);
    }
}

TEST(ReadCycles, SuccessiveReadingsMoveForward)
{
    TCycleCount a, b;
    ReadCycles(a);
    ReadCycles(b);
    TCycleCount d;
    CycleDiff(a, b, d);
    // A wrapped (negative) difference would be close to 2^64.
    EXPECT_LT(fromCount(d), std::uint64_t(1) << 62);
}

// A fake machine: time advances a few microseconds at every look at the tick
// count; the tick count is whole milliseconds from a chosen start value
// (wrapping at 2^32), and the counter runs at 1 GHz from a chosen start.
struct FakeClock {
    static inline std::uint64_t nowUs = 0;
    static inline std::uint32_t tickAtZero = 0;
    static inline std::uint64_t cyclesAtZero = 0;
    static constexpr std::uint64_t stepUs = 7;

    static std::uint32_t tick()
    {
        nowUs += stepUs;
        return static_cast<std::uint32_t>(tickAtZero + nowUs / 1000);
    }
    static void cycles(TCycleCount &c) { c = toCount(cyclesAtZero + nowUs * 1000); }
};

class Calibration : public ::testing::Test {
protected:
    void SetUp() override { previous = setClockSources({FakeClock::tick, FakeClock::cycles}); }
    void TearDown() override
    {
        setClockSources(previous);
        clockMHz = 0;
    }
    TClockSources previous{};
};

TEST_F(Calibration, OneGigahertzCounter)
{
    struct Row {
        const char *name;
        std::uint32_t tickAtZero;
        std::uint64_t startUs; // fake time of the first look at the tick count
        std::uint64_t cyclesAtZero;
    };
    // Every row starts 300 us into a tick. The measured stretch runs from the
    // first change of the tick count to 400 ticks after t0's tick, 399 ms,
    // taken as 400 ms: the rate comes out at 1000 * 399 / 400.
    static const Row rows[] = {
        {"ordinary tick", 5000, 300, 0},
        {"t0 400 ms below the wrap", 0xffffffffu - 399, 300, 0},
        {"t0 100 ms below the wrap", 0xffffffffu - 99, 300, 0},
        {"t0 the last tick before the wrap", 0xffffffffu, 300, 0},
        {"t0 the first tick after the wrap", 0, 300, 0},
        {"counter wraps during the calibration", 5000, 300, ~std::uint64_t(0) - 100'000'000},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FakeClock::tickAtZero = r.tickAtZero;
        FakeClock::cyclesAtZero = r.cyclesAtZero;
        FakeClock::nowUs = r.startUs - FakeClock::stepUs;
        clockMHz = 0;
        CalibrateClock();
        EXPECT_NEAR(static_cast<double>(clockMHz), 997.5, 0.05);
        EXPECT_LT(clockMHz, 1000.0L);
        // The wait ends at 400 ms after t0, not later.
        EXPECT_LT(FakeClock::nowUs, 400'000u + FakeClock::stepUs * 2);
    }
}

TEST(CalibrationSystem, RealSourcesGiveAPositiveRate)
{
    clockMHz = 0;
    CalibrateClock();
    EXPECT_GT(clockMHz, 0.0L);
    clockMHz = 0;
}

} // namespace
