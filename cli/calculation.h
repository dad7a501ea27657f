// One calculation of a pair of polygons, made as the window's "calculate"
// makes it: the area of each valid shape, and the overlap only when both
// shapes are valid.
#pragma once

#include "OvUnit.h"

#include <optional>
#include <string>

struct TCalcResult {
    bool AshapeOK = false;
    bool BshapeOK = false;
    std::optional<double> areaA; // only for a valid shape
    std::optional<double> areaB;
    std::optional<double> overlap; // only when both shapes are valid
    TOverlapPoly corners{};        // the overlap's corners; count 0 when it has fewer than 3
    std::string procTime;          // the timed run's microseconds as the window shows them
    std::string error;             // the runtime's text of an engine error, empty when none

    bool computed() const { return overlap.has_value(); }
    // What stands in for the overlap when it was not computed: the runtime's
    // text of an engine error, or the window's "wrong shape".
    const std::string &failure() const;
};

// Checks both shapes (a check that faults counts as a wrong shape), then
// calculates. An engine error (a range error of the overlap steps, a
// floating-point fault of an area) stops the calculation where it happens, as
// it stops the command in the window: what was computed before it stays in
// the result and the error's text goes to `error`. `timed` runs the overlap
// through the timed run; the clock must have been calibrated.
void calculate(const TPolygon &A, const TPolygon &B, bool timed, TCalcResult &result);
