// The crossing table: how every edge of A meets every edge of B.
//
// Every cell gets its exact validity and its exact positions along both edges
// (before, at the start corner, inside, at the end corner, after), decided
// from which side of each edge's line the other edge's corners lie; t and u
// are computed only for crossings, the cells whose meeting point lies on both
// edges. The sides are found by a vectorised floating-point filter, once per
// edge and corner, and decided exactly where the filter is in doubt.
#pragma once

#include "overlapSteps.h"

namespace ovsteps {

// Fills table (rows and cols copied from the edge lists) and the masks of the
// cells on an edge, for the edges of A against the edges of B. A count above
// 12 is a range error; a kept value that overflows (or an undefined
// coordinate) raises its fault.
void crossEdges(const TEdgeList &edgesA, const TEdgeList &edgesB, TCrossTable &table, TCellMasks &m);

// The same for edge rings just built from polygons A and B (buildEdges),
// read from the polygons' corners.
void crossPolygons(const TPolygon &A, const TPolygon &B, const TEdgeList &edgesA, const TEdgeList &edgesB,
                   TCrossTable &table, TCellMasks &m);

} // namespace ovsteps
