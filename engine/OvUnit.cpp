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
    // before: kBefore, start, inside, end: kOn, after: kAfter.
    static_assert(exact::epBefore == 0 && exact::epAfter == 4 && kOn == 2 * kBefore && kAfter == 2 * kOn);
    return kBefore << ((p > exact::epBefore) + (p > exact::epEnd));
}

// How far a crossing point built from t may lie from the exact meeting point
// before it is built exactly instead: 2^-44 of the overlap's size (its
// extent), and 2^-51 of the point's own magnitude. Far above the rounding of
// an ordinary crossing; reached where rounding t alone moves the point
// further (very long edges, tiny overlaps, nearly parallel edges).
constexpr double kPointSlack = 0x1p-44;
constexpr double kPointUlps = 0x1p-51;
// An exactly built point replaces the one built from t only where the two
// differ by more than this part of the same sizes: otherwise the point built
// from t stays, bit for bit.
constexpr double kPointKeep = 0x1p-46;
constexpr double kPointKeepUlps = 0x1p-52;
// How far the overlap's area may move with its corners, relative to the area,
// before every crossing point is built exactly.
constexpr double kAreaSlack = 0x1p-41;

inline double magnitude(const TPolyPoint &p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

struct TExactDecisions {
    // The candidates of pass 1 are the first ones appended: candidate k
    // (1..crossings) lies within err[k] of the exact meeting point of its
    // edges' lines; 0 where it is that point rounded (a corner's own
    // coordinates, or built exactly).
    int crossings = 0;
    double err[51];
    double size = 0;  // extent of the candidates, once measured
    double reach = 0; // their largest coordinate magnitude, with size
    double moved = 0; // the sum of err, once measured

    unsigned classOfT(const TCrossing &c) const { return positionClass(c.tPos); }
    unsigned classOfU(const TCrossing &c) const { return positionClass(c.uPos); }

    // The candidate point of a crossing of A's edge a with B's edge b: a
    // corner's own coordinates when the crossing lies exactly on it, so that
    // every edge pair through a corner yields the same point; otherwise the
    // point at position t along A's edge.
    TPolyPoint crossPoint(int, int, const TPolyEdge &a, const TPolyEdge &b, const TCrossing &c)
    {
        TPolyPoint p;
        double e = 0;
        if ((c.tPos == exact::epInside) & (c.uPos == exact::epInside)) [[likely]] {
            p = pointAlong(a, c.t);
            e = pointError(a, c);
        } else if (c.tPos == exact::epStart) {
            p = {a.x1, a.y1};
        } else if (c.tPos == exact::epEnd) {
            p = {a.x2, a.y2};
        } else if (c.uPos == exact::epStart) {
            p = {b.x1, b.y1};
        } else if (c.uPos == exact::epEnd) {
            p = {b.x2, b.y2};
        } else {
            p = pointAlong(a, c.t);
            e = pointError(a, c);
        }
        // A 51st candidate is a range error when it is appended.
        if (crossings < 50)
            err[++crossings] = e;
        return p;
    }

    // A bound on the distance of the point built from t along a from the
    // exact meeting point: t's own error times the edge's length, and the
    // rounding of the extended products and sum (the final rounding to double
    // is not counted: no double does better).
    static double pointError(const TPolyEdge &a, const TCrossing &c)
    {
        const double len = std::max(std::fabs(a.x2 - a.x1), std::fabs(a.y2 - a.y1));
        const double start = std::max(std::fabs(a.x1), std::fabs(a.y1));
        return len * c.tErr + 0x1p-62 * (len + start);
    }
};

// The extent of the candidates (the overlap's corners): the larger side of
// their bounding box; reach: their largest coordinate magnitude.
double candidateExtent(const TCandList &cands, double &reach)
{
    const int n = cands.count;
    reach = 0;
    if (n == 0)
        return 0;
    double lx = cands.points.unchecked(1).x, hx = lx, ly = cands.points.unchecked(1).y, hy = ly;
    for (int k = 2; k <= n; ++k) {
        const TCandPoint &c = cands.points.unchecked(k);
        lx = std::min(lx, c.x);
        hx = std::max(hx, c.x);
        ly = std::min(ly, c.y);
        hy = std::max(hy, c.y);
    }
    reach = std::max(std::max(-lx, hx), std::max(-ly, hy));
    return std::max(hx - lx, hy - ly);
}

// The double nearest to hi + lo, where no rounding boundary lies within err
// of hi + lo (so it is also the double nearest to the value hi + lo stands
// for); NaN where that is not certain.
double certainRounding(double hi, double lo, double err)
{
    const double r = hi + lo;
    const double gap = std::min(std::nextafter(r, INFINITY) - r, r - std::nextafter(r, -INFINITY)) / 2;
    const double from = std::fabs((hi - r) + lo);
    return from + err < gap * (1 - 0x1p-40) ? r : NAN;
}

// Candidate k of pass 1 built exactly: the exactly rounded meeting point of
// its edges' lines. Where always is false, the point built from t stays when
// it lies close enough to the exact one. The meeting point is found in
// double-double precision first; exact integers decide only where that is
// not certain enough.
void buildExactly(TExactDecisions &d, int k, bool always)
{
    TCandPoint &c = candPoints.points.unchecked(k);
    const TPolyEdge &a = edgesA.edges.unchecked(c.edgeA), &b = edgesB.edges.unchecked(c.edgeB);
    const double keep = kPointKeep * d.size + kPointKeepUlps * magnitude({c.x, c.y});
    const exact::TNearPoint q = exact::nearMeetingPoint(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2);
    const double off = std::max(std::fabs((c.x - q.xh) - q.xl), std::fabs((c.y - q.yh) - q.yl));
    const double doubt = q.err + 0x1p-50 * off;
    if (!always && off + doubt <= keep) {
        d.err[k] = off + doubt;
        return;
    }
    TPolyPoint p{certainRounding(q.xh, q.xl, q.err), certainRounding(q.yh, q.yl, q.err)};
    if (always || off - doubt > keep) {
        if (!std::isnan(p.x) && !std::isnan(p.y)) {
            c.x = p.x;
            c.y = p.y;
            d.err[k] = 0;
            return;
        }
    }
    long double x, y;
    exact::meetingPoint(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, x, y);
    p = {rt::keep(x), rt::keep(y)};
    const double exactOff = std::max(std::fabs(c.x - p.x), std::fabs(c.y - p.y));
    if (!always && exactOff <= keep) {
        d.err[k] = exactOff;
        return;
    }
    c.x = p.x;
    c.y = p.y;
    d.err[k] = 0;
}

// Builds exactly the crossing points whose bound is large against the
// overlap's size or their own magnitude, and sums the bounds that remain.
//
// The extent is measured on the points as they are; where a point far off
// made it too large, building that point exactly shrinks it, and the others
// are checked again against the smaller extent.
void refineCrossings(TExactDecisions &d)
{
    if (d.crossings == 0)
        return;
    d.size = candidateExtent(candPoints, d.reach);
    for (int round = 0;; ++round) {
        double moved = 0;
        bool changed = false;
        for (int k = 1; k <= d.crossings; ++k) {
            TCandPoint &c = candPoints.points.unchecked(k);
            const double slack = kPointSlack * d.size + kPointUlps * magnitude({c.x, c.y});
            if (!(d.err[k] <= slack)) [[unlikely]] {
                const double x = c.x, y = c.y;
                buildExactly(d, k, false);
                changed |= (c.x != x) | (c.y != y);
            }
            moved += d.err[k];
        }
        d.moved = moved;
        if (!changed) [[likely]]
            return;
        double reach;
        const double size = candidateExtent(candPoints, reach);
        if (!(size < d.size) || round == 8) {
            d.size = std::max(size, d.size);
            d.reach = std::max(reach, d.reach);
            return;
        }
        d.size = size;
        d.reach = reach;
    }
}

// Collects the candidates with the engine's decisions, each crossing point
// accurate against the overlap's size.
void collectAccurate(const TCellMasks &m, TExactDecisions &d)
{
    collectPoints(edgesA, edgesB, crossTable, m, candPoints, d);
    refineCrossings(d);
}

} // namespace

void BuildEdges(TEdgeList &E, TPolygon P) { buildEdges(E, P); }

double CornerDist(const TPolygon &P, int a, int b) { return pointDist(P.points[a], P.points[b]); }

namespace {

// How far Heron's fan may lie from the cross products' fan, relative to the
// area, and still be kept: far above Heron's rounding on any triangle that is
// not nearly flat, and below the accuracy an area is wanted to.
constexpr Extended kHeronSlack = 0x1p-42L;
// How accurate the cross products' fan must be to judge Heron's by it.
constexpr Extended kFanSlack = 0x1p-50L;

// Heron's fan; infinite where its rounding noise on a huge flat triangle
// overflows a kept value although the corners are finite (their area may
// still be a double).
template <typename Points>
double heronOrOverflow(const Points &pts, int n, bool &allFat)
{
    allFat = false;
    try {
        return heronFan(pts, n, allFat);
    } catch (const TRunError &) {
        for (int k = 1; k <= n; ++k)
            if (!std::isfinite(pts.unchecked(k).x) || !std::isfinite(pts.unchecked(k).y))
                throw; // undefined or infinite corners fail as they do
        return INFINITY;
    }
}

// Heron's fan over corners 1..n of pts where it is accurate; otherwise an
// accurate area of the same fan: with each triangle taken positive, or, for
// the overlap polygon (signedFan), with the triangles' signs, which is the
// area of the corners' polygon also where rounding has made a corner of the
// convex overlap turn slightly the wrong way.
//
// Heron's formula loses its digits only on a flat triangle (a long thin
// polygon, or two corners very close together), where the side lengths nearly
// cancel: where every fan triangle is far from flat, Heron's value stands (so
// an ordinary area is what Heron gives, bit for bit). Otherwise the same fan
// is measured by cross products of the corners' coordinates, in doubles and
// then in extended precision, each with a bound on its own error: where they
// are accurate, they confirm Heron (within 2^-42) or give the area; where
// they cancel in turn (a flat triangle far from the origin), the fan is
// measured exactly.
// Whether the fan triangles of corners 1..n all turn the same way. Only asked
// of fat triangles: for them the sign of the cross product in doubles is sure
// (its rounding stays far below the product itself).
template <typename Points>
bool fanTurnsOneWay(const Points &pts, int n)
{
    const TPolyPoint &p = pts.unchecked(1);
    bool left = false, right = false;
    for (int i = 1; i <= n - 2; ++i) {
        const TPolyPoint &q = pts.unchecked(i + 1), &r = pts.unchecked(i + 2);
        const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        left |= cross > 0;
        right |= cross < 0;
    }
    return !(left && right);
}

template <typename Points>
double accurateFan(const Points &pts, int n, bool signedFan)
{
    bool fat;
    const double heron = heronOrOverflow(pts, n, fat);
    // Fat triangles only: Heron is accurate; unless the areas come near the
    // subnormal doubles, where keeping the sum loses bits of its own. The
    // overlap polygon's triangles must also all turn one way: the corners of
    // a tiny overlap (a few units in the last place across) can be chained in
    // an order that doubles back, where Heron's unsigned triangles would count
    // a part twice.
    if (n < 3 || (fat && heron >= 0x1p-1000 && (!signedFan || fanTurnsOneWay(pts, n)))) [[likely]]
        return heron;
    const TPolyPoint &p = pts.unchecked(1);

    // First in doubles: each triangle's differences, products and their
    // difference are within 4 units of 2^-53 of the triangle's weight, and
    // the sum of up to 48 of them adds 48 more; products below the normal
    // doubles add less than 2^-1020 each (a normal bound: arithmetic on
    // subnormal doubles is slow). Where that confirms Heron, Heron stands.
    {
        double fan = 0, weight = 0;
        for (int i = 1; i <= n - 2; ++i) {
            const TPolyPoint &q = pts.unchecked(i + 1), &r = pts.unchecked(i + 2);
            const double left = (q.x - p.x) * (r.y - p.y);
            const double right = (q.y - p.y) * (r.x - p.x);
            fan += signedFan ? left - right : std::fabs(left - right);
            weight += std::fabs(left) + std::fabs(right);
        }
        fan = std::fabs(fan) / 2;
        if (0x1p-47 * weight + n * 0x1p-1020 <= 0x1p-44 * fan && std::fabs(heron - fan) <= 0x1p-42 * fan) [[likely]]
            return heron;
    }

    // Then in extended precision.
    Extended fan = 0, weight = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const TPolyPoint &q = pts.unchecked(i + 1), &r = pts.unchecked(i + 2);
        const Extended left = (Extended(q.x) - p.x) * (Extended(r.y) - p.y);
        const Extended right = (Extended(q.y) - p.y) * (Extended(r.x) - p.x);
        fan += signedFan ? left - right : std::fabs(left - right);
        weight += std::fabs(left) + std::fabs(right);
    }
    fan = std::fabs(fan) / 2;
    // Each triangle's two products and their difference are within a few
    // units of 2^-64 of their magnitudes, and so is the sum of up to 48 of
    // them: within 2^-57 of the weight.
    if (0x1p-57L * weight <= kFanSlack * fan) {
        if (std::fabs(heron - fan) <= kHeronSlack * fan)
            return heron;
        return rt::keep(fan);
    }
    if (fan == 0 && weight == 0)
        return 0; // all corners equal (and Heron gives 0 there too)
    double xs[50], ys[50];
    for (int k = 0; k < n; ++k) {
        xs[k] = pts.unchecked(k + 1).x;
        ys[k] = pts.unchecked(k + 1).y;
    }
    const double exactArea = rt::keep(exact::fanArea(xs, ys, n, signedFan));
    if (std::fabs(heron - exactArea) <= kHeronSlack * exactArea)
        return heron;
    return exactArea;
}

} // namespace

double PolyArea(const TPolygon &P)
{
    return accurateFan(P.points, fanCorners(P), false);
}

double OverlapCornerDist(int a, int b) { return pointDist(overlapPoly.points[a], overlapPoly.points[b]); }

double OverlapPolyArea()
{
    const int n = fanCorners(overlapPoly);
    return n == 0 ? 0 : accurateFan(overlapPoly.points, n, true);
}

// The named steps run on the unit's work variables.

void CrossEdges()
{
    TCellMasks m;
    crossEdges(edgesA, edgesB, crossTable, m);
}

void CollectPoints()
{
    const TCellMasks m = cellMasksOf(crossTable, [](TCellMasks &masks, int i, int j, const TCrossing &c) {
        noteCell(masks, i, j, exact::posOn(c.tPos), exact::posOn(c.uPos));
    });
    TExactDecisions decide;
    collectAccurate(m, decide);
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

void mergeAndChain()
{
    mergePoints(candPoints, nodePoints);
    chainOverlap(nodePoints, overlapPoly);
    checkChain();
}

// Runs the overlap steps and returns the overlap's area (0 below 3 corners).
//
// Where the corners built from t could move the area by more than kAreaSlack
// of it (a long thin overlap, whose area is small against its extent times
// the corners' error), every crossing point is built exactly and the points
// are merged and chained again.
double runOverlapSteps(const TPolygon &A, const TPolygon &B)
{
    buildEdges(edgesA, A);
    buildEdges(edgesB, B);
    TCellMasks m;
    crossPolygons(A, B, edgesA, edgesB, crossTable, m);
    TExactDecisions decide;
    collectAccurate(m, decide);
    mergePoints(candPoints, nodePoints);
    chainOverlap(nodePoints, overlapPoly);
    double area = 0;
    if (overlapPoly.count >= 3) {
        area = OverlapPolyArea();
        // The chain needs checking only where the overlap could be a polygon
        // on one line with its crossing points rounded off it: then its
        // corners lie within 2^-44 of its extent plus 2^-51 of their
        // magnitude of that line, and its area is far below this.
        if (!(area > 0x1p-40 * decide.size * (decide.size + decide.reach))) {
            checkChain();
            if (overlapPoly.count < 3)
                area = 0;
        }
    }
    // Moving a corner by e moves the area by at most e times the extent
    // (also where rounding has merged the corners of a sliver into fewer
    // than 3).
    if (decide.moved * decide.size > kAreaSlack * area) [[unlikely]] {
        // The bounds are pessimistic: measure how far each point really is
        // from the exact one first.
        double moved = 0;
        bool rebuilt = false;
        for (int k = 1; k <= decide.crossings; ++k)
            if (decide.err[k] != 0) {
                buildExactly(decide, k, false);
                moved += decide.err[k];
                rebuilt |= decide.err[k] == 0;
            }
        if (moved * decide.size > kAreaSlack * area) {
            for (int k = 1; k <= decide.crossings; ++k)
                if (decide.err[k] != 0)
                    buildExactly(decide, k, true);
            rebuilt = true;
        }
        if (rebuilt) {
            mergeAndChain();
            area = overlapPoly.count >= 3 ? OverlapPolyArea() : 0.0;
        }
    }
    // The overlap lies inside both polygons. Where merely rounding its corners
    // to doubles could move its area by more than 2^-42 of it (a sliver), the
    // area of those corners can come out above a polygon's own: then it is
    // held to the smaller polygon area.
    if (overlapPoly.count * 0x1p-52 * decide.reach * decide.size > 0x1p-42 * area && area > 0) [[unlikely]] {
        const double limit = std::min(PolyArea(A), PolyArea(B));
        if (area > limit * (1 + 0x1p-42))
            area = limit;
    }
    return area;
}

} // namespace

double OverlapArea(const TPolygon &A, const TPolygon &B) { return runOverlapSteps(A, B); }

bool CheckShape(const TPolygon &P)
{
    buildEdges(edgesA, P);
    buildEdges(edgesB, P);
    TCellMasks m;
    crossPolygons(P, P, edgesA, edgesB, crossTable, m);
    return fewMeetings(m, P.count);
}

bool checkShapeOf(const TPolygon &P, std::exception_ptr &fault)
{
    try {
        return CheckShape(P);
    } catch (...) {
        if (!fault)
            fault = std::current_exception();
        return false;
    }
}

double CalcOverlap(const TPolygon &A, const TPolygon &B)
{
    TCycleCount start, stop;
    ReadCycles(start);
    const double result = runOverlapSteps(A, B);
    const bool marked = overlapPoly.count >= 3;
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
