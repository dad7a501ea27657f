// The overlap steps and the shape check as first written, before the crossing
// decisions were made exact: rounded t and u compared with 0 and 1, crossing
// points always computed from t, areas by Heron's fan alone. Test-only oracle,
// with its own work variables. It runs the engine's own steps on them and
// keeps only the decisions that differ: where the positions are well
// conditioned, the engine must give the same candidates, nodes, overlap
// corners and area, bit for bit.
#include "faithfulOverlap.h"

#include "overlapSteps.h"

#include <cfloat>
#include <cmath>

namespace faithful {

TWork work{};

namespace {

using namespace ovsteps;

// Widens widest to the largest coordinate magnitude of an edge ring.
void widenToLargest(const TEdgeList &E, std::uint64_t &widest)
{
    std::uint64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 1; i <= E.count; ++i) {
        const TPolyEdge &e = E.edges.unchecked(i);
        x1 = std::max(x1, magnitudeBits(e.x1));
        y1 = std::max(y1, magnitudeBits(e.y1));
        x2 = std::max(x2, magnitudeBits(e.x2));
        y2 = std::max(y2, magnitudeBits(e.y2));
    }
    widest = std::max({widest, x1, y1, x2, y2});
}

// The largest coordinate magnitude of two edge rings (NaN when one is
// undefined).
double largestCoordinate(const TEdgeList &A, const TEdgeList &B)
{
    std::uint64_t widest = 0;
    widenToLargest(A, widest);
    widenToLargest(B, widest);
    return std::bit_cast<double>(widest);
}

// A position along an edge is "on" the edge when 0 <= v <= 1, both ends
// included. The comparison is exact, on the kept double.
inline bool inUnit(double v) { return (v >= 0) & (v <= 1); }

inline unsigned positionClass(double v)
{
    if (v < 0)
        return kBefore;
    return v <= 1 ? kOn : kAfter;
}

// The decisions as first written: classes of the rounded t and u, and every
// crossing point built from t along A's edge.
struct TRoundedDecisions {
    unsigned classOfT(const TCrossing &c) const { return positionClass(c.t); }
    unsigned classOfU(const TCrossing &c) const { return positionClass(c.u); }
    TPolyPoint crossPoint(int, int, const TPolyEdge &a, const TPolyEdge &, const TCrossing &c) const
    {
        return pointAlong(a, c.t);
    }
};

// The cell of A's edge (start ax1, ay1; differences a1, a2) and B's edge
// (start bx1, by1; differences b1, b2). A determinant of exactly 0 (no
// tolerance: parallel, collinear or zero-length edges) gives an invalid cell
// whose t and u are left untouched. Every kept value is checked.
inline bool crossCell(TCrossing &cell, double ax1, double ay1, double a1, double a2, double bx1, double by1,
                      double b1, double b2)
{
    const TCellValues v = cellValues<true>(ax1, ay1, a1, a2, bx1, by1, b1, b2);
    if (v.det == 0) {
        cell.valid = false;
        return false;
    }
    cellPositions<true>(cell.t, cell.u, v, a1, a2, b1, b2);
    cell.valid = true;
    return true;
}

// The same without checks, for a caller that guarantees that c1, c2 and det
// cannot overflow, and that t and u cannot either when |det| > detFloor; a
// cell with |det| at or below detFloor is left unwritten and the result is
// false.
inline bool crossCellFast(TCrossing &cell, const double &ax1, const double &ay1, const double &a1, const double &a2,
                          const double &bx1, const double &by1, const double &b1, const double &b2, double detFloor)
{
    const TCellValues v = cellValuesFast(ax1, ay1, a1, a2, bx1, by1, b1, b2);
    if (!(std::fabs(v.det) > detFloor))
        return false;
    cellPositionsFast(cell.t, cell.u, v, a1, a2, b1, b2);
    cell.valid = true;
    return true;
}

inline void noteRounded(TCellMasks &m, int i, int j, const TCrossing &c)
{
    noteCell(m, i, j, inUnit(c.t), inUnit(c.u));
}

// The checked cell, out of the hot loop: taken for parallel pairs and for
// determinants small enough to let t or u overflow.
[[gnu::noinline]] bool crossCellSlow(TCrossing &cell, double ax1, double ay1, double a1, double a2, double bx1,
                                     double by1, double b1, double b2)
{
    return crossCell(cell, ax1, ay1, a1, a2, bx1, by1, b1, b2);
}

// Fills the crossing table and the masks, every value checked where it is
// kept, in the order the cells and their values are defined.
void fillCrossTableChecked(TCellMasks &m, int rows, int cols)
{
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = work.edgesA.edges.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            const TPolyEdge &b = work.edgesB.edges.unchecked(j);
            TCrossing &cell = work.crossTable.cells.unchecked(i).unchecked(j);
            const double a1 = rt::keep(Extended(a.x2) - a.x1);
            const double b1 = rt::keep(Extended(b.x1) - b.x2);
            const double a2 = rt::keep(Extended(a.y2) - a.y1);
            const double b2 = rt::keep(Extended(b.y1) - b.y2);
            if (crossCell(cell, a.x1, a.y1, a1, a2, b.x1, b.y1, b1, b2))
                noteRounded(m, i, j, cell);
        }
    }
}

// Fills the crossing table and the masks, row by row.
//
// Every value the cells keep must be checked for overflow. With all
// coordinates below kSafeCoordinate only t and u can overflow, and only when
// the determinant is tiny: every difference is at most D = 2M (M the largest
// coordinate), so the numerators of t and u are at most 2D^2 and |det| above
// detFloor = 4D^2 / DBL_MAX keeps both below DBL_MAX. Cells above that floor
// are computed without checks; the others (among them all parallel pairs) go
// through the checked formulas, which raise the fault where it occurs. The
// values are the same either way.
void fillCrossTable(TCellMasks &m, int rows, int cols)
{
    const double largest = largestCoordinate(work.edgesA, work.edgesB);
    if (!(largest <= kSafeCoordinate)) {
        fillCrossTableChecked(m, rows, cols);
        return;
    }
    const double detFloor = static_cast<double>(Extended(16) * largest * largest / DBL_MAX);

    // B's starts and differences do not depend on the row: take them once.
    double bx1[12], by1[12], b1[12], b2[12];
    for (int j = 1; j <= cols; ++j) {
        const TPolyEdge &b = work.edgesB.edges.unchecked(j);
        bx1[j - 1] = b.x1;
        by1[j - 1] = b.y1;
        b1[j - 1] = kept<false>(Extended(b.x1) - b.x2);
        b2[j - 1] = kept<false>(Extended(b.y1) - b.y2);
    }
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = work.edgesA.edges.unchecked(i);
        const double a1 = kept<false>(Extended(a.x2) - a.x1);
        const double a2 = kept<false>(Extended(a.y2) - a.y1);
        auto &row = work.crossTable.cells.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            TCrossing &cell = row.unchecked(j);
            const int k = j - 1;
            if (crossCellFast(cell, a.x1, a.y1, a1, a2, bx1[k], by1[k], b1[k], b2[k], detFloor) ||
                crossCellSlow(cell, a.x1, a.y1, a1, a2, bx1[k], by1[k], b1[k], b2[k]))
                noteRounded(m, i, j, cell);
        }
    }
}

void crossEdges(TCellMasks &m)
{
    startTable(work.edgesA, work.edgesB, work.crossTable, m);
    fillCrossTable(m, work.crossTable.rows, work.crossTable.cols);
}

void collect(const TCellMasks &m)
{
    TRoundedDecisions decide;
    collectPoints(work.edgesA, work.edgesB, work.crossTable, m, work.candPoints, decide);
}

double overlapPolyArea()
{
    const int n = fanCorners(work.overlapPoly);
    return n == 0 ? 0 : heronFan(work.overlapPoly.points, n);
}

} // namespace

double FaithfulPolyArea(const TPolygon &P) { return heronFan(P.points, fanCorners(P)); }

double FaithfulOverlapArea(const TPolygon &A, const TPolygon &B)
{
    buildEdges(work.edgesA, A);
    buildEdges(work.edgesB, B);
    TCellMasks m;
    crossEdges(m);
    collect(m);
    mergePoints(work.candPoints, work.nodePoints);
    chainOverlap(work.nodePoints, work.overlapPoly);
    return work.overlapPoly.count >= 3 ? overlapPolyArea() : 0.0;
}

bool FaithfulCheckShape(const TPolygon &P)
{
    buildEdges(work.edgesA, P);
    buildEdges(work.edgesB, P);
    TCellMasks m;
    crossEdges(m);
    return fewMeetings(m, P.count);
}

} // namespace faithful
