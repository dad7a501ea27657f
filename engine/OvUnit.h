// Geometry engine: polygon records, distances and areas, the shape check and
// the overlap computation of two convex polygons.
//
// All work data are single unit-level records of fixed size; the overlap steps
// communicate only through them and never allocate memory.
#pragma once

#include "exactPredicates.h"
#include "runtime.h"

#include <cstdint>
#include <exception>
#include <string>

struct TPolyPoint {
    double x;
    double y;
};

// Up to 12 corners, closed implicitly (the last corner joins the first). The
// layout is also the polygon's 200-byte stored form: the count, seven bytes
// without meaning, then the twelve points as x, y pairs of doubles.
struct TPolygon {
    std::uint8_t count;
    TArray<TPolyPoint, 1, 12> points;
};
static_assert(sizeof(TPolygon) == 200, "TPolygon must keep its 200-byte stored form");

struct TOverlapPoly {
    std::uint8_t count;
    TArray<TPolyPoint, 1, 50> points;
};

struct TPolyEdge {
    double x1, y1; // start corner
    double x2, y2; // end corner
};

struct TEdgeList {
    std::uint8_t count;
    TArray<TPolyEdge, 1, 12> edges;
};

// How the line through A's edge i meets the line through B's edge j: the
// meeting point lies at position t along A's edge and u along B's edge
// (0 at the start corner, 1 at the end corner). Parallel edges are not valid.
//
// tPos and uPos say exactly where the meeting point lies along each edge:
// before its start, exactly at its start corner, inside, exactly at its end
// corner, or after its end. They are decided from the corners' coordinates,
// not from rounded values, and every comparison of a position with 0 and 1
// reads them. t and u themselves are computed only for a crossing, a valid
// cell whose meeting point lies on both edges (0 <= t, u <= 1): the values a
// candidate point is built from. At a corner they are exactly 0 or 1.
//
// tErr bounds how far the t of a crossing may lie from the exact position (0
// at a corner): the point built from t is checked against it.
struct TCrossing {
    double t;
    double u;
    bool valid;
    exact::TEdgePos tPos = exact::epBefore;
    exact::TEdgePos uPos = exact::epBefore;
    double tErr = 0;
};

struct TCrossTable {
    std::uint8_t rows;
    std::uint8_t cols;
    TArray<TArray<TCrossing, 1, 12>, 1, 12> cells;
};

struct TCandPoint {
    double x, y;
    std::uint8_t edgeA; // A edge the point was found on, 0 = none
    std::uint8_t edgeB; // B edge the point was found on, 0 = none
};

struct TCandList {
    std::uint8_t count;
    TArray<TCandPoint, 1, 50> points;
};

// Tags: A's edge i is tag i (1..12), B's edge j is tag 12 + j (13..24).
struct TNodePoint {
    double x, y;
    std::uint32_t tags;
    bool used;
};

struct TNodeList {
    std::uint8_t count;
    TArray<TNodePoint, 1, 50> points;
};

// The workspace polygons, declared beside the engine.
extern TPolygon polyA;
extern TPolygon polyB;

// The engine's work variables, overwritten by every overlap run and shape check.
extern TEdgeList edgesA;
extern TEdgeList edgesB;
extern TCrossTable crossTable;
extern TCandList candPoints;
extern TNodeList nodePoints;
extern TOverlapPoly overlapPoly;

// Measures.
void BuildEdges(TEdgeList &E, TPolygon P);
double CornerDist(const TPolygon &P, int a, int b);
double PolyArea(const TPolygon &P);
double OverlapCornerDist(int a, int b);
double OverlapPolyArea();

// The overlap steps, in the order they run.
void CrossEdges();
void CollectPoints();
void MergePoints();
void AddNode(int k);
void ChainOverlap();

// Runs the overlap steps for A and B, then checks the chain (a polygon whose
// corners all lie on one line overlaps nothing), and returns the overlap area
// (0 when the overlap polygon has fewer than 3 corners). This is the timed
// core of CalcOverlap; it leaves every work variable filled.
double OverlapArea(const TPolygon &A, const TPolygon &B);

// Shape check: true = a valid (convex, simple, no straight angle) shape.
bool CheckShape(const TPolygon &P);

// The shape check for callers that go on after a fault. A check that fails
// on an arithmetic fault (corners near the end of the double range overflow
// its products) cannot vouch for the shape: the polygon counts as wrong, and
// the first fault is kept in `fault` for a caller that raises it once its own
// state agrees with the checked polygon.
bool checkShapeOf(const TPolygon &P, std::exception_ptr &fault);

// The timed overlap run reports to the window through this interface, so the
// engine stays free of any window toolkit.
class TOverlapDisplay {
public:
    virtual ~TOverlapDisplay() = default;
    virtual void showProcTime(const std::string &text) = 0; // proctext
    virtual void MarkOverlapCorners() = 0;                  // dots on plotBitmap, then showPlot
};
extern TOverlapDisplay *overlapDisplay;

// Timed overlap run: the overlap steps between two cycle-counter readings; the
// elapsed microseconds go to overlapDisplay->showProcTime, and the overlap
// corners are marked when the overlap polygon has at least 3 corners.
double CalcOverlap(const TPolygon &A, const TPolygon &B);
