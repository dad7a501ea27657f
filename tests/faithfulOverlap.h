// Test-only oracle: the overlap steps and the shape check with the crossing
// decisions taken from the rounded t and u, as first written. Same records as
// the engine, its own work variables.
#pragma once

#include "OvUnit.h"

namespace faithful {

// The oracle's work variables: the engine's records, filled by every run of
// the oracle and never by the engine, so the two can be compared after a run.
struct TWork {
    TEdgeList edgesA;
    TEdgeList edgesB;
    TCrossTable crossTable;
    TCandList candPoints;
    TNodeList nodePoints;
    TOverlapPoly overlapPoly;
};
extern TWork work;

double FaithfulPolyArea(const TPolygon &P);
// Fills every work variable; the area is 0 below 3 overlap corners.
double FaithfulOverlapArea(const TPolygon &A, const TPolygon &B);
bool FaithfulCheckShape(const TPolygon &P);

} // namespace faithful
