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
