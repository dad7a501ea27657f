#include "OvUnit.h"

#include "clockUnit.h"

TPolygon polyA{};
TPolygon polyB{};

TEdgeList edgesA{};
TEdgeList edgesB{};
TCrossTable crossTable{};
TCandList candPoints{};
TNodeList nodePoints{};
TOverlapPoly overlapPoly{};

TOverlapDisplay *overlapDisplay = nullptr;

namespace {

// ---------------------------------------------------------------------------
// The decisions and the one construction of the overlap steps. Every step
// below asks these few functions, so the way positions are judged and crossing
// points are built lives in exactly one place.

// A position along an edge is "on" the edge when 0 <= v <= 1, both ends
// included. The comparison is exact, on the kept double.
inline bool inUnit(double v) { return v >= 0 && v <= 1; }

// Position classes as bits, so a set of classes is a small mask.
constexpr unsigned kBefore = 1; // v < 0
constexpr unsigned kOn = 2;     // 0 <= v <= 1
constexpr unsigned kAfter = 4;  // v > 1

inline unsigned positionClass(double v)
{
    if (v < 0)
        return kBefore;
    return v <= 1 ? kOn : kAfter;
}

// The per-edge differences a1 = x2 - x1, a2 = y2 - y1 of an A edge and
// b1 = x1 - x2, b2 = y1 - y2 of a B edge, each kept as a double.
struct TEdgeDiff {
    double dx, dy;
};

inline TEdgeDiff edgeDiffA(const TPolyEdge &e)
{
    return {rt::keep(Extended(e.x2) - e.x1), rt::keep(Extended(e.y2) - e.y1)};
}

inline TEdgeDiff edgeDiffB(const TPolyEdge &e)
{
    return {rt::keep(Extended(e.x1) - e.x2), rt::keep(Extended(e.y1) - e.y2)};
}

// How the line through A's edge a meets the line through B's edge b. da and db
// are the kept differences of the two edges (edgeDiffA, edgeDiffB). Parallel
// edges (a determinant of exactly 0, no tolerance) give an invalid cell whose
// t and u are left untouched.
inline void crossCell(TCrossing &cell, const TPolyEdge &a, TEdgeDiff da, const TPolyEdge &b, TEdgeDiff db)
{
    const double a1 = da.dx, a2 = da.dy;
    const double b1 = db.dx, b2 = db.dy;
    const double c1 = rt::keep(Extended(b.x1) - a.x1);
    const double c2 = rt::keep(Extended(b.y1) - a.y1);
    const double det = rt::keep(Extended(a1) * b2 - Extended(b1) * a2);
    if (det == 0) {
        cell.valid = false;
        return;
    }
    cell.t = rt::keep((Extended(c1) * b2 - Extended(b1) * c2) / det);
    cell.u = rt::keep((Extended(a1) * c2 - Extended(a2) * c1) / det);
    cell.valid = true;
}

// The point at position t along A's edge e, computed on that edge in extended
// precision and kept.
inline TPolyPoint crossPoint(const TPolyEdge &e, double t)
{
    return {rt::keep((Extended(e.x2) - e.x1) * t + e.x1), rt::keep((Extended(e.y2) - e.y1) * t + e.y1)};
}

// ---------------------------------------------------------------------------

// Builds the ring without copying the polygon; BuildEdges keeps its by-value
// signature for callers.
inline void buildEdges(TEdgeList &E, const TPolygon &P)
{
    const int n = P.count;
    if (n > 12)
        rt::rangeError();
    E.count = P.count;
    for (int i = 1; i <= n; ++i) {
        const TPolyPoint &s = P.points.unchecked(i);
        const TPolyPoint &e = P.points.unchecked(i < n ? i + 1 : 1);
        E.edges.unchecked(i) = {s.x, s.y, e.x, e.y};
    }
}

// Distance between two points: the differences kept, the root kept.
inline double pointDist(const TPolyPoint &p, const TPolyPoint &q)
{
    const double dx = rt::keep(Extended(p.x) - q.x);
    const double dy = rt::keep(Extended(p.y) - q.y);
    return rt::keep(std::sqrt(Extended(dx) * dx + Extended(dy) * dy));
}

// Heron's formula for a triangle of side lengths a, b, c. Rounding can make the
// product under the root slightly negative for a flat triangle; such a
// triangle has area 0.
inline Extended heron(double a, double b, double c)
{
    const double s = rt::keep((Extended(a) + b + c) / 2);
    const Extended prod = Extended(s) * (Extended(s) - a) * (Extended(s) - b) * (Extended(s) - c);
    if (!(prod > 0))
        return 0;
    return std::sqrt(prod);
}

// Appends a candidate; the 51st is a range error.
inline void appendCandidate(int &found, double x, double y, int edgeA, int edgeB)
{
    TCandPoint &c = candPoints.points[found + 1];
    c.x = x;
    c.y = y;
    c.edgeA = static_cast<std::uint8_t>(edgeA);
    c.edgeB = static_cast<std::uint8_t>(edgeB);
    ++found;
}

// Which corners of an edge are appended for a set of position classes seen:
// {before, on} the start, {on, after} the end, {before, after} both.
inline bool takesStart(unsigned seen) { return seen == (kBefore | kOn) || seen == (kBefore | kAfter); }
inline bool takesEnd(unsigned seen) { return seen == (kOn | kAfter) || seen == (kBefore | kAfter); }

void runOverlapSteps(const TPolygon &A, const TPolygon &B)
{
    buildEdges(edgesA, A);
    buildEdges(edgesB, B);
    CrossEdges();
    CollectPoints();
    MergePoints();
    ChainOverlap();
}

} // namespace

void BuildEdges(TEdgeList &E, TPolygon P) { buildEdges(E, P); }

double CornerDist(const TPolygon &P, int a, int b) { return pointDist(P.points[a], P.points[b]); }

double PolyArea(const TPolygon &P)
{
    const int last = P.count - 2;
    if (last < 0)
        rt::rangeError();
    double sum = 0;
    for (int i = 1; i <= last; ++i) {
        const double a = CornerDist(P, 1, i + 1);
        const double b = CornerDist(P, i + 1, i + 2);
        const double c = CornerDist(P, 1, i + 2);
        sum = rt::keep(sum + heron(a, b, c));
    }
    return sum;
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
    double sum = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const double a = pointDist(pts.unchecked(1), pts.unchecked(i + 1));
        const double b = pointDist(pts.unchecked(i + 1), pts.unchecked(i + 2));
        const double c = pointDist(pts.unchecked(1), pts.unchecked(i + 2));
        sum = rt::keep(sum + heron(a, b, c));
    }
    return sum;
}

void CrossEdges()
{
    const int rows = edgesA.count;
    const int cols = edgesB.count;
    if (rows > 12 || cols > 12)
        rt::rangeError();
    crossTable.rows = edgesA.count;
    crossTable.cols = edgesB.count;

    // The B differences do not depend on the row: take them once.
    TEdgeDiff diffB[12];
    for (int j = 1; j <= cols; ++j)
        diffB[j - 1] = edgeDiffB(edgesB.edges.unchecked(j));

    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        const TEdgeDiff da = edgeDiffA(a);
        auto &row = crossTable.cells.unchecked(i);
        for (int j = 1; j <= cols; ++j)
            crossCell(row.unchecked(j), a, da, edgesB.edges.unchecked(j), diffB[j - 1]);
    }
}

void CollectPoints()
{
    const int rows = crossTable.rows;
    const int cols = crossTable.cols;
    if (rows > 12 || cols > 12)
        rt::rangeError();
    const auto &cells = crossTable.cells;
    int found = 0;

    // Pass 1: crossings of an A edge with a B edge, within both edges.
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            const TCrossing &c = cells.unchecked(i).unchecked(j);
            if (c.valid && inUnit(c.u) && inUnit(c.t)) {
                const TPolyPoint p = crossPoint(a, c.t);
                appendCandidate(found, p.x, p.y, i, j);
            }
        }
    }

    // Pass 2: corners of A inside B. The line of A's edge i meets B's boundary
    // where u is in [0, 1]; the classes of t there tell which of the edge's
    // corners lie between those meetings.
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        unsigned seen = 0;
        for (int j = 1; j <= cols; ++j) {
            const TCrossing &c = cells.unchecked(i).unchecked(j);
            if (!(c.valid && inUnit(c.u)))
                continue;
            seen |= positionClass(c.t);
            bool done = false;
            if (takesStart(seen)) {
                appendCandidate(found, a.x1, a.y1, i, 0);
                done = true;
            }
            if (takesEnd(seen)) {
                appendCandidate(found, a.x2, a.y2, i, 0);
                done = true;
            }
            if (done)
                break;
        }
    }

    // Pass 3: corners of B inside A, the same with the roles exchanged.
    for (int j = 1; j <= cols; ++j) {
        const TPolyEdge &b = edgesB.edges.unchecked(j);
        unsigned seen = 0;
        for (int i = 1; i <= rows; ++i) {
            const TCrossing &c = cells.unchecked(i).unchecked(j);
            if (!(c.valid && inUnit(c.t)))
                continue;
            seen |= positionClass(c.u);
            bool done = false;
            if (takesStart(seen)) {
                appendCandidate(found, b.x1, b.y1, 0, j);
                done = true;
            }
            if (takesEnd(seen)) {
                appendCandidate(found, b.x2, b.y2, 0, j);
                done = true;
            }
            if (done)
                break;
        }
    }

    // Entries above the count are never read, so their edge numbers need no
    // clearing: every appended entry sets both.
    candPoints.count = static_cast<std::uint8_t>(found);
}

void AddNode(int k)
{
    const TCandPoint &c = candPoints.points[k];
    const int n = nodePoints.count;
    if (n > 50)
        rt::rangeError();
    int at = 0;
    // Exact equality on purpose: points that differ in the last bit stay
    // separate nodes.
    for (int m = 1; m <= n; ++m) {
        const TNodePoint &p = nodePoints.points.unchecked(m);
        if (p.x == c.x && p.y == c.y) {
            at = m;
            break;
        }
    }
    if (at == 0) {
        at = n + 1;
        TNodePoint &p = nodePoints.points[at];
        p = {c.x, c.y, 0, false};
        nodePoints.count = static_cast<std::uint8_t>(at);
    }
    TNodePoint &p = nodePoints.points.unchecked(at);
    if (c.edgeA != 0)
        p.tags |= 1u << c.edgeA;
    if (c.edgeB != 0)
        p.tags |= 1u << (12 + c.edgeB);
}

void MergePoints()
{
    // A node is cleared when it is appended; nodes above the count are never
    // read.
    nodePoints.count = 0;
    const int n = candPoints.count;
    for (int k = 1; k <= n; ++k)
        AddNode(k);
}

void ChainOverlap()
{
    // Corners above the count are never read, so only the count is reset.
    overlapPoly.count = 0;
    const int n = nodePoints.count;
    if (n < 3)
        return;
    if (n > 50)
        rt::rangeError();
    auto &nodes = nodePoints.points;
    auto &out = overlapPoly.points;
    int taken = 0;

    TNodePoint *cur = &nodes.unchecked(1);
    for (;;) {
        cur->used = true;
        out.unchecked(++taken) = {cur->x, cur->y};
        const std::uint32_t current = cur->tags;
        TNodePoint *next = nullptr;
        for (int m = 1; m <= n; ++m) {
            TNodePoint &p = nodes.unchecked(m);
            if (!p.used && (p.tags & current) != 0) {
                next = &p;
                break;
            }
        }
        if (next == nullptr)
            break;
        cur = next;
    }
    overlapPoly.count = static_cast<std::uint8_t>(taken);
}

double OverlapArea(const TPolygon &A, const TPolygon &B)
{
    runOverlapSteps(A, B);
    return overlapPoly.count >= 3 ? OverlapPolyArea() : 0.0;
}

bool CheckShape(const TPolygon &P)
{
    buildEdges(edgesA, P);
    buildEdges(edgesB, P);
    CrossEdges();
    const int n = P.count;
    for (int i = 1; i <= n; ++i) {
        int count = 0;
        for (int k = 1; k <= n; ++k) {
            const TCrossing &c = crossTable.cells.unchecked(k).unchecked(i);
            if (c.valid && (inUnit(c.t) || inUnit(c.u)))
                ++count;
        }
        if (count > 2)
            return false;
    }
    return true;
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
