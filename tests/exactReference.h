// Exact reference for the tests: the overlap area of two convex polygons in
// exact rational arithmetic. Every double converts to a rational without
// rounding, so the area computed here is the true area of the overlap of the
// polygons exactly as stored.
//
// Method: B is clipped by the half-plane of each edge of A (Sutherland-Hodgman);
// for a convex A the half-planes' intersection is A. The area of what is left
// is taken with the shoelace formula. Slow and allocating: tests only.
#pragma once

#include "OvUnit.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace exactref {

using Rational = boost::multiprecision::cpp_rational;

struct RPoint {
    Rational x, y;
};

inline std::vector<RPoint> toRational(const TPolygon &P)
{
    std::vector<RPoint> out;
    for (int k = 1; k <= P.count; ++k)
        out.push_back({Rational(P.points[k].x), Rational(P.points[k].y)});
    return out;
}

// (q - p) x (r - p): positive when r lies left of the directed line p->q.
inline Rational orient(const RPoint &p, const RPoint &q, const RPoint &r)
{
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

// Twice the signed area (positive anticlockwise).
inline Rational doubleSignedArea(const std::vector<RPoint> &P)
{
    Rational s = 0;
    const size_t n = P.size();
    for (size_t k = 0; k < n; ++k) {
        const RPoint &p = P[k];
        const RPoint &q = P[(k + 1) % n];
        s += p.x * q.y - p.y * q.x;
    }
    return s;
}

// The overlap of two convex polygons (either corner order; repeated corners
// and polygons of zero area allowed) as a polygon: its corners in order, with
// repeated corners and corners on a straight line between their neighbours
// removed. Empty when the overlap has no area.
inline std::vector<RPoint> overlapPolygon(const TPolygon &A, const TPolygon &B)
{
    const std::vector<RPoint> a = toRational(A);
    const Rational orientA = doubleSignedArea(a);
    if (orientA == 0)
        return {}; // A has no area, so neither has the overlap
    const int s = orientA > 0 ? 1 : -1;

    std::vector<RPoint> poly = toRational(B), next;
    const size_t n = a.size();
    for (size_t i = 0; i < n && !poly.empty(); ++i) {
        const RPoint &p = a[i];
        const RPoint &q = a[(i + 1) % n];
        if (p.x == q.x && p.y == q.y)
            continue; // a zero-length edge bounds nothing
        next.clear();
        const size_t m = poly.size();
        for (size_t k = 0; k < m; ++k) {
            const RPoint &cur = poly[k];
            const RPoint &nxt = poly[(k + 1) % m];
            const Rational dc = orient(p, q, cur) * s;
            const Rational dn = orient(p, q, nxt) * s;
            if (dc >= 0)
                next.push_back(cur);
            if ((dc > 0 && dn < 0) || (dc < 0 && dn > 0)) {
                const Rational f = dc / (dc - dn);
                next.push_back({cur.x + (nxt.x - cur.x) * f, cur.y + (nxt.y - cur.y) * f});
            }
        }
        poly.swap(next);
    }
    // Drop corners that repeat their predecessor or lie on the line between
    // their neighbours, until none is left to drop.
    for (bool changed = true; changed && poly.size() >= 3;) {
        changed = false;
        for (size_t k = 0; k < poly.size() && poly.size() >= 3; ++k) {
            const RPoint &prev = poly[(k + poly.size() - 1) % poly.size()];
            const RPoint &next2 = poly[(k + 1) % poly.size()];
            if (orient(prev, poly[k], next2) == 0) {
                poly.erase(poly.begin() + static_cast<long>(k));
                changed = true;
                break;
            }
        }
    }
    if (poly.size() < 3 || doubleSignedArea(poly) == 0)
        return {};
    return poly;
}

// Exact area of the overlap of two convex polygons.
inline Rational overlapArea(const TPolygon &A, const TPolygon &B)
{
    const std::vector<RPoint> poly = overlapPolygon(A, B);
    if (poly.empty())
        return 0;
    const Rational twice = doubleSignedArea(poly);
    return (twice < 0 ? -twice : twice) / 2;
}

inline double toDouble(const Rational &v) { return static_cast<double>(v); }

// The double nearest to v (ties either way), for any magnitude: a quotient of
// 64 bits scaled by a power of two, then the neighbours compared exactly.
// Beyond the largest double: infinity.
inline double nearestDouble(const Rational &v)
{
    using boost::multiprecision::cpp_int;
    cpp_int num = boost::multiprecision::numerator(v), den = boost::multiprecision::denominator(v);
    if (num == 0)
        return 0;
    const bool negative = num < 0;
    if (negative)
        num = -num;
    const long shift = 63 - (static_cast<long>(msb(num)) - static_cast<long>(msb(den)));
    if (shift > 0)
        num <<= static_cast<unsigned>(shift);
    else
        den <<= static_cast<unsigned>(-shift);
    const cpp_int q = num / den;
    const double guess = static_cast<double>(std::ldexp(static_cast<long double>(q.convert_to<std::uint64_t>()),
                                                        static_cast<int>(-shift)));
    const Rational a = negative ? Rational(-v) : v;
    double best = guess;
    if (std::isfinite(guess)) {
        for (const double c : {std::nextafter(guess, 0.0), std::nextafter(guess, INFINITY)}) {
            if (!std::isfinite(c))
                continue;
            const Rational dc = Rational(c) - a, db = Rational(best) - a;
            if (abs(dc) < abs(db))
                best = c;
        }
    }
    return negative ? -best : best;
}

// Twice the area of the fan of triangles from corner 0, each taken positive:
// the measure of a polygon's area for either corner order.
inline Rational doubleFanArea(const std::vector<RPoint> &P)
{
    Rational s = 0;
    for (size_t k = 2; k < P.size(); ++k) {
        const Rational t = orient(P[0], P[k - 1], P[k]);
        s += t < 0 ? Rational(-t) : t;
    }
    return s;
}

// Exact area of a polygon's fan.
inline Rational polygonArea(const TPolygon &P) { return doubleFanArea(toRational(P)) / 2; }

// The meeting point of the line through p1, p2 with the line through q1, q2
// (not parallel).
inline RPoint meetingPoint(const RPoint &p1, const RPoint &p2, const RPoint &q1, const RPoint &q2)
{
    const Rational os = orient(q1, q2, p1), oe = orient(q1, q2, p2);
    const Rational t = os / (os - oe);
    return {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t};
}

// The area enclosed by the given corners rounded to the nearest doubles: what
// the best overlap polygon of double corners encloses.
inline Rational roundedArea(const std::vector<RPoint> &P)
{
    std::vector<RPoint> r;
    for (const RPoint &p : P)
        r.push_back({Rational(nearestDouble(p.x)), Rational(nearestDouble(p.y))});
    const Rational twice = doubleSignedArea(r);
    return (twice < 0 ? -twice : twice) / 2;
}

} // namespace exactref
