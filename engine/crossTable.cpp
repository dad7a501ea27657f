#include "crossTable.h"

#include "exactPredicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

// The filters' lanes (TLanes below) pass only through helpers that are always
// inlined into the filling of the table, never through a call: the note that
// passing 32-byte vectors without AVX changes the ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ovsteps {

namespace {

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

// The rule index of sides s1..s4: the four sides as the digits of a number in
// base 3, each shifted from -1..1 to 0..2, so the indices run from 0 to 80.
// Written for ints and for the lanes of the vectorised filter (taken by
// reference, so that lanes pass through no call).
constexpr int kRules = 81;
template <typename T>
[[gnu::always_inline]] constexpr T ruleIndex(const T &s1, const T &s2, const T &s3, const T &s4)
{
    return 27 * s1 + 9 * s2 + 3 * s3 + s4 + 40;
}

// All rules, by rule index.
struct TCellRules {
    TCellRule rule[kRules];
    constexpr TCellRules() : rule{}
    {
        for (int k = 0; k < kRules; ++k) {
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

// The value of a side the filter leaves open: so large that any rule index
// with an open side lies far above every rule's (see entryKey).
constexpr double kOpenSide = 1000;

// Lanes of doubles: the filters work on several edges or corners at a time,
// four with AVX2 (TLanes4, one register) and two otherwise (TLanes2, one SSE2
// register). Lanes are read from and written to plain double arrays at any
// position (copied, so neither alignment nor aliasing is assumed). A
// comparison of lanes gives a mask per lane: all bits set where it holds.
typedef double TLanes2 __attribute__((vector_size(16)));
typedef double TLanes4 __attribute__((vector_size(32)));
template <typename V>
constexpr int kWidth = sizeof(V) / sizeof(double);

// The masks a comparison of lanes V gives.
template <typename V>
using TLaneMask = decltype(V{} != V{});

template <typename V, typename T>
[[gnu::always_inline]] inline V lanesAt(const T *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
[[gnu::always_inline]] inline void setLanes(T *p, const V &v)
{
    std::memcpy(p, &v, sizeof v);
}
// Lanes holding whole numbers, stored as ints.
template <typename V>
[[gnu::always_inline]] inline void setLanes(int *p, const V &v)
{
    typedef std::int32_t TInts __attribute__((vector_size(sizeof(V) / 2)));
    const TInts ints = __builtin_convertvector(v, TInts);
    std::memcpy(p, &ints, sizeof ints);
}

// v where the mask is set, 0 elsewhere (as bits: a selection, no arithmetic).
template <typename V, typename Mask>
[[gnu::always_inline]] inline V where(const Mask &m, double v)
{
    return reinterpret_cast<V>(m & reinterpret_cast<Mask>(V{} + v));
}

// The signs of orientations d by the floating-point filter: -1 or +1 where
// the filter is sure, kOpenSide where the value lies within the pair's
// rounding bound (and an exact decision is needed). The sum picks exactly one
// of its terms' values per lane: the values are small integers.
template <typename V>
[[gnu::always_inline]] inline V filteredSides(const V &d, double bound)
{
    return kOpenSide + where<V>(d > bound, 1 - kOpenSide) + where<V>(d < -bound, -1 - kOpenSide);
}

// The ends of the edges of one edge list, in arrays, and whether the list is a
// closed ring (each edge ends where the next one starts).
struct TEdgeArrays {
    double x1[13], y1[13], x2[12], y2[12];
    double dx[12], dy[12]; // x2 - x1, y2 - y1: set by directions() where needed
    int count;
    int lanes; // count rounded up to whole groups of lanes; the extra entries repeat edge 1
    bool ring;
};

// Rounds the count up to whole groups of lanes V; the extra lanes repeat edge 1.
template <typename V>
[[gnu::always_inline]] inline void padLanes(TEdgeArrays &E)
{
    E.lanes = (E.count + kWidth<V> - 1) / kWidth<V> * kWidth<V>;
    for (int k = E.count; k < E.lanes; ++k) {
        E.x1[k] = E.x1[0];
        E.y1[k] = E.y1[0];
        E.x2[k] = E.x2[0];
        E.y2[k] = E.y2[0];
    }
}

// Also widens widest to the largest coordinate magnitude of the list.
template <typename V>
[[gnu::always_inline]] inline void toArrays(TEdgeArrays &E, const TEdgeList &L, std::uint64_t &widest)
{
    const int m = L.count;
    E.count = m;
    std::uint64_t w1 = widest, w2 = 0;
    for (int k = 0; k < m; ++k) {
        const TPolyEdge &c = L.edges.unchecked(k + 1);
        E.x1[k] = c.x1;
        E.y1[k] = c.y1;
        E.x2[k] = c.x2;
        E.y2[k] = c.y2;
        w1 = std::max({w1, magnitudeBits(c.x1), magnitudeBits(c.y1)});
        w2 = std::max({w2, magnitudeBits(c.x2), magnitudeBits(c.y2)});
    }
    widest = std::max(w1, w2);
    padLanes<V>(E);
    E.x1[m] = E.x1[0];
    E.y1[m] = E.y1[0];
    bool ring = true;
    for (int k = 0; k < m; ++k)
        ring &= (E.x2[k] == E.x1[k + 1]) & (E.y2[k] == E.y1[k + 1]);
    E.ring = ring;
}

// The same from the polygon the edge ring was built from: each corner is read
// once, and the ring needs no check.
template <typename V>
[[gnu::always_inline]] inline void toArrays(TEdgeArrays &E, const TPolygon &P, std::uint64_t &widest)
{
    const int m = P.count;
    E.count = m;
    // Each corner ends the edge before it and starts its own, written in one
    // pass (a separate copy of the starts into the ends becomes a library
    // call, which costs more than the copy on these short lists).
    const TPolyPoint &first = P.points.unchecked(1);
    std::uint64_t wx = widest, wy = 0;
    if (m > 0) {
        wx = std::max(wx, magnitudeBits(first.x));
        wy = magnitudeBits(first.y);
        E.x2[m - 1] = first.x;
        E.y2[m - 1] = first.y;
    }
    E.x1[0] = E.x1[m] = first.x;
    E.y1[0] = E.y1[m] = first.y;
    for (int k = 1; k < m; ++k) {
        const TPolyPoint &c = P.points.unchecked(k + 1);
        E.x1[k] = E.x2[k - 1] = c.x;
        E.y1[k] = E.y2[k - 1] = c.y;
        wx = std::max(wx, magnitudeBits(c.x));
        wy = std::max(wy, magnitudeBits(c.y));
    }
    widest = std::max(wx, wy);
    padLanes<V>(E);
    E.ring = true;
}

// The directions of E's edges, for every lane.
template <typename V>
[[gnu::always_inline]] inline void directions(TEdgeArrays &E)
{
    for (int k = 0; k < E.lanes; k += kWidth<V>) {
        setLanes(E.dx + k, lanesAt<V>(E.x2 + k) - lanesAt<V>(E.x1 + k));
        setLanes(E.dy + k, lanesAt<V>(E.y2 + k) - lanesAt<V>(E.y1 + k));
    }
}

// side[k] := the filtered side of point (px[k], py[k]) against the line of
// the edge from (x1, y1) to (x2, y2), for the lanes k < lanes: the sign of
// orient((x1, y1), (x2, y2), (px[k], py[k])).
template <typename V>
[[gnu::always_inline]] inline void sidesOfPoints(double *side, double x1, double y1, double x2, double y2,
                                                 const double *px, const double *py, int lanes, double bound)
{
    const double dx = x2 - x1, dy = y2 - y1;
    for (int k = 0; k < lanes; k += kWidth<V>)
        setLanes(side + k, filteredSides<V>(dx * (lanesAt<V>(py + k) - y1) - dy * (lanesAt<V>(px + k) - x1), bound));
}

// side[k] := the filtered side of point (px, py) against the line of edge k
// of E (its directions set), for k < E.lanes: the sign of
// orient((x1[k], y1[k]), (x2[k], y2[k]), (px, py)).
template <typename V>
[[gnu::always_inline]] inline void sidesAgainstLines(double *side, double px, double py, const TEdgeArrays &E,
                                                     double bound)
{
    for (int k = 0; k < E.lanes; k += kWidth<V>)
        setLanes(side + k, filteredSides<V>(lanesAt<V>(E.dx + k) * (py - lanesAt<V>(E.y1 + k)) -
                                                lanesAt<V>(E.dy + k) * (px - lanesAt<V>(E.x1 + k)),
                                            bound));
}

// The filtered sides every cell [i, j] needs: of B edge j's start and end
// against A's line i (ofB, ofBEnd), and of A edge i's start and end against
// B's line j (ofA, ofAEnd), each at [i][j - 1]. Rows run over B's edges in
// whole groups of lanes. In closed rings the ends are the next edges' starts
// and are not found twice: ofBEnd[i] is then ofB[i] + 1 (each row carries its
// first value again at the end) and ofAEnd[i] is ofA[i + 1].
struct TCellSides {
    double ofB[13][13], ofA[14][12];
    double ofBEnd[13][13], ofAEnd[13][12]; // for edge lists that are not rings
    const double *bEnd[13];
    const double *aEnd[13];
};

template <typename V>
[[gnu::always_inline]] inline void findCellSides(TCellSides &S, const TEdgeArrays &A, const TEdgeArrays &B,
                                                 double bound)
{
    const int n = A.count, m = B.count;
    for (int i = 1; i <= n; ++i) {
        sidesOfPoints<V>(S.ofB[i], A.x1[i - 1], A.y1[i - 1], A.x2[i - 1], A.y2[i - 1], B.x1, B.y1, B.lanes, bound);
        S.ofB[i][m] = S.ofB[i][0];
        // The last lane's end reads one entry further; it is not used, but an
        // unset double there could be a subnormal, and arithmetic on those
        // is slow.
        if (B.lanes > m)
            S.ofB[i][B.lanes] = 0;
        sidesAgainstLines<V>(S.ofA[i], A.x1[i - 1], A.y1[i - 1], B, bound);
    }
    for (int k = 0; k < B.lanes; k += kWidth<V>)
        setLanes(S.ofA[n + 1] + k, lanesAt<V>(S.ofA[1] + k));
    for (int i = 1; i <= n; ++i) {
        S.bEnd[i] = S.ofB[i] + 1;
        S.aEnd[i] = S.ofA[i + 1];
    }
    if (!B.ring) [[unlikely]]
        for (int i = 1; i <= n; ++i) {
            sidesOfPoints<V>(S.ofBEnd[i], A.x1[i - 1], A.y1[i - 1], A.x2[i - 1], A.y2[i - 1], B.x2, B.y2, B.lanes,
                             bound);
            S.bEnd[i] = S.ofBEnd[i];
        }
    if (!A.ring) [[unlikely]]
        for (int i = 1; i <= n; ++i) {
            sidesAgainstLines<V>(S.ofAEnd[i], A.x2[i - 1], A.y2[i - 1], B, bound);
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
// An entry's first bytes are stored over a cell's valid, tPos and uPos.
static_assert(offsetof(TCrossing, tPos) == offsetof(TCrossing, valid) + 1 &&
              offsetof(TCrossing, uPos) == offsetof(TCrossing, valid) + 2 &&
              offsetof(TCrossing, tErr) >= offsetof(TCrossing, valid) + 4);
constexpr std::uint8_t kOnT = 1, kOnU = 2, kCrossing = 4, kSignNeeded = 8, kResolve = 16;

// The entry key of a rule and a determinant sign (-1, 0, +1): three entries
// per rule, of which only ckOutside rules read the sign. Keys run from 0 to
// kKeys - 1; a cell with a side that the filter left open (kOpenSide) has a
// key of at least 3 (kOpenSide - 39) - 1, far above.
constexpr int kKeys = 3 * kRules;
static_assert(3 * (kOpenSide - 39) - 1 >= kKeys);
template <typename T>
[[gnu::always_inline]] constexpr T entryKey(const T &rule, const T &sign)
{
    return 3 * rule + sign + 1;
}

struct TCellEntries {
    TCellEntry entry[kKeys];
    constexpr TCellEntries() : entry{}
    {
        const TCellRules rules;
        for (int k = 0; k < kRules; ++k) {
            const TCellRule r = rules.rule[k];
            for (int s = -1; s <= 1; ++s) {
                TCellEntry &e = entry[entryKey(k, s)];
                if (r.kind == ckParallel) {
                    e = {false, exact::epBefore, exact::epBefore, 0, 0};
                } else if (r.kind == ckOutside) {
                    const auto mirror = [](exact::TEdgePos p) {
                        return p == exact::epBefore ? exact::epAfter : p == exact::epAfter ? exact::epBefore : p;
                    };
                    // Without the determinant's sign (the filter in doubt)
                    // the cell is decided exactly.
                    e = {s != 0, s < 0 ? mirror(r.tPos) : r.tPos, s < 0 ? mirror(r.uPos) : r.uPos,
                         static_cast<std::uint8_t>(kSignNeeded | (s == 0 ? kResolve : 0)), 0};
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
        cell.tErr = 0;
        return;
    }
    const double a1 = kept<Checked>(Extended(a.x2) - a.x1);
    const double b1 = kept<Checked>(Extended(b.x1) - b.x2);
    const double a2 = kept<Checked>(Extended(a.y2) - a.y1);
    const double b2 = kept<Checked>(Extended(b.y1) - b.y2);
    const TCellValues v = Checked ? cellValues<true>(a.x1, a.y1, a1, a2, b.x1, b.y1, b1, b2)
                                  : cellValuesFast(a.x1, a.y1, a1, a2, b.x1, b.y1, b1, b2);
    const double detWeight = std::fabs(a1 * b2) + std::fabs(b1 * a2);
    if ((std::fabs(v.det) > kCancelled * detWeight) & (v.det != 0)) [[likely]] {
        if constexpr (Checked)
            cellPositions<true>(cell.t, cell.u, v, a1, a2, b1, b2);
        else
            cellPositionsFast(cell.t, cell.u, v, a1, a2, b1, b2);
        // How far t may lie from the exact position: each kept difference is
        // within 2^-53 of its exact value, so the numerator and the
        // determinant are within about 2^-52 of their terms' sum of
        // magnitudes; with the exact t in [0, 1] that moves t by the sum of
        // both weights over |det|, and rounding t by 2^-53 more. A
        // determinant (or a product of the weights) below the normal doubles
        // (all coordinates tiny) has lost bits of its own: 2^-1020 covers
        // them (a normal bound: arithmetic on subnormal doubles is slow).
        const double numWeight = std::fabs(v.c1 * b2) + std::fabs(b1 * v.c2);
        cell.tErr = (0x1p-51 * (numWeight + detWeight) + 0x1p-1020) / std::fabs(v.det) + 0x1p-52;
    } else {
        cell.t = rt::keep(exact::accuratePos(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1, a.x2, a.y2));
        cell.u = rt::keep(exact::accuratePos(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2));
        cell.tErr = 0x1p-52;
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
void checkFarCells(const TEdgeList &edgesA, const TEdgeList &edgesB, int rows, int cols)
{
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            const TPolyEdge &b = edgesB.edges.unchecked(j);
            const double a1 = rt::keep(Extended(a.x2) - a.x1);
            const double b1 = rt::keep(Extended(b.x1) - b.x2);
            const double a2 = rt::keep(Extended(a.y2) - a.y1);
            const double b2 = rt::keep(Extended(b.y1) - b.y2);
            cellValues<true>(a.x1, a.y1, a1, a2, b.x1, b.y1, b1, b2);
        }
    }
}

// The entry key of the cell of A's edge a and B's edge b whose filtered sides
// are f1..f4 (kOpenSide where the filter left a side open), with every open
// side and the determinant's sign decided exactly. An open side first meets
// its own error bound, which is much tighter than the table's shared one for
// a small polygon far from the origin: only a corner really near the other
// line needs the exact sum.
[[gnu::noinline]] int exactKey(const TPolyEdge &a, const TPolyEdge &b, double f1, double f2, double f3, double f4)
{
    // The same edge, in either direction (as on the diagonal of the shape
    // check's table): all four corners lie on both lines, the edges are
    // collinear.
    const bool same = (a.x1 == b.x1) & (a.y1 == b.y1) & (a.x2 == b.x2) & (a.y2 == b.y2);
    const bool reversed = (a.x1 == b.x2) & (a.y1 == b.y2) & (a.x2 == b.x1) & (a.y2 == b.y1);
    if (same | reversed)
        return entryKey(ruleIndex(0, 0, 0, 0), 0); // a collinear rule, which reads no sign
    const int s1 = f1 != kOpenSide ? static_cast<int>(f1) : exact::orientSign(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const int s2 = f2 != kOpenSide ? static_cast<int>(f2) : exact::orientSign(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    const int s3 = f3 != kOpenSide ? static_cast<int>(f3) : exact::orientSign(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const int s4 = f4 != kOpenSide ? static_cast<int>(f4) : exact::orientSign(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    const int rule = ruleIndex(s1, s2, s3, s4);
    const int sign = kCellEntries.entry[entryKey(rule, 0)].flags & kSignNeeded
                         ? exact::crossDetSign(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)
                         : 0;
    return entryKey(rule, sign);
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
// The filters work on lanes V (see fillCrossTable below).
//
// polyA and polyB, where given, are the polygons the edge rings were built
// from: the lanes are then filled from their corners.
template <typename V>
[[gnu::always_inline]] inline void fillTable(const TEdgeList &edgesA, const TEdgeList &edgesB, const TPolygon *polyA,
                                             const TPolygon *polyB, TCrossTable &crossTable, TCellMasks &m, int rows,
                                             int cols)
{
    TEdgeArrays A, B;
    std::uint64_t widest = 0;
    if (polyA != nullptr) {
        toArrays<V>(A, *polyA, widest);
        toArrays<V>(B, *polyB, widest);
    } else {
        toArrays<V>(A, edgesA, widest);
        toArrays<V>(B, edgesB, widest);
    }
    const double largest = std::bit_cast<double>(widest);
    const bool far = !(largest <= kSafeCoordinate);
    if (far) [[unlikely]]
        checkFarCells(edgesA, edgesB, rows, cols);
    TCellSides S;
    const double bound = pairBound(largest);
    directions<V>(B);
    findCellSides<V>(S, A, B, bound);
    // The columns of t in [0, 1] as lanes, bit i for A's edge i: where the
    // filter is sure of all four sides, A's edge meets B's line within the
    // edge exactly when its corners lie on different sides (a cell the filter
    // leaves open is set right when it is decided).
    std::int64_t colT[12] = {};
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        const double a1 = a.x2 - a.x1, a2 = a.y2 - a.y1;
        // The entry keys of the row; a determinant's sign is 0 where the
        // filter is not sure of it.
        int key[12];
        const double *sB = S.ofB[i], *sBEnd = S.bEnd[i], *sA = S.ofA[i], *sAEnd = S.aEnd[i];
        for (int k = 0; k < B.lanes; k += kWidth<V>) {
            // The determinant a1 b2 - b1 a2 with b1 = -dx, b2 = -dy: negation
            // is exact, so this is the same value.
            const V d = lanesAt<V>(B.dx + k) * a2 - a1 * lanesAt<V>(B.dy + k);
            const V sign = where<V>(d > bound, 1) - where<V>(d < -bound, 1);
            setLanes(key + k, entryKey(ruleIndex(lanesAt<V>(sB + k), lanesAt<V>(sBEnd + k), lanesAt<V>(sA + k),
                                                 lanesAt<V>(sAEnd + k)),
                                       sign));
            const TLaneMask<V> onT = lanesAt<V>(sA + k) != lanesAt<V>(sAEnd + k);
            setLanes(colT + k, lanesAt<TLaneMask<V>>(colT + k) | (onT & (std::int64_t(1) << i)));
        }
        auto &row = crossTable.cells.unchecked(i);
        // The cells from the last to the first, so that each one's bits
        // enter the masks at the bottom (a shift by a constant).
        std::uint32_t on = 0;
        for (int j = cols; j >= 1; --j) {
            int k = key[j - 1];
            if (static_cast<unsigned>(k) >= kKeys || (kCellEntries.entry[k].flags & kResolve)) [[unlikely]] {
                k = exactKey(a, edgesB.edges.unchecked(j), sB[j - 1], sBEnd[j - 1], sA[j - 1], sAEnd[j - 1]);
                colT[j - 1] = (colT[j - 1] & ~(std::int64_t(1) << i)) |
                              std::int64_t(kCellEntries.entry[k].on & 1) << i;
            }
            const TCellEntry &e = kCellEntries.entry[k];
            // valid, tPos and uPos in one store (the fourth byte lands in the
            // cell's padding).
            std::memcpy(&row.unchecked(j).valid, &e, 4);
            on = on << 1 | e.on;
        }
        // Bit j for cell j.
        on <<= 1;
        m.rowT[i] = static_cast<std::uint16_t>(on);
        m.rowU[i] = static_cast<std::uint16_t>(on >> 16);
    }
    for (int j = 1; j <= cols; ++j)
        m.colT[j] = static_cast<std::uint16_t>(colT[j - 1]);
    // The crossings' t and u, row by row.
    for (int i = 1; i <= rows; ++i) {
        for (unsigned bits = m.rowT[i] & m.rowU[i]; bits != 0; bits &= bits - 1) {
            const int j = std::countr_zero(bits);
            TCrossing &cell = crossTable.cells.unchecked(i).unchecked(j);
            if (far) [[unlikely]]
                crossingValues<true>(cell, edgesA.edges.unchecked(i), edgesB.edges.unchecked(j));
            else
                crossingValues<false>(cell, edgesA.edges.unchecked(i), edgesB.edges.unchecked(j));
        }
    }
}

// The filters take four lanes at a time where the processor has AVX2, two
// otherwise: the function is built in both forms, and the program takes the
// one the processor runs. The values are the same: the same double
// operations, no fused ones. (Two lanes also pad less: five edges take six
// lanes, not eight.)
[[gnu::target("avx2")]] void fillCrossTable(const TEdgeList &edgesA, const TEdgeList &edgesB, const TPolygon *polyA,
                                            const TPolygon *polyB, TCrossTable &crossTable, TCellMasks &m, int rows,
                                            int cols)
{
    fillTable<TLanes4>(edgesA, edgesB, polyA, polyB, crossTable, m, rows, cols);
}

[[gnu::target("default")]] void fillCrossTable(const TEdgeList &edgesA, const TEdgeList &edgesB,
                                               const TPolygon *polyA, const TPolygon *polyB, TCrossTable &crossTable,
                                               TCellMasks &m, int rows, int cols)
{
    fillTable<TLanes2>(edgesA, edgesB, polyA, polyB, crossTable, m, rows, cols);
}

} // namespace

void crossEdges(const TEdgeList &edgesA, const TEdgeList &edgesB, TCrossTable &table, TCellMasks &m)
{
    startTable(edgesA, edgesB, table, m);
    fillCrossTable(edgesA, edgesB, nullptr, nullptr, table, m, table.rows, table.cols);
}

void crossPolygons(const TPolygon &A, const TPolygon &B, const TEdgeList &edgesA, const TEdgeList &edgesB,
                   TCrossTable &table, TCellMasks &m)
{
    startTable(edgesA, edgesB, table, m);
    fillCrossTable(edgesA, edgesB, &A, &B, table, m, table.rows, table.cols);
}

} // namespace ovsteps
