#include "OvUnit.h"

#include "clockUnit.h"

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

namespace {

// ---------------------------------------------------------------------------
// The decisions and the one construction of the overlap steps. Every step
// below asks these few functions, so the way positions are judged and crossing
// points are built lives in exactly one place.

// A position along an edge is "on" the edge when 0 <= v <= 1, both ends
// included. Positions are decided exactly from the corners (fillCrossTable),
// so a meeting point exactly at a corner is on the edge even when its rounded
// t or u is not, and one just beside a corner is not on it.
inline bool isOn(exact::TEdgePos p) { return exact::posOn(p); }

// Position classes as bits, so a set of classes is a small mask.
constexpr unsigned kBefore = 1; // v < 0
constexpr unsigned kOn = 2;     // 0 <= v <= 1
constexpr unsigned kAfter = 4;  // v > 1

inline unsigned positionClass(exact::TEdgePos p)
{
    constexpr unsigned char classOf[5] = {kBefore, kOn, kOn, kOn, kAfter};
    return classOf[p];
}

// A kept value: rounded from extended precision to double. The checked form
// traps overflow (and NaN) as every kept value must; the plain form is used
// only where overflow has been ruled out.
template <bool Checked>
inline double kept(Extended v)
{
    if constexpr (Checked)
        return rt::keep(v);
    else
        return static_cast<double>(v);
}

// The candidate point of a crossing of A's edge a with B's edge b: a corner's
// own coordinates when the crossing lies exactly on it, so that every edge
// pair through a corner yields the same point; otherwise the point at position
// t along A's edge, computed on that edge in extended precision and kept.
inline TPolyPoint crossPoint(const TPolyEdge &a, const TPolyEdge &b, const TCrossing &c)
{
    if ((c.tPos == exact::epInside) & (c.uPos == exact::epInside)) [[likely]]
        return {rt::keep((Extended(a.x2) - a.x1) * c.t + a.x1), rt::keep((Extended(a.y2) - a.y1) * c.t + a.y1)};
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
    return {rt::keep((Extended(a.x2) - a.x1) * c.t + a.x1), rt::keep((Extended(a.y2) - a.y1) * c.t + a.y1)};
}

// Which cells of the crossing table lie on an edge, as bit sets (bit k for
// edge k): the collecting passes then visit only those cells.
struct TCellMasks {
    std::uint16_t rowU[13]; // [i]: B edges j with cell [i, j] valid and u in [0, 1]
    std::uint16_t rowT[13]; // [i]: B edges j with cell [i, j] valid and t in [0, 1]
    std::uint16_t colT[13]; // [j]: A edges i with cell [i, j] valid and t in [0, 1]
};

// Records a valid cell [i, j] in the masks.
inline void noteCell(TCellMasks &m, int i, int j, const TCrossing &c)
{
    const unsigned onT = isOn(c.tPos), onU = isOn(c.uPos);
    m.rowU[i] = static_cast<std::uint16_t>(m.rowU[i] | onU << j);
    m.rowT[i] = static_cast<std::uint16_t>(m.rowT[i] | onT << j);
    m.colT[j] = static_cast<std::uint16_t>(m.colT[j] | onT << i);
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

// How far Heron's sum over the overlap's fan may lie from the sum of its cross
// products, relative to the area (absolute below 1), before the cross products
// are taken instead: far above Heron's rounding on any triangle that is not
// nearly flat, far below the accuracy an area is shown with.
constexpr Extended kHeronSlack = 0x1p-40L;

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

} // namespace

void BuildEdges(TEdgeList &E, TPolygon P) { buildEdges(E, P); }

double CornerDist(const TPolygon &P, int a, int b) { return pointDist(P.points[a], P.points[b]); }

double PolyArea(const TPolygon &P)
{
    const int last = P.count - 2;
    if (last < 0)
        rt::rangeError();
    // The side from corner 1 that closes one fan triangle opens the next;
    // it is measured once.
    double sum = 0;
    double a = last >= 1 ? CornerDist(P, 1, 2) : 0;
    for (int i = 1; i <= last; ++i) {
        const double b = CornerDist(P, i + 1, i + 2);
        const double c = CornerDist(P, 1, i + 2);
        sum = rt::keep(sum + heron(a, b, c));
        a = c;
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
    double a = pointDist(pts.unchecked(1), pts.unchecked(2));
    for (int i = 1; i <= n - 2; ++i) {
        const double b = pointDist(pts.unchecked(i + 1), pts.unchecked(i + 2));
        const double c = pointDist(pts.unchecked(1), pts.unchecked(i + 2));
        sum = rt::keep(sum + heron(a, b, c));
        a = c;
    }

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

namespace {

// Below this size no edge difference and no determinant of the crossing cells
// can overflow a double (differences stay below 2^501, products below 2^1002).
constexpr double kSafeCoordinate = 0x1p500;

// Widens widest to the largest coordinate magnitude of an edge ring, compared
// as the bit patterns of the magnitudes: for doubles these order like the
// values, and a NaN lies above infinity.
void widenToLargest(const TEdgeList &E, std::uint64_t &widest)
{
    constexpr std::uint64_t magnitude = ~(std::uint64_t(1) << 63);
    std::uint64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 1; i <= E.count; ++i) {
        const TPolyEdge &e = E.edges.unchecked(i);
        x1 = std::max(x1, std::bit_cast<std::uint64_t>(e.x1) & magnitude);
        y1 = std::max(y1, std::bit_cast<std::uint64_t>(e.y1) & magnitude);
        x2 = std::max(x2, std::bit_cast<std::uint64_t>(e.x2) & magnitude);
        y2 = std::max(y2, std::bit_cast<std::uint64_t>(e.y2) & magnitude);
    }
    widest = std::max({widest, x1, y1, x2, y2});
}

// ---------------------------------------------------------------------------
// Exact positions of the crossing cells.
//
// Where the meeting point of two edge lines lies against each edge follows
// from which side of each edge's line the other edge's corners lie (see
// exactPredicates.h): with s1, s2 the sides of B's start and end corner
// against A's line and s3, s4 those of A's corners against B's line,
// det = o1 - o2 = o4 - o3, t = o3 / (o3 - o4) and u = o1 / (o1 - o2). The
// sides are found once per edge and corner, not per cell: a floating-point
// filter decides nearly all of them, the few within its doubt (a corner on or
// very near the other polygon's edge line) are decided exactly.

// What the four sides of a cell decide.
enum TCellKind : std::uint8_t {
    ckParallel, // collinear edges or an edge of length 0: det = 0 exactly
    ckDecided,  // an edge has its corners on both sides of the other's line (or
                // one on it): the sides alone give both positions
    ckOutside,  // each edge has both corners on one side of the other's line:
                // the meeting point lies outside both edges, or the edges are
                // parallel; the sign of det tells which
};

// The kind of a cell and its positions; for ckOutside the positions that hold
// when det > 0 (before and after exchange when det < 0).
struct TCellRule {
    TCellKind kind;
    exact::TEdgePos tPos, uPos;
};

// The rule for sides s1..s4, each -1, 0 or +1.
constexpr TCellRule cellRule(int s1, int s2, int s3, int s4)
{
    if ((s1 == 0 && s2 == 0) || (s3 == 0 && s4 == 0))
        return {ckParallel, exact::epBefore, exact::epBefore};
    int detSign = 0;
    if (s1 != s2)
        detSign = s1 != 0 ? s1 : -s2; // det = o1 - o2
    else if (s3 != s4)
        detSign = s4 != 0 ? s4 : -s3; // det = o4 - o3
    else
        return {ckOutside, exact::edgePos(s3, s4, -1), exact::edgePos(s1, s2, 1)};
    return {ckDecided, exact::edgePos(s3, s4, -detSign), exact::edgePos(s1, s2, detSign)};
}

// All 81 rules, indexed by 27 s1 + 9 s2 + 3 s3 + s4 + 40.
struct TCellRules {
    TCellRule rule[81];
    constexpr TCellRules() : rule{}
    {
        for (int k = 0; k < 81; ++k) {
            const int codeB = k / 9 - 4, codeA = k % 9 - 4;
            const int s1 = (codeB + 4) / 3 - 1, s3 = (codeA + 4) / 3 - 1;
            rule[k] = cellRule(s1, codeB - 3 * s1, s3, codeA - 3 * s3);
        }
    }
};

// A rounding bound for every orientation and crossing determinant of a pair
// of polygons whose coordinates are at most largest in magnitude. Each such
// value is l - r with two products of coordinate differences; a difference
// rounds to at most 2 largest, so |l| + |r| <= 8 largest^2 (1 + eps), and the
// usual bound on the orientation's rounding error, kOrientBound (|l| + |r|),
// is at most this one (the factor 1 + 2^-40 covers the roundings made in
// computing it, kTinyBound products that underflow). One bound for the pair
// spares the filters measuring each value's own products; a value it leaves
// open is decided exactly, so the decisions do not depend on it. For an
// undefined coordinate the bound is undefined and every value is left open.
inline double pairBound(double largest)
{
    return exact::kOrientBound * 8 * (largest * largest) * (1 + 0x1p-40) + exact::kTinyBound;
}

// The sign of orient(p, q, r) = (qx - px)(ry - py) - (qy - py)(rx - px) by
// the floating-point filter: -1 or +1 where the filter is sure, 0 where the
// value lies within the pair's rounding bound (and an exact decision is
// needed).
inline double filteredSide(double px, double py, double qx, double qy, double rx, double ry, double bound)
{
    const double d = (qx - px) * (ry - py) - (qy - py) * (rx - px);
    return (d > bound ? 1.0 : 0.0) - (d < -bound ? 1.0 : 0.0);
}

// The ends of the edges of one edge list, in arrays, and whether the list is a
// closed ring (each edge ends where the next one starts).
struct TEdgeArrays {
    double x1[13], y1[13], x2[12], y2[12];
    int count;
    int lanes; // count rounded up to a multiple of 4; the extra entries repeat edge 1
    bool ring;
};

[[gnu::always_inline]] inline void toArrays(TEdgeArrays &E, const TEdgeList &L)
{
    const int m = L.count;
    E.count = m;
    E.ring = true;
    for (int k = 0; k < m; ++k) {
        const TPolyEdge &c = L.edges.unchecked(k + 1), &next = L.edges.unchecked(k + 1 < m ? k + 2 : 1);
        E.x1[k] = c.x1;
        E.y1[k] = c.y1;
        E.x2[k] = c.x2;
        E.y2[k] = c.y2;
        E.ring &= (c.x2 == next.x1) & (c.y2 == next.y1);
    }
    E.lanes = (m + 3) & ~3;
    for (int k = m; k < E.lanes; ++k) {
        E.x1[k] = E.x1[0];
        E.y1[k] = E.y1[0];
        E.x2[k] = E.x2[0];
        E.y2[k] = E.y2[0];
    }
    E.x1[m] = E.x1[0];
    E.y1[m] = E.y1[0];
}

// side[k] := the filtered side of point (px[k], py[k]) against the line of
// the edge from (x1, y1) to (x2, y2), for k < m.
inline void sidesOfPoints(double *side, double x1, double y1, double x2, double y2, const double *px,
                          const double *py, int m, double bound)
{
    for (int k = 0; k < m; ++k)
        side[k] = filteredSide(x1, y1, x2, y2, px[k], py[k], bound);
}

// side[k] := the filtered side of point (px, py) against the line of edge k
// of E, for k < E.lanes.
inline void sidesAgainstLines(double *side, double px, double py, const TEdgeArrays &E, double bound)
{
    const int m = E.lanes;
    for (int k = 0; k < m; ++k)
        side[k] = filteredSide(E.x1[k], E.y1[k], E.x2[k], E.y2[k], px, py, bound);
}

// The filtered sides every cell [i, j] needs: of B edge j's start and end
// against A's line i (ofB, ofBEnd), and of A edge i's start and end against
// B's line j (ofA, ofAEnd), each at [i][j - 1]. Rows run over B's edges in
// groups of four (the lanes), so the loops over them vectorize whole. In closed rings the ends are the next
// edges' starts and are not found twice: ofBEnd[i] is then ofB[i] + 1 (each
// row carries its first value again at the end) and ofAEnd[i] is ofA[i + 1].
struct TCellSides {
    double ofB[13][13], ofA[14][12];
    double ofBEnd[13][13], ofAEnd[13][12]; // for edge lists that are not rings
    const double *bEnd[13];
    const double *aEnd[13];
};

[[gnu::always_inline]] inline void findCellSides(TCellSides &S, const TEdgeArrays &A, const TEdgeArrays &B,
                                                 double bound)
{
    const int n = A.count, m = B.count;
    for (int i = 1; i <= n; ++i) {
        sidesOfPoints(S.ofB[i], A.x1[i - 1], A.y1[i - 1], A.x2[i - 1], A.y2[i - 1], B.x1, B.y1, B.lanes, bound);
        S.ofB[i][m] = S.ofB[i][0];
        sidesAgainstLines(S.ofA[i], A.x1[i - 1], A.y1[i - 1], B, bound);
    }
    for (int k = 0; k < B.lanes; ++k)
        S.ofA[n + 1][k] = S.ofA[1][k];
    for (int i = 1; i <= n; ++i) {
        S.bEnd[i] = S.ofB[i] + 1;
        S.aEnd[i] = S.ofA[i + 1];
    }
    if (!B.ring) [[unlikely]]
        for (int i = 1; i <= n; ++i) {
            sidesOfPoints(S.ofBEnd[i], A.x1[i - 1], A.y1[i - 1], A.x2[i - 1], A.y2[i - 1], B.x2, B.y2, B.lanes, bound);
            S.bEnd[i] = S.ofBEnd[i];
        }
    if (!A.ring) [[unlikely]]
        for (int i = 1; i <= n; ++i) {
            sidesAgainstLines(S.ofAEnd[i], A.x2[i - 1], A.y2[i - 1], B, bound);
            S.aEnd[i] = S.ofAEnd[i];
        }
}

// What a cell is, from its rule and the sign of its determinant: validity,
// positions and flags.
struct TCellEntry {
    bool valid;
    exact::TEdgePos tPos, uPos;
    std::uint8_t flags;
    std::uint32_t on; // bit 0: t in [0, 1]; bit 16: u in [0, 1]
};
constexpr std::uint8_t kOnT = 1, kOnU = 2, kCrossing = 4, kSignNeeded = 8, kResolve = 16;

// Entries indexed by 3 (rule index) + (det sign + 1), where the rule index is
// 27 s1 + 9 s2 + 3 s3 + s4 + 40. Only ckOutside cells read the sign. A further
// 243 entries, all marked kResolve, stand for cells with a side that the
// filter left open.
struct TCellEntries {
    TCellEntry entry[486];
    constexpr TCellEntries() : entry{}
    {
        for (int k = 243; k < 486; ++k)
            entry[k] = {false, exact::epBefore, exact::epBefore, kResolve, 0};
        const TCellRules rules;
        for (int k = 0; k < 81; ++k) {
            const TCellRule r = rules.rule[k];
            for (int s = -1; s <= 1; ++s) {
                TCellEntry &e = entry[3 * k + s + 1];
                if (r.kind == ckParallel) {
                    e = {false, exact::epBefore, exact::epBefore, 0, 0};
                } else if (r.kind == ckOutside) {
                    const auto mirror = [](exact::TEdgePos p) {
                        return p == exact::epBefore ? exact::epAfter : p == exact::epAfter ? exact::epBefore : p;
                    };
                    e = {s != 0, s < 0 ? mirror(r.tPos) : r.tPos, s < 0 ? mirror(r.uPos) : r.uPos, kSignNeeded, 0};
                } else {
                    const bool onT = exact::posOn(r.tPos), onU = exact::posOn(r.uPos);
                    e = {true, r.tPos, r.uPos,
                         static_cast<std::uint8_t>((onT ? kOnT : 0) | (onU ? kOnU : 0) |
                                                   (onT && onU ? kCrossing : 0)),
                         (onT ? 1u : 0u) | (onU ? 1u << 16 : 0u)};
                }
            }
        }
    }
};
constexpr TCellEntries kCellEntries;

// Relative size of the crossing determinant against its two products below
// which the edges count as nearly parallel: the determinant has then lost
// more than 16 of its bits to cancellation, and the t and u of a crossing are
// computed accurately from the corners instead of from it.
constexpr double kCancelled = 0x1p-16;

// t and u of a crossing (a cell whose meeting point lies on both edges), as
// written, from kept differences and a kept determinant; accurately from the
// corners where the determinant cancels or came out 0; exactly 0 or 1 where
// the crossing is exactly at a corner. Checked, every kept value is checked
// (for coordinates so large that a difference may overflow); otherwise no
// kept value can overflow.
template <bool Checked>
inline void crossingValues(TCrossing &cell, const TPolyEdge &a, const TPolyEdge &b)
{
    // A crossing exactly at a corner of both edges (two edges that share a
    // corner, as neighbours do in the shape check) needs no arithmetic.
    if ((cell.tPos != exact::epInside) & (cell.uPos != exact::epInside)) {
        cell.t = cell.tPos == exact::epStart ? 0 : 1;
        cell.u = cell.uPos == exact::epStart ? 0 : 1;
        return;
    }
    const double a1 = kept<Checked>(Extended(a.x2) - a.x1);
    const double b1 = kept<Checked>(Extended(b.x1) - b.x2);
    const double a2 = kept<Checked>(Extended(a.y2) - a.y1);
    const double b2 = kept<Checked>(Extended(b.y1) - b.y2);
    const double c1 = kept<Checked>(Extended(b.x1) - a.x1);
    const double c2 = kept<Checked>(Extended(b.y1) - a.y1);
    const double det = kept<Checked>(Extended(a1) * b2 - Extended(b1) * a2);
    if (std::fabs(det) > kCancelled * (std::fabs(a1 * b2) + std::fabs(b1 * a2))) [[likely]] {
        cell.t = kept<Checked>((Extended(c1) * b2 - Extended(b1) * c2) / det);
        cell.u = kept<Checked>((Extended(a1) * c2 - Extended(a2) * c1) / det);
    } else {
        cell.t = rt::keep(exact::accuratePos(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1, a.x2, a.y2));
        cell.u = rt::keep(exact::accuratePos(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2));
    }
    if (cell.tPos != exact::epInside)
        cell.t = cell.tPos == exact::epStart ? 0 : 1;
    if (cell.uPos != exact::epInside)
        cell.u = cell.uPos == exact::epStart ? 0 : 1;
}

// Raises the faults of the kept differences and determinants of every cell,
// in the order the cells and their values are defined, for coordinates so
// large (or undefined) that one of them may overflow. The values themselves
// are not needed: only crossings keep theirs.
void checkFarCells(int rows, int cols)
{
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            const TPolyEdge &b = edgesB.edges.unchecked(j);
            const double a1 = rt::keep(Extended(a.x2) - a.x1);
            const double b1 = rt::keep(Extended(b.x1) - b.x2);
            const double a2 = rt::keep(Extended(a.y2) - a.y1);
            const double b2 = rt::keep(Extended(b.y1) - b.y2);
            rt::keep(Extended(b.x1) - a.x1);
            rt::keep(Extended(b.y1) - a.y1);
            rt::keep(Extended(a1) * b2 - Extended(b1) * a2);
        }
    }
}

// The entry key of the cell of A's edge a and B's edge b whose filtered sides
// are f1..f4 (0 where the filter left a side open), with every open side and
// the determinant's sign decided exactly.
[[gnu::noinline]] int exactKey(const TPolyEdge &a, const TPolyEdge &b, double f1, double f2, double f3, double f4)
{
    // The same edge, in either direction (as on the diagonal of the shape
    // check's table): all four corners lie on both lines, the edges are
    // collinear.
    const bool same = (a.x1 == b.x1) & (a.y1 == b.y1) & (a.x2 == b.x2) & (a.y2 == b.y2);
    const bool reversed = (a.x1 == b.x2) & (a.y1 == b.y2) & (a.x2 == b.x1) & (a.y2 == b.y1);
    if (same | reversed)
        return 3 * 40 + 1; // rule of s1 = s2 = s3 = s4 = 0, which reads no sign
    const int s1 = f1 != 0 ? static_cast<int>(f1) : exact::orientSignExact(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const int s2 = f2 != 0 ? static_cast<int>(f2) : exact::orientSignExact(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    const int s3 = f3 != 0 ? static_cast<int>(f3) : exact::orientSignExact(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const int s4 = f4 != 0 ? static_cast<int>(f4) : exact::orientSignExact(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    const int rule = 27 * s1 + 9 * s2 + 3 * s3 + s4 + 40;
    const int sign = kCellEntries.entry[3 * rule].flags & kSignNeeded
                         ? exact::crossDetSign(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)
                         : 0;
    return 3 * rule + sign + 1;
}

// Fills the crossing table and the masks.
//
// Every cell gets its exact validity and positions, without a division: the
// sides of the corners, found once per edge and corner, and the sign of the
// cell's determinant (needed only where both edges lie beside each other's
// line) select a precomputed entry. Only the crossings, the cells whose
// meeting point lies on both edges, get their t and u: those are the values a
// candidate point is built from. The meeting points of the other valid cells
// lie beside at least one edge; their t and u are not needed and are not
// computed.
//
// With all coordinates below kSafeCoordinate no kept value can overflow (the t
// and u of a crossing lie in [0, 1]); beyond it, or with an undefined
// coordinate, the differences and determinants of all cells are checked first.
//
// The function is built twice, for processors with AVX2 (four lanes of the
// filters at a time) and without; the program takes the one the processor
// runs. The values are the same: the same double operations, no fused ones.
[[gnu::target_clones("avx2", "default")]] void fillCrossTable(TCellMasks &m, int rows, int cols)
{
    std::uint64_t widest = 0;
    widenToLargest(edgesA, widest);
    widenToLargest(edgesB, widest);
    const double largest = std::bit_cast<double>(widest);
    const bool far = !(largest <= kSafeCoordinate);
    if (far) [[unlikely]]
        checkFarCells(rows, cols);

    TEdgeArrays A, B;
    toArrays(A, edgesA);
    toArrays(B, edgesB);
    TCellSides S;
    const double bound = pairBound(largest);
    findCellSides(S, A, B, bound);
    double b1[12], b2[12];
    for (int k = 0; k < B.lanes; ++k) {
        b1[k] = B.x1[k] - B.x2[k];
        b2[k] = B.y1[k] - B.y2[k];
    }
    // The crossings are gathered without a branch and given their t and u
    // after the table is filled.
    std::uint8_t crossI[144], crossJ[144];
    int crossings = 0;
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        const double a1 = a.x2 - a.x1, a2 = a.y2 - a.y1;
        // The entry keys of the row, and the determinants' signs where the
        // filter is sure of them (0 where it is not).
        double key[12], sign[12];
        const double *sB = S.ofB[i], *sBEnd = S.bEnd[i], *sA = S.ofA[i], *sAEnd = S.aEnd[i];
        for (int k = 0; k < B.lanes; ++k) {
            const double d = a1 * b2[k] - b1[k] * a2;
            sign[k] = (d > bound ? 1.0 : 0.0) - (d < -bound ? 1.0 : 0.0);
            const double open = sB[k] * sBEnd[k] * sA[k] * sAEnd[k] == 0 ? 1.0 : 0.0;
            key[k] = 3 * (27 * sB[k] + 9 * sBEnd[k] + 3 * sA[k] + sAEnd[k] + 40) + sign[k] + 1 + 243 * open;
        }
        auto &row = crossTable.cells.unchecked(i);
        std::uint32_t on = 0;
        for (int j = 1; j <= cols; ++j) {
            int k = static_cast<int>(key[j - 1]);
            if ((kCellEntries.entry[k].flags & kResolve) ||
                (sign[j - 1] == 0 && (kCellEntries.entry[k].flags & kSignNeeded))) [[unlikely]]
                k = exactKey(a, edgesB.edges.unchecked(j), sB[j - 1], sBEnd[j - 1], sA[j - 1], sAEnd[j - 1]);
            const TCellEntry &e = kCellEntries.entry[k];
            TCrossing &cell = row.unchecked(j);
            cell.valid = e.valid;
            cell.tPos = e.tPos;
            cell.uPos = e.uPos;
            on |= e.on << j;
            m.colT[j] = static_cast<std::uint16_t>(m.colT[j] | (e.flags & kOnT) << i);
            crossI[crossings] = static_cast<std::uint8_t>(i);
            crossJ[crossings] = static_cast<std::uint8_t>(j);
            crossings += (e.flags & kCrossing) != 0;
        }
        m.rowT[i] = static_cast<std::uint16_t>(on);
        m.rowU[i] = static_cast<std::uint16_t>(on >> 16);
    }
    for (int c = 0; c < crossings; ++c) {
        const int i = crossI[c], j = crossJ[c];
        TCrossing &cell = crossTable.cells.unchecked(i).unchecked(j);
        if (far) [[unlikely]]
            crossingValues<true>(cell, edgesA.edges.unchecked(i), edgesB.edges.unchecked(j));
        else
            crossingValues<false>(cell, edgesA.edges.unchecked(i), edgesB.edges.unchecked(j));
    }
}

void crossEdges(TCellMasks &m)
{
    const int rows = edgesA.count;
    const int cols = edgesB.count;
    if (rows > 12 || cols > 12)
        rt::rangeError();
    crossTable.rows = edgesA.count;
    crossTable.cols = edgesB.count;
    m = {};
    fillCrossTable(m, rows, cols);
}

// The three collecting passes, visiting only the cells the masks name, in
// the same order as a scan of the whole table.
void collectPoints(const TCellMasks &m)
{
    const int rows = crossTable.rows;
    const int cols = crossTable.cols;
    const auto &cells = crossTable.cells;
    int found = 0;

    // Pass 1: crossings of an A edge with a B edge, within both edges.
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (unsigned bits = m.rowU[i] & m.rowT[i]; bits != 0; bits &= bits - 1) {
            const int j = std::countr_zero(bits);
            const TPolyPoint p = crossPoint(a, edgesB.edges.unchecked(j), cells.unchecked(i).unchecked(j));
            appendCandidate(found, p.x, p.y, i, j);
        }
    }

    // Pass 2: corners of A inside B. The line of A's edge i meets B's boundary
    // where u is in [0, 1]; the classes of t there tell which of the edge's
    // corners lie between those meetings. Once a corner is taken, the
    // remaining B edges are skipped.
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        unsigned seen = 0;
        for (unsigned bits = m.rowU[i]; bits != 0; bits &= bits - 1) {
            const int j = std::countr_zero(bits);
            seen |= positionClass(cells.unchecked(i).unchecked(j).tPos);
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
        for (unsigned bits = m.colT[j]; bits != 0; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            seen |= positionClass(cells.unchecked(i).unchecked(j).uPos);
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

} // namespace

void CrossEdges()
{
    TCellMasks m;
    crossEdges(m);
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
                noteCell(m, i, j, c);
        }
    collectPoints(m);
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
    crossEdges(m);
    collectPoints(m);
    MergePoints();
    ChainOverlap();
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
    crossEdges(m);
    // Edge i is met by edge k when cell [k, i] is valid and its t or its u is
    // in [0, 1]. The masks hold the t side by column already; the u side is
    // held by row and is turned into columns here.
    const int n = P.count;
    std::uint16_t colU[13] = {};
    for (int k = 1; k <= n; ++k)
        for (unsigned bits = m.rowU[k]; bits != 0; bits &= bits - 1)
            colU[std::countr_zero(bits)] |= static_cast<std::uint16_t>(1u << k);
    for (int i = 1; i <= n; ++i)
        if (std::popcount(static_cast<unsigned>(m.colT[i] | colU[i])) > 2)
            return false;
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
