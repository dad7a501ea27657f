// Cycle-counter timer: reads the processor's time-stamp counter, calibrates its
// rate once against the system's millisecond tick count, and converts cycles to
// floating values for the microsecond display.
#pragma once

#include "runtime.h"

#include <array>
#include <cstdint>

// One reading of the 64-bit counter as 8 bytes, least significant first.
using TCycleCount = std::array<std::uint8_t, 8>;

// Calibrated clock rate in MHz (cycles per microsecond); 0 until calibrated.
extern Extended clockMHz;

void ReadCycles(TCycleCount &c);
void CycleDiff(const TCycleCount &start, const TCycleCount &stop, TCycleCount &d);
Extended CyclesToFloat(const TCycleCount &c);
void CalibrateClock();

// The system's millisecond tick count, truncated to 32 bits: it wraps after
// 2^32 ms like the tick count the calibration was designed for.
std::uint32_t SystemTickCount();

// What the calibration reads: the tick count and the cycle counter. Tests put
// fakes here to drive it; the real sources are SystemTickCount and ReadCycles.
struct TClockSources {
    std::uint32_t (*tickCount)();
    void (*readCycles)(TCycleCount &c);
};
inline constexpr TClockSources kSystemClockSources{SystemTickCount, ReadCycles};

// Replaces the sources and returns the previous ones.
TClockSources setClockSources(TClockSources sources);
