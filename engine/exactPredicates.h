// Exact geometric decisions for the overlap steps and the shape check.
//
// How the line of an edge A1->A2 meets the line of an edge B1->B2 is decided by
// four orientations of one corner against the other edge's line:
//
//   o1 = orient(A1, A2, B1)    o2 = orient(A1, A2, B2)
//   o3 = orient(B1, B2, A1)    o4 = orient(B1, B2, A2)
//
// with orient(p, q, r) = (qx - px)(ry - py) - (qy - py)(rx - px). In the terms
// of the crossing table, det = o1 - o2 = o4 - o3, t = o3 / (o3 - o4) and
// u = o1 / (o1 - o2). So t < 0, t = 0, t = 1 and t > 1 (and the same for u)
// follow from the signs of these orientations alone: deciding them exactly
// needs no division, and each orientation is shared by all cells of one edge
// against one corner.
//
// Each sign comes from a floating-point filter: the orientation in doubles and
// a bound on its rounding error. Only when the value lies within that bound
// (a corner on or very near the other edge's line) is it recomputed exactly,
// as a sum of exact products held in a fixed-size expansion of doubles.
// Coordinates so large or so small that those products could overflow or
// underflow fall back to exact integers of fixed size. No memory is requested
// either way.
//
// Plain C++: no window toolkit.
#pragma once

#include <cmath>

namespace exact {

// Relative error bound of the orientation computed in doubles:
// (3 + 16 eps) eps with eps = 2^-53. kTinyBound covers products that underflow.
inline constexpr double kOrientBound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53;
inline constexpr double kTinyBound = 0x1p-1000;

// Exact sign of (qx - px)(ry - py) - (qy - py)(rx - px), computed without any
// filter. For callers whose filter failed, and for tests. Infinite and
// undefined coordinates have no side: 0.
int orientSignExact(double px, double py, double qx, double qy, double rx, double ry);

// The filter shared by the signs below: the sign of l - r, where l and r are
// the two products of a 2 x 2 determinant each rounded once, when it is
// certain despite their rounding errors; 0 when it is not and the exact
// computation must decide.
inline int filteredSign(double l, double r)
{
    const double d = l - r;
    const double bound = kOrientBound * (std::fabs(l) + std::fabs(r)) + kTinyBound;
    if (d > bound)
        return 1;
    if (-d > bound)
        return -1;
    return 0;
}

// Exact sign of orient(p, q, r): +1 when r lies left of the directed line
// p->q, -1 when right, 0 when exactly on it. Degenerate lines (p = q) give 0.
inline int orientSign(double px, double py, double qx, double qy, double rx, double ry)
{
    if (const int s = filteredSign((qx - px) * (ry - py), (qy - py) * (rx - px)))
        return s;
    return orientSignExact(px, py, qx, qy, rx, ry);
}

// Exact sign of the crossing determinant of A's edge (ax1, ay1)->(ax2, ay2)
// and B's edge (bx1, by1)->(bx2, by2):
// (ax2 - ax1)(by1 - by2) - (bx1 - bx2)(ay2 - ay1). 0 exactly when the edges
// are parallel or one of them has length 0 (and for infinite or undefined
// coordinates).
int crossDetSignExact(double ax1, double ay1, double ax2, double ay2,
                      double bx1, double by1, double bx2, double by2);

inline int crossDetSign(double ax1, double ay1, double ax2, double ay2,
                        double bx1, double by1, double bx2, double by2)
{
    if (const int s = filteredSign((ax2 - ax1) * (by1 - by2), (bx1 - bx2) * (ay2 - ay1)))
        return s;
    return crossDetSignExact(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
}

// Position of a meeting point along an edge, from the exact signs.
enum TEdgePos : unsigned char {
    epBefore, // v < 0
    epStart,  // v = 0 exactly: the edge's start corner
    epInside, // 0 < v < 1
    epEnd,    // v = 1 exactly: the edge's end corner
    epAfter,  // v > 1
};

constexpr bool posOn(TEdgePos p) { return p >= epStart && p <= epEnd; }

// Position along an edge of the point where the other line meets it, given
// the signs of the orientations of its start corner (sStart) and end corner
// (sEnd) against the other line: v = oStart / (oStart - oEnd). detSign is the
// sign of oStart - oEnd and must not be 0.
constexpr TEdgePos edgePos(int sStart, int sEnd, int detSign)
{
    if (sStart == 0)
        return epStart;
    if (sEnd == 0)
        return epEnd;
    if (sStart != sEnd)
        return epInside;
    // Both corners on the same side: the meeting point lies beyond the corner
    // nearer to the line. v < 0 when oStart and (oStart - oEnd) agree in sign.
    return sStart == detSign ? epAfter : epBefore;
}

// Accurate position v = oStart / (oStart - oEnd) along the edge from S to E
// where the line through P and Q meets it; oStart = orient(P, Q, S),
// oEnd = orient(P, Q, E). Both orientations and their difference are formed
// exactly; only the final quotient is rounded (a few units in the last
// place of extended precision). For nearly parallel lines, where the crossing
// determinant loses its digits to cancellation. The lines must not be
// parallel.
long double accuratePos(double px, double py, double qx, double qy,
                   double sx, double sy, double ex, double ey);

// The meeting point of the line through A1, A2 with the line through B1, B2,
// each coordinate exactly rounded to the nearest double. Returned in extended
// precision, so that a point beyond the range of doubles reaches the caller's
// overflow check. The lines must not be parallel.
void meetingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                  long double &x, long double &y);

// The area of the fan of triangles from corner 0 over corners 0..n-1 (n >= 3),
// each triangle taken positive (for a convex polygon in either order, its
// area) or, with signedFan, with its sign (the area enclosed by the corners
// in their order), exactly rounded to the nearest double; in extended
// precision for the caller's overflow check.
long double fanArea(const double *xs, const double *ys, int n, bool signedFan);

// The meeting point of the same lines in double-double precision: each
// coordinate is hi + lo, within err of the exact one. err is infinite where
// the precision does not suffice (coordinates near the limits of double) or
// the lines are parallel.
struct TNearPoint {
    double xh, xl, yh, yl, err;
};
TNearPoint nearMeetingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                            double by2);

} // namespace exact
