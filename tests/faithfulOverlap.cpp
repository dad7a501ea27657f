// The overlap steps and the shape check exactly as first written, before the
// crossing decisions were made exact: rounded t and u compared with 0 and 1,
// crossing points always computed from t. Test-only oracle, with its own work
// variables: where the positions are well conditioned, the engine must give
// the same candidates, nodes, overlap corners and area, bit for bit.
#include "faithfulOverlap.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace faithful {

TEdgeList edgesA{};
TEdgeList edgesB{};
TCrossTable crossTable{};
TCandList candPoints{};
TNodeList nodePoints{};
TOverlapPoly overlapPoly{};

namespace {

// ---------------------------------------------------------------------------
// The decisions and the one construction of the overlap steps. Every step
// below asks these few functions, so the way positions are judged and crossing
// points are built lives in exactly one place.

// A position along an edge is "on" the edge when 0 <= v <= 1, both ends
// included. The comparison is exact, on the kept double.
inline bool inUnit(double v) { return (v >= 0) & (v <= 1); }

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

// How the line through A's edge meets the line through B's edge. The A edge is
// its start (ax1, ay1) and its kept differences a1 = ax2 - ax1, a2 = ay2 - ay1;
// the B edge its start (bx1, by1) and b1 = bx1 - bx2, b2 = by1 - by2. A
// determinant of exactly 0 (no tolerance: parallel, collinear or zero-length
// edges) gives an invalid cell whose t and u are left untouched.
//
// Checked, every kept value is checked and the result says whether the cell is
// valid. Unchecked, the caller guarantees that c1, c2 and det cannot overflow,
// and that t and u cannot either when |det| > detFloor; a cell with |det| at or
// below detFloor is left unwritten and the result is false.
template <bool Checked>
inline bool crossCell(TCrossing &cell, double ax1, double ay1, double a1, double a2, double bx1, double by1,
                      double b1, double b2, double detFloor)
{
    const double c1 = kept<Checked>(Extended(bx1) - ax1);
    const double c2 = kept<Checked>(Extended(by1) - ay1);
    const double det = kept<Checked>(Extended(a1) * b2 - Extended(b1) * a2);
    if (Checked ? det == 0 : !(std::fabs(det) > detFloor)) {
        if constexpr (Checked)
            cell.valid = false;
        return false;
    }
    cell.t = kept<Checked>((Extended(c1) * b2 - Extended(b1) * c2) / det);
    cell.u = kept<Checked>((Extended(a1) * c2 - Extended(a2) * c1) / det);
    cell.valid = true;
    return true;
}

// crossCell<false> written out for the x87 unit: the same operations on the
// same operands in the same order, each kept value stored as a double and
// loaded again, with no reshuffling of the register stack around them. The
// compiler's own schedule of the formula is markedly slower here. Note that
// the operandless AT&T fsubrp leaves st(1) - st(0) (the assembler's reversal
// of the Intel mnemonic). The tests compare the cells of this path bit for
// bit with those of the checked formula.
inline bool crossCellFast(TCrossing &cell, const double &ax1, const double &ay1, const double &a1, const double &a2,
                          const double &bx1, const double &by1, const double &b1, const double &b2, double detFloor)
{
#if defined(__x86_64__) && defined(__GNUC__)
    double c1, c2, det;
    // c1 := bx1 - ax1; c2 := by1 - ay1; det := a1 * b2 - b1 * a2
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
        : [c1] "=m"(c1), [c2] "=m"(c2), [det] "=m"(det)
        : [ax1] "m"(ax1), [ay1] "m"(ay1), [a1] "m"(a1), [a2] "m"(a2), [bx1] "m"(bx1), [by1] "m"(by1), [b1] "m"(b1),
          [b2] "m"(b2)
        : "st", "st(1)");
    if (!(std::fabs(det) > detFloor))
        return false;
    // t := (c1 * b2 - b1 * c2) / det; u := (a1 * c2 - a2 * c1) / det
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
        : [t] "=m"(cell.t), [u] "=m"(cell.u)
        : [c1] "m"(c1), [c2] "m"(c2), [det] "m"(det), [a1] "m"(a1), [a2] "m"(a2), [b1] "m"(b1), [b2] "m"(b2)
        : "st", "st(1)");
    cell.valid = true;
    return true;
#else
    return crossCell<false>(cell, ax1, ay1, a1, a2, bx1, by1, b1, b2, detFloor);
#endif
}

// The cell of A's edge a and B's edge b, every kept value checked, in the
// order the values are defined.
inline bool crossCellOfEdges(TCrossing &cell, const TPolyEdge &a, const TPolyEdge &b)
{
    const double a1 = rt::keep(Extended(a.x2) - a.x1);
    const double b1 = rt::keep(Extended(b.x1) - b.x2);
    const double a2 = rt::keep(Extended(a.y2) - a.y1);
    const double b2 = rt::keep(Extended(b.y1) - b.y2);
    return crossCell<true>(cell, a.x1, a.y1, a1, a2, b.x1, b.y1, b1, b2, 0);
}

// The point at position t along A's edge e, computed on that edge in extended
// precision and kept.
inline TPolyPoint crossPoint(const TPolyEdge &e, double t)
{
    return {rt::keep((Extended(e.x2) - e.x1) * t + e.x1), rt::keep((Extended(e.y2) - e.y1) * t + e.y1)};
}

// Which cells of the crossing table lie on an edge, as bit sets (bit k for
// edge k): the collecting passes then visit only those cells.
struct TCellMasks {
    std::uint16_t rowU[13]; // [i]: B edges j with cell [i, j] valid and u in [0, 1]
    std::uint16_t rowT[13]; // [i]: B edges j with cell [i, j] valid and t in [0, 1]
    std::uint16_t colT[13]; // [j]: A edges i with cell [i, j] valid and t in [0, 1]
};

// Records a valid cell [i, j] in the masks.
inline void noteCell(TCellMasks &m, int i, int j, double t, double u)
{
    const unsigned onT = inUnit(t), onU = inUnit(u);
    m.rowU[i] = static_cast<std::uint16_t>(m.rowU[i] | onU << j);
    m.rowT[i] = static_cast<std::uint16_t>(m.rowT[i] | onT << j);
    m.colT[j] = static_cast<std::uint16_t>(m.colT[j] | onT << i);
}

// ---------------------------------------------------------------------------

// Builds the ring without copying the polygon; FaithfulBuildEdges keeps its by-value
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

} // namespace

void FaithfulBuildEdges(TEdgeList &E, TPolygon P) { buildEdges(E, P); }

double FaithfulCornerDist(const TPolygon &P, int a, int b) { return pointDist(P.points[a], P.points[b]); }

double FaithfulPolyArea(const TPolygon &P)
{
    const int last = P.count - 2;
    if (last < 0)
        rt::rangeError();
    // The side from corner 1 that closes one fan triangle opens the next;
    // it is measured once.
    double sum = 0;
    double a = last >= 1 ? FaithfulCornerDist(P, 1, 2) : 0;
    for (int i = 1; i <= last; ++i) {
        const double b = FaithfulCornerDist(P, i + 1, i + 2);
        const double c = FaithfulCornerDist(P, 1, i + 2);
        sum = rt::keep(sum + heron(a, b, c));
        a = c;
    }
    return sum;
}

double FaithfulOverlapCornerDist(int a, int b) { return pointDist(overlapPoly.points[a], overlapPoly.points[b]); }

double FaithfulOverlapPolyArea()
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
    return sum;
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

// The checked cell, out of the hot loop: taken for parallel pairs and for
// determinants small enough to let t or u overflow.
[[gnu::noinline]] bool crossCellSlow(TCrossing &cell, double ax1, double ay1, double a1, double a2, double bx1,
                                     double by1, double b1, double b2)
{
    return crossCell<true>(cell, ax1, ay1, a1, a2, bx1, by1, b1, b2, 0);
}

// Fills the crossing table and the masks, every value checked where it is
// kept, in the order the cells and their values are defined.
void fillCrossTableChecked(TCellMasks &m, int rows, int cols)
{
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            TCrossing &cell = crossTable.cells.unchecked(i).unchecked(j);
            if (crossCellOfEdges(cell, a, edgesB.edges.unchecked(j)))
                noteCell(m, i, j, cell.t, cell.u);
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
    std::uint64_t widest = 0;
    widenToLargest(edgesA, widest);
    widenToLargest(edgesB, widest);
    const double largest = std::bit_cast<double>(widest);
    if (!(largest <= kSafeCoordinate)) {
        fillCrossTableChecked(m, rows, cols);
        return;
    }
    const double detFloor = static_cast<double>(Extended(16) * largest * largest / DBL_MAX);

    // B's starts and differences do not depend on the row: take them once.
    double bx1[12], by1[12], b1[12], b2[12];
    for (int j = 1; j <= cols; ++j) {
        const TPolyEdge &b = edgesB.edges.unchecked(j);
        bx1[j - 1] = b.x1;
        by1[j - 1] = b.y1;
        b1[j - 1] = kept<false>(Extended(b.x1) - b.x2);
        b2[j - 1] = kept<false>(Extended(b.y1) - b.y2);
    }
    for (int i = 1; i <= rows; ++i) {
        const TPolyEdge &a = edgesA.edges.unchecked(i);
        const double a1 = kept<false>(Extended(a.x2) - a.x1);
        const double a2 = kept<false>(Extended(a.y2) - a.y1);
        auto &row = crossTable.cells.unchecked(i);
        for (int j = 1; j <= cols; ++j) {
            TCrossing &cell = row.unchecked(j);
            const int k = j - 1;
            if (crossCellFast(cell, a.x1, a.y1, a1, a2, bx1[k], by1[k], b1[k], b2[k], detFloor) ||
                crossCellSlow(cell, a.x1, a.y1, a1, a2, bx1[k], by1[k], b1[k], b2[k]))
                noteCell(m, i, j, cell.t, cell.u);
        }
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
            const TPolyPoint p = crossPoint(a, cells.unchecked(i).unchecked(j).t);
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
            seen |= positionClass(cells.unchecked(i).unchecked(j).t);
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
            seen |= positionClass(cells.unchecked(i).unchecked(j).u);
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

void FaithfulCrossEdges()
{
    TCellMasks m;
    crossEdges(m);
}

void FaithfulCollectPoints()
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
                noteCell(m, i, j, c.t, c.u);
        }
    collectPoints(m);
}

void FaithfulAddNode(int k)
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

void FaithfulMergePoints()
{
    // A node is cleared when it is appended; nodes above the count are never
    // read.
    nodePoints.count = 0;
    const int n = candPoints.count;
    for (int k = 1; k <= n; ++k)
        FaithfulAddNode(k);
}

void FaithfulChainOverlap()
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

void runOverlapSteps(const TPolygon &A, const TPolygon &B)
{
    buildEdges(edgesA, A);
    buildEdges(edgesB, B);
    TCellMasks m;
    crossEdges(m);
    collectPoints(m);
    FaithfulMergePoints();
    FaithfulChainOverlap();
}

} // namespace

double FaithfulOverlapArea(const TPolygon &A, const TPolygon &B)
{
    runOverlapSteps(A, B);
    return overlapPoly.count >= 3 ? FaithfulOverlapPolyArea() : 0.0;
}

bool FaithfulCheckShape(const TPolygon &P)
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

} // namespace faithful
