// Test-only oracle: the overlap steps and the shape check with the crossing
// decisions taken from the rounded t and u, as first written. Same records as
// the engine, its own work variables.
#pragma once

#include "OvUnit.h"

namespace faithful {

extern TEdgeList edgesA;
extern TEdgeList edgesB;
extern TCrossTable crossTable;
extern TCandList candPoints;
extern TNodeList nodePoints;
extern TOverlapPoly overlapPoly;

void FaithfulBuildEdges(TEdgeList &E, TPolygon P);
double FaithfulCornerDist(const TPolygon &P, int a, int b);
double FaithfulPolyArea(const TPolygon &P);
double FaithfulOverlapCornerDist(int a, int b);
double FaithfulOverlapPolyArea();
void FaithfulCrossEdges();
void FaithfulCollectPoints();
void FaithfulMergePoints();
void FaithfulAddNode(int k);
void FaithfulChainOverlap();
double FaithfulOverlapArea(const TPolygon &A, const TPolygon &B);
bool FaithfulCheckShape(const TPolygon &P);

} // namespace faithful
