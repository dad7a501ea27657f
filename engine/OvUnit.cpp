#include "OvUnit.h"

#include "clockUnit.h"
#include "crossTable.h"
#include "overlapSteps.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

TPolygon polyA{};
TPolygon polyB{};

TEdgeList edgesA{};
TEdgeList edgesB{};
TCrossTable crossTable{};
TCandList candPoints{};
TNodeList nodePoints{};
TOverlapPoly overlapPoly{};

TOverlapDisplay *overlapDisplay = nullptr;

using namespace ovsteps;

namespace {

// The engine's decisions for the collecting passes: positions are decided
// exactly from the corners (crossTable.h), so a meeting point exactly at a
// corner is on the edge even when its rounded t or u is not, and one just
// beside a corner is not on it.
inline unsigned positionClass(exact::TEdgePos p)
{
    constexpr unsigned char classOf[5] = {kBefore, kOn, kOn, kOn, kAfter};
    return classOf[p];
}

struct TExactDecisions {
    unsigned classOfT(const TCrossing &c) const { return positionClass(c.tPos); }
    unsigned classOfU(const TCrossing &c) const { return positionClass(c.uPos); }

    // The candidate point of a crossing of A's edge a with B's edge b: a
    // corner's own coordinates when the crossing lies exactly on it, so that
    // every edge pair through a corner yields the same point; otherwise the
    // point at position t along A's edge.
    TPolyPoint crossPoint(int, int, const TPolyEdge &a, const TPolyEdge &b, const TCrossing &c) const
    {
        if ((c.tPos == exact::epInside) & (c.uPos == exact::epInside)) [[likely]]
            return pointAlong(a, c.t);
        switch (c.tPos) {
        case exact::epStart: return {a.x1, a.y1};
        case exact::epEnd: return {a.x2, a.y2};
        default: break;
        }
        switch (c.uPos) {
        case exact::epStart: return {b.x1, b.y1};
        case exact::epEnd: return {b.x2, b.y2};
        default: break;
        }
        return pointAlong(a, c.t);
    }
};

// How far Heron's sum over the overlap's fan may lie from the sum of its cross
// products, relative to the area (absolute below 1), before the cross products
// are taken instead: far above Heron's rounding on any triangle that is not
// nearly flat, far below the accuracy an area is shown with.
constexpr Extended kHeronSlack = 0x1p-40L;

} // namespace

void BuildEdges(TEdgeList &E, TPolygon P) { buildEdges(E, P); }

double CornerDist(const TPolygon &P, int a, int b) { return pointDist(P.points[a], P.points[b]); }

double PolyArea(const TPolygon &P)
{
    const int n = P.count;
    if (n < 2 || n > 12)
        rt::rangeError();
    return heronFan(P.points, n);
}

double OverlapCornerDist(int a, int b) { return pointDist(overlapPoly.points[a], overlapPoly.points[b]); }

double OverlapPolyArea()
{
    const int n = overlapPoly.count;
    if (n < 3)
        return 0;
    if (n > 50)
        rt::rangeError();
    const auto &pts = overlapPoly.points;
    const double sum = heronFan(pts, n);

    // Heron's formula loses its digits on a flat triangle (two overlap
    // corners very close together, or three nearly on one line), where the
    // side lengths nearly cancel. The same fan measured by cross products of
    // the corners' coordinates keeps them; where the two disagree by more than
    // Heron's rounding explains, the cross products give the area.
    const TPolyPoint &p = pts.unchecked(1);
    Extended twice = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const TPolyPoint &q = pts.unchecked(i + 1), &r = pts.unchecked(i + 2);
        twice += (Extended(q.x) - p.x) * (Extended(r.y) - p.y) - (Extended(q.y) - p.y) * (Extended(r.x) - p.x);
    }
    const Extended fan = std::fabs(twice) / 2;
    if (std::fabs(sum - fan) <= kHeronSlack * std::max(fan, Extended(1)))
        return sum;
    return rt::keep(fan);
}

// The named steps run on the unit's work variables.

void CrossEdges()
{
    TCellMasks m;
    crossEdges(edgesA, edgesB, crossTable, m);
}

void CollectPoints()
{
    const int rows = crossTable.rows;
    const int cols = crossTable.cols;
    if (rows > 12 || cols > 12)
        rt::rangeError();
    TCellMasks m{};
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const TCrossing &c = crossTable.cells.unchecked(i).unchecked(j);
            if (c.valid)
                noteCell(m, i, j, exact::posOn(c.tPos), exact::posOn(c.uPos));
        }
    TExactDecisions decide;
    collectPoints(edgesA, edgesB, crossTable, m, candPoints, decide);
}

void AddNode(int k) { addNode(candPoints, nodePoints, k); }

void MergePoints() { mergePoints(candPoints, nodePoints); }

void ChainOverlap() { chainOverlap(nodePoints, overlapPoly); }

namespace {

// The turning direction of the ring in E: the sign of its first turn that is
// not straight (decided exactly), 0 when all its corners lie on one line. For
// a convex polygon in general position the first turn decides.
int ringOrientation(const TEdgeList &E)
{
    const TPolyEdge &first = E.edges.unchecked(1);
    for (int k = 2; k <= E.count; ++k) {
        const TPolyEdge &e = E.edges.unchecked(k);
        if (const int s = exact::orientSign(first.x1, first.y1, e.x1, e.y1, e.x2, e.y2))
            return s;
    }
    return 0;
}

// Consistency check of the chain, after the overlap steps. A polygon whose
// corners all lie on one line has no area, and neither has its overlap with
// anything: crossing points rounded off that line must not pass for an
// overlap polygon. (For two convex polygons with area, every node is a corner
// of the overlap, the chain takes them all, and nothing is to be mended.)
void checkChain()
{
    if (overlapPoly.count >= 3 && (ringOrientation(edgesA) == 0 || ringOrientation(edgesB) == 0))
        overlapPoly.count = 0;
}

} // namespace

namespace {

void runOverlapSteps(const TPolygon &A, const TPolygon &B)
{
    buildEdges(edgesA, A);
    buildEdges(edgesB, B);
    TCellMasks m;
    crossEdges(edgesA, edgesB, crossTable, m);
    TExactDecisions decide;
    collectPoints(edgesA, edgesB, crossTable, m, candPoints, decide);
    mergePoints(candPoints, nodePoints);
    chainOverlap(nodePoints, overlapPoly);
    checkChain();
}

} // namespace

double OverlapArea(const TPolygon &A, const TPolygon &B)
{
    runOverlapSteps(A, B);
    return overlapPoly.count >= 3 ? OverlapPolyArea() : 0.0;
}

bool CheckShape(const TPolygon &P)
{
    buildEdges(edgesA, P);
    buildEdges(edgesB, P);
    TCellMasks m;
    crossEdges(edgesA, edgesB, crossTable, m);
    return fewMeetings(m, P.count);
}

double CalcOverlap(const TPolygon &A, const TPolygon &B)
{
    TCycleCount start, stop;
    ReadCycles(start);
    double result = 0;
    runOverlapSteps(A, B);
    const bool marked = overlapPoly.count >= 3;
    if (marked)
        result = OverlapPolyArea();
    ReadCycles(stop);

    if (overlapDisplay == nullptr)
        return result;
    if (marked)
        overlapDisplay->MarkOverlapCorners();
    TCycleCount diff;
    CycleDiff(start, stop, diff);
    const Extended microseconds = rt::divide(CyclesToFloat(diff), clockMHz);
    overlapDisplay->showProcTime(rt::formatWhole(microseconds));
    return result;
}
