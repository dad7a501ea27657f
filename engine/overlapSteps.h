// The overlap steps as functions of the records they read and write.
//
// The engine's named operations (BuildEdges, CollectPoints, MergePoints, ...)
// run these steps on the unit's own work variables; the tests' oracle of the
// steps as first written runs the same steps on its own records and differs
// only in how it decides where a meeting point lies. Everything here is
// inline: the steps are small and sit in the timed run.
#pragma once

#include "OvUnit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace ovsteps {

// ---------------------------------------------------------------------------
// Edge rings and measures.

// Builds the ring without copying the polygon (BuildEdges takes its polygon by
// value).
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

// The fan of triangles from corner 1 over corners 1..n of pts (n >= 2), each
// measured by Heron's formula from its kept side lengths, the sum kept after
// every triangle. The side from corner 1 that closes one triangle opens the
// next; it is measured once.
//
// allFat tells whether every triangle is far from flat: s - a, s - b and
// s - c all at least 2^-8 s (found in doubles, within 2^-50 s of their
// values). Each kept side is within 2^-52 of its length and s within
// 1.5 2^-52 s, so each of these differences is within 2.5 2^-52 s, and a
// triangle's area within 2^-53 (1.5 + 2.5 (s / (s - a) + s / (s - b) +
// s / (s - c))) of it relative: for fat triangles within 2^-42, and so is
// the sum.
template <typename Points>
inline double heronFan(const Points &pts, int n, bool &allFat)
{
    double sum = 0;
    bool fat = true;
    double a = n >= 3 ? pointDist(pts.unchecked(1), pts.unchecked(2)) : 0;
    for (int i = 1; i <= n - 2; ++i) {
        const double b = pointDist(pts.unchecked(i + 1), pts.unchecked(i + 2));
        const double c = pointDist(pts.unchecked(1), pts.unchecked(i + 2));
        sum = rt::keep(sum + heron(a, b, c));
        const double s = (a + b + c) / 2;
        fat &= std::min(std::min(s - a, s - b), s - c) >= 0x1p-8 * s;
        a = c;
    }
    allFat = fat;
    return sum;
}

// The corners of a polygon to measure: 2 to 12 (2 gives area 0); a count of
// 0 or 1 (no fan at all) or above 12 is a range error.
inline int fanCorners(const TPolygon &P)
{
    if (P.count < 2 || P.count > 12)
        rt::rangeError();
    return P.count;
}

// The corners of the overlap polygon to measure: 0 below 3 (no area); above
// 50 a range error.
inline int fanCorners(const TOverlapPoly &P)
{
    if (P.count > 50)
        rt::rangeError();
    return P.count < 3 ? 0 : P.count;
}

template <typename Points>
inline double heronFan(const Points &pts, int n)
{
    bool allFat;
    return heronFan(pts, n, allFat);
}

// ---------------------------------------------------------------------------
// The crossing cells' arithmetic.

// Below this size no edge difference and no determinant of the crossing cells
// can overflow a double (differences stay below 2^501, products below 2^1002).
constexpr double kSafeCoordinate = 0x1p500;

// The magnitude of a coordinate as the bit pattern of its absolute value.
// For doubles these patterns order like the magnitudes, and a NaN lies above
// infinity, so the largest coordinate of a ring is found with integer
// maxima.
inline std::uint64_t magnitudeBits(double v) { return std::bit_cast<std::uint64_t>(v) & ~(std::uint64_t(1) << 63); }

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

// The kept values of a cell of A's edge (start ax1, ay1; kept differences
// a1 = ax2 - ax1, a2 = ay2 - ay1) and B's edge (start bx1, by1; kept
// differences b1 = bx1 - bx2, b2 = by1 - by2), in the order they are defined.
struct TCellValues {
    double c1, c2, det;
};

// c1 := bx1 - ax1; c2 := by1 - ay1; det := a1 b2 - b1 a2, each kept.
template <bool Checked>
inline TCellValues cellValues(double ax1, double ay1, double a1, double a2, double bx1, double by1, double b1,
                              double b2)
{
    TCellValues v;
    v.c1 = kept<Checked>(Extended(bx1) - ax1);
    v.c2 = kept<Checked>(Extended(by1) - ay1);
    v.det = kept<Checked>(Extended(a1) * b2 - Extended(b1) * a2);
    return v;
}

// t := (c1 b2 - b1 c2) / det; u := (a1 c2 - a2 c1) / det, each kept.
template <bool Checked>
inline void cellPositions(double &t, double &u, const TCellValues &v, double a1, double a2, double b1, double b2)
{
    t = kept<Checked>((Extended(v.c1) * b2 - Extended(b1) * v.c2) / v.det);
    u = kept<Checked>((Extended(a1) * v.c2 - Extended(a2) * v.c1) / v.det);
}

// The unchecked forms written out for the x87 unit: the same operations on the
// same operands in the same order, each kept value stored as a double and
// loaded again, with no reshuffling of the register stack around them. The
// compiler's own schedule of the formulas is markedly slower here. Note that
// the operandless AT&T fsubrp leaves st(1) - st(0) (the assembler's reversal
// of the Intel mnemonic). The tests compare the cells of this path bit for
// bit with those of the checked formulas.
inline TCellValues cellValuesFast(const double &ax1, const double &ay1, const double &a1, const double &a2,
                                  const double &bx1, const double &by1, const double &b1, const double &b2)
{
#if defined(__x86_64__) && defined(__GNUC__)
    TCellValues v;
    asm("fldl %[bx1]\n\t"
        "fsubl %[ax1]\n\t"
        "fstpl %[c1]\n\t"
        "fldl %[by1]\n\t"
        "fsubl %[ay1]\n\t"
        "fstpl %[c2]\n\t"
        "fldl %[a1]\n\t"
        "fmull %[b2]\n\t"
        "fldl %[b1]\n\t"
        "fmull %[a2]\n\t"
        "fsubrp\n\t"
        "fstpl %[det]"
        : [c1] "=m"(v.c1), [c2] "=m"(v.c2), [det] "=m"(v.det)
        : [ax1] "m"(ax1), [ay1] "m"(ay1), [a1] "m"(a1), [a2] "m"(a2), [bx1] "m"(bx1), [by1] "m"(by1), [b1] "m"(b1),
          [b2] "m"(b2)
        : "st", "st(1)");
    return v;
#else
    return cellValues<false>(ax1, ay1, a1, a2, bx1, by1, b1, b2);
#endif
}

inline void cellPositionsFast(double &t, double &u, const TCellValues &v, const double &a1, const double &a2,
                              const double &b1, const double &b2)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm("fldl %[c1]\n\t"
        "fmull %[b2]\n\t"
        "fldl %[b1]\n\t"
        "fmull %[c2]\n\t"
        "fsubrp\n\t"
        "fdivl %[det]\n\t"
        "fstpl %[t]\n\t"
        "fldl %[a1]\n\t"
        "fmull %[c2]\n\t"
        "fldl %[a2]\n\t"
        "fmull %[c1]\n\t"
        "fsubrp\n\t"
        "fdivl %[det]\n\t"
        "fstpl %[u]"
        : [t] "=m"(t), [u] "=m"(u)
        : [c1] "m"(v.c1), [c2] "m"(v.c2), [det] "m"(v.det), [a1] "m"(a1), [a2] "m"(a2), [b1] "m"(b1), [b2] "m"(b2)
        : "st", "st(1)");
#else
    cellPositions<false>(t, u, v, a1, a2, b1, b2);
#endif
}

// The point at position t along edge e, computed on that edge in extended
// precision and kept.
inline TPolyPoint pointAlong(const TPolyEdge &e, double t)
{
    return {rt::keep((Extended(e.x2) - e.x1) * t + e.x1), rt::keep((Extended(e.y2) - e.y1) * t + e.y1)};
}

// ---------------------------------------------------------------------------
// Collecting the candidates.

// Which cells of the crossing table lie on an edge, as bit sets (bit k for
// edge k): the collecting passes then visit only those cells.
struct TCellMasks {
    std::uint16_t rowU[13]; // [i]: B edges j with cell [i, j] valid and u in [0, 1]
    std::uint16_t rowT[13]; // [i]: B edges j with cell [i, j] valid and t in [0, 1]
    std::uint16_t colT[13]; // [j]: A edges i with cell [i, j] valid and t in [0, 1]
};

// Starts a crossing table of A's edges against B's edges: its size copied from
// the edge lists (a count above 12 is a range error) and no cell on an edge.
inline void startTable(const TEdgeList &edgesA, const TEdgeList &edgesB, TCrossTable &table, TCellMasks &m)
{
    if (edgesA.count > 12 || edgesB.count > 12)
        rt::rangeError();
    table.rows = edgesA.count;
    table.cols = edgesB.count;
    m = {};
}

// Records a valid cell [i, j] whose t and u are (onT, onU) in [0, 1].
inline void noteCell(TCellMasks &m, int i, int j, unsigned onT, unsigned onU)
{
    m.rowU[i] = static_cast<std::uint16_t>(m.rowU[i] | onU << j);
    m.rowT[i] = static_cast<std::uint16_t>(m.rowT[i] | onT << j);
    m.colT[j] = static_cast<std::uint16_t>(m.colT[j] | onT << i);
}

// The masks of a filled crossing table, each valid cell noted by
// `note(m, i, j, cell)`: for collecting from a table that was filled earlier.
template <typename Note>
TCellMasks cellMasksOf(const TCrossTable &table, Note note)
{
    const int rows = table.rows;
    const int cols = table.cols;
    if (rows > 12 || cols > 12)
        rt::rangeError();
    TCellMasks m{};
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const TCrossing &c = table.cells.unchecked(i).unchecked(j);
            if (c.valid)
                note(m, i, j, c);
        }
    return m;
}

// Position classes as bits, so a set of classes is a small mask.
constexpr unsigned kBefore = 1; // v < 0
constexpr unsigned kOn = 2;     // 0 <= v <= 1
constexpr unsigned kAfter = 4;  // v > 1

// Which corners of an edge are appended for a set of position classes seen:
// {before, on} the start, {on, after} the end, {before, after} both.
inline bool takesStart(unsigned seen) { return seen == (kBefore | kOn) || seen == (kBefore | kAfter); }
inline bool takesEnd(unsigned seen) { return seen == (kOn | kAfter) || seen == (kBefore | kAfter); }

// Appends a candidate; the 51st is a range error.
inline void appendCandidate(TCandList &L, int &found, double x, double y, int edgeA, int edgeB)
{
    TCandPoint &c = L.points[found + 1];
    c.x = x;
    c.y = y;
    c.edgeA = static_cast<std::uint8_t>(edgeA);
    c.edgeB = static_cast<std::uint8_t>(edgeB);
    ++found;
}

// Appends the corners of edge e that lie inside the other polygon: the
// meetings of e's line with the other polygon's boundary are bits (in the
// other polygon's edge order), classOf gives the position class along e of
// each. As the classes seen accumulate, {before, on} takes the start corner,
// {on, after} the end corner, {before, after} both, start first; once a
// corner is taken, the remaining meetings are skipped.
template <typename ClassOf>
inline void cornersInside(TCandList &cands, int &found, const TPolyEdge &e, unsigned meetings, ClassOf classOf,
                          int edgeA, int edgeB)
{
    unsigned seen = 0;
    for (unsigned bits = meetings; bits != 0; bits &= bits - 1) {
        seen |= classOf(std::countr_zero(bits));
        bool done = false;
        if (takesStart(seen)) {
            appendCandidate(cands, found, e.x1, e.y1, edgeA, edgeB);
            done = true;
        }
        if (takesEnd(seen)) {
            appendCandidate(cands, found, e.x2, e.y2, edgeA, edgeB);
            done = true;
        }
        if (done)
            break;
    }
}

// The three collecting passes, visiting only the cells the masks name, in the
// same order as a scan of the whole table. Decide says where a cell's meeting
// point lies and builds a crossing's point:
//   unsigned classOfT(const TCrossing &), classOfU(const TCrossing &)
//   TPolyPoint crossPoint(int i, int j, const TPolyEdge &a, const TPolyEdge &b, const TCrossing &)
template <typename Decide>
inline void collectPoints(const TEdgeList &edgesA, const TEdgeList &edgesB, const TCrossTable &table,
                          const TCellMasks &m, TCandList &cands, Decide &decide)
{
    const int rows = table.rows;
    const int cols = table.cols;
    const auto &cells = table.cells;
    int found = 0;

    // Pass 1: crossings of an A edge with a B edge, within both edges.
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (unsigned bits = m.rowU[i] & m.rowT[i]; bits != 0; bits &= bits - 1) {
            const int j = std::countr_zero(bits);
            const TPolyPoint p = decide.crossPoint(i, j, a, edgesB.edges.unchecked(j), cells.unchecked(i).unchecked(j));
            appendCandidate(cands, found, p.x, p.y, i, j);
        }
    }

    // Pass 2: corners of A inside B. The line of A's edge i meets B's boundary
    // where u is in [0, 1]; the classes of t there tell which of the edge's
    // corners lie between those meetings.
    for (int i = 1; i <= rows; ++i) {
        const auto classOfMeeting = [&](int j) { return decide.classOfT(cells.unchecked(i).unchecked(j)); };
        cornersInside(cands, found, edgesA.edges.unchecked(i), m.rowU[i], classOfMeeting, i, 0);
    }

    // Pass 3: corners of B inside A, the same with the roles exchanged.
    for (int j = 1; j <= cols; ++j) {
        const auto classOfMeeting = [&](int i) { return decide.classOfU(cells.unchecked(i).unchecked(j)); };
        cornersInside(cands, found, edgesB.edges.unchecked(j), m.colT[j], classOfMeeting, 0, j);
    }

    // Entries above the count are never read, so their edge numbers need no
    // clearing: every appended entry sets both.
    cands.count = static_cast<std::uint8_t>(found);
}

// ---------------------------------------------------------------------------
// Merging and chaining.

// Adds candidate k of cands to nodes: to the first node at exactly the same
// point, or as a new node.
inline void addNode(const TCandList &cands, TNodeList &nodes, int k)
{
    const TCandPoint &c = cands.points[k];
    const int n = nodes.count;
    if (n > 50)
        rt::rangeError();
    int at = 0;
    // Exact equality on purpose: points that differ in the last bit stay
    // separate nodes.
    for (int m = 1; m <= n; ++m) {
        const TNodePoint &p = nodes.points.unchecked(m);
        if (p.x == c.x && p.y == c.y) {
            at = m;
            break;
        }
    }
    if (at == 0) {
        at = n + 1;
        TNodePoint &p = nodes.points[at];
        p = {c.x, c.y, 0, false};
        nodes.count = static_cast<std::uint8_t>(at);
    }
    TNodePoint &p = nodes.points.unchecked(at);
    if (c.edgeA != 0)
        p.tags |= 1u << c.edgeA;
    if (c.edgeB != 0)
        p.tags |= 1u << (12 + c.edgeB);
}

inline void mergePoints(const TCandList &cands, TNodeList &nodes)
{
    // A node is cleared when it is appended; nodes above the count are never
    // read.
    nodes.count = 0;
    const int n = cands.count;
    for (int k = 1; k <= n; ++k)
        addNode(cands, nodes, k);
}

inline void chainOverlap(TNodeList &nodes, TOverlapPoly &out)
{
    // Corners above the count are never read, so only the count is reset.
    out.count = 0;
    const int n = nodes.count;
    if (n < 3)
        return;
    if (n > 50)
        rt::rangeError();
    int taken = 0;

    TNodePoint *cur = &nodes.points.unchecked(1);
    for (;;) {
        cur->used = true;
        out.points.unchecked(++taken) = {cur->x, cur->y};
        const std::uint32_t current = cur->tags;
        TNodePoint *next = nullptr;
        for (int m = 1; m <= n; ++m) {
            TNodePoint &p = nodes.points.unchecked(m);
            if (!p.used && (p.tags & current) != 0) {
                next = &p;
                break;
            }
        }
        if (next == nullptr)
            break;
        cur = next;
    }
    out.count = static_cast<std::uint8_t>(taken);
}

// ---------------------------------------------------------------------------
// The shape check's count.

// True when no edge of an n-cornered polygon's table against itself is met by
// more than two edges. Edge i is met by edge k when cell [k, i] is valid and
// its t or its u is in [0, 1]. The masks hold the t side by column already;
// the u side is held by row and is turned into columns here.
inline bool fewMeetings(const TCellMasks &m, int n)
{
    std::uint16_t colU[13] = {};
    for (int k = 1; k <= n; ++k)
        for (unsigned bits = m.rowU[k]; bits != 0; bits &= bits - 1)
            colU[std::countr_zero(bits)] |= static_cast<std::uint16_t>(1u << k);
    for (int i = 1; i <= n; ++i)
        if (std::popcount(static_cast<unsigned>(m.colT[i] | colU[i])) > 2)
            return false;
    return true;
}

} // namespace ovsteps
