#include "clockUnit.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define AREOLITH_HAS_TSC 1
#endif

Extended clockMHz = 0;

namespace {
TClockSources clockSources = kSystemClockSources;
}

std::uint32_t SystemTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

TClockSources setClockSources(TClockSources sources)
{
    const TClockSources previous = clockSources;
    clockSources = sources;
    return previous;
}

void ReadCycles(TCycleCount &c)
{
#ifdef AREOLITH_HAS_TSC
    const std::uint64_t v = __rdtsc();
#else
    // Without a time-stamp counter a nanosecond count stands in: the
    // calibration then finds a rate of about 1000 MHz.
    const std::uint64_t v = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
    const auto lo = static_cast<std::uint32_t>(v);
    const auto hi = static_cast<std::uint32_t>(v >> 32);
    for (int k = 0; k < 4; ++k) {
        c[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(lo >> (8 * k));
        c[static_cast<std::size_t>(k + 4)] = static_cast<std::uint8_t>(hi >> (8 * k));
    }
}

void CycleDiff(const TCycleCount &start, const TCycleCount &stop, TCycleCount &d)
{
    int borrow = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        if (start[k] + borrow > stop[k]) {
            d[k] = static_cast<std::uint8_t>(stop[k] + 256 - start[k] - borrow);
            borrow = 1;
        } else {
            d[k] = static_cast<std::uint8_t>(stop[k] - start[k] - borrow);
            borrow = 0;
        }
    }
    // The borrow out of the top byte is dropped: the difference is modulo 2^64.
}

Extended CyclesToFloat(const TCycleCount &c)
{
    // Exact: every 64-bit count fits the extended mantissa.
    Extended sum = 0;
    Extended factor = 1;
    for (std::size_t k = 0; k < 8; ++k) {
        sum = c[k] * factor + sum;
        factor = factor * 256;
    }
    return sum;
}

void CalibrateClock()
{
    const TClockSources src = clockSources;
    const std::uint32_t t0 = src.tickCount();
    while (src.tickCount() == t0) {
    }
    TCycleCount start, stop;
    src.readCycles(start);
    // The 400 ms run from t0, not from the first change. Elapsed ticks are
    // counted modulo 2^32, so a t0 just below the wrap of the tick count
    // waits the same 400 ms instead of overflowing the deadline.
    while (static_cast<std::uint32_t>(src.tickCount() - t0) < 400u) {
    }
    src.readCycles(stop);
    TCycleCount diff;
    CycleDiff(start, stop, diff);
    // The count is taken as that of 400 000 microseconds.
    clockMHz = CyclesToFloat(diff) * 2.5e-6L;
}
