// Differential test of the engine's measures against exact rational
// arithmetic, on seeded families of pairs that hunt for inaccurate areas and
// overlap corners: needles and slivers from 1e-300 to 1e300, huge aspect
// ratios, tiny overlaps, thin overlaps along an edge (flat fan triangles),
// nearly identical polygons a few units in the last place apart, corners far
// apart in magnitude, tiny coordinates, and ordinary pairs at many scales.
// Every pair runs in both orders.
//
// What is checked, for every pair of accepted shapes:
// - PolyArea of each polygon within 1e-12 of its exact area (relative), plus
//   the rounding of that area to a double;
// - the overlap area within 1e-12 of the exact overlap area, plus how far the
//   exact overlap's corners rounded to doubles are from it (no polygon of
//   double corners can do better), plus the area's own rounding;
// - the overlap area never above min(A-area, B-area) (1 + 1e-12);
// - every crossing point within 2^-44 of the overlap's extent plus 2^-51 of
//   its own magnitude (a few units in its last place) of the exact meeting
//   point of its two edges' lines, besides its own rounding;
// - where the steps as first written (the oracle) took the same decisions and
//   were accurate, the same values bit for bit: a crossing point as first
//   written that lies within 2^-46 of the extent plus 2^-52 of its magnitude
//   of the exact point stays (unless the engine has the exactly rounded point
//   instead), and an overlap area as first written within 1e-13 of the exact
//   overlap area and of the exact area of its corners stays.
//
// AREOLITH_LONG_TEST=1 runs fifty times as many pairs.

#include "OvUnit.h"
#include "exactReference.h"
#include "faithfulOverlap.h"
#include "testPolygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using exactref::Rational;
using exactref::RPoint;

constexpr std::uint64_t kSeed = 20261213;

int scaleOfRun()
{
    const char *v = std::getenv("AREOLITH_LONG_TEST");
    return v != nullptr && *v != '\0' && *v != '0' ? 50 : 1;
}

struct Pair {
    TPolygon a, b;
};

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

Rational absR(const Rational &v) { return v < 0 ? Rational(-v) : v; }

// ---------------------------------------------------------------------------
// Checking one ordered pair.

struct Tally {
    long pairs = 0;   // ordered pairs checked
    long faults = 0;  // ordered pairs with a fault
    long mended = 0;  // ordered pairs where the steps as first written miss the goal
    long overflows = 0; // ordered pairs whose kept values overflow, as first written
    std::vector<std::string> first;
};

void report(Tally &t, const std::string &where, const std::string &what)
{
    ++t.faults;
    if (t.first.size() < 6)
        t.first.push_back(where + ": " + what);
}

std::string fmt(const char *f, double a, double b)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// True when the pair's areas are finite doubles, as the goal asks.
bool finiteAreas(const TPolygon &a, const TPolygon &b)
{
    return std::isfinite(exactref::nearestDouble(exactref::polygonArea(a))) &&
           std::isfinite(exactref::nearestDouble(exactref::polygonArea(b)));
}

void checkOrdered(const std::string &where, const TPolygon &a, const TPolygon &b, Tally &t)
{
    ++t.pairs;
    const long faultsBefore = t.faults;
    const std::string pair = where + "\n  A = " + describe(a) + "\n  B = " + describe(b);

    // Exact values.
    const Rational areaA = exactref::polygonArea(a), areaB = exactref::polygonArea(b);
    const std::vector<RPoint> exactPoly = exactref::overlapPolygon(a, b);
    Rational exactOverlap = 0;
    if (!exactPoly.empty())
        exactOverlap = absR(exactref::doubleSignedArea(exactPoly)) / 2;
    const double want = exactref::nearestDouble(exactOverlap);
    const Rational ownRounding = absR(Rational(want) - exactOverlap);
    const Rational cornerRounding =
        exactPoly.empty() ? Rational(0) : absR(exactref::roundedArea(exactPoly) - exactOverlap);

    // The measures of each polygon.
    double pa = 0, pb = 0;
    bool mended = false;
    for (const auto &[p, exactArea, name] : {std::tuple{&a, areaA, "A"}, std::tuple{&b, areaB, "B"}}) {
        double got;
        try {
            got = PolyArea(*p);
        } catch (const TRunError &e) {
            report(t, pair, std::string("PolyArea(") + name + ") raised \"" + e.what() + "\"");
            continue;
        }
        (p == &a ? pa : pb) = got;
        const double exactD = exactref::nearestDouble(exactArea);
        const Rational tol = exactArea / Rational(1000000000000LL) + absR(Rational(exactD) - exactArea);
        if (!(std::isfinite(got) && absR(Rational(got) - exactArea) <= tol))
            report(t, pair, std::string("PolyArea(") + name + ") " + fmt("%.17g, exact %.17g", got, exactD));
        // The steps as first written may raise a fault here (Heron's noise on
        // a huge flat triangle overflowing): then they miss the goal.
        double first = NAN;
        try {
            first = faithful::FaithfulPolyArea(*p);
        } catch (const TRunError &) {
        }
        const bool firstGood = std::isfinite(first) && absR(Rational(first) - exactArea) <= tol;
        mended |= !firstGood;
        if (std::isfinite(first) && absR(Rational(first) - exactArea) <= exactArea / Rational(10000000000000LL) &&
            !sameBits(first, got))
            report(t, pair, std::string("PolyArea(") + name + ") " +
                                fmt("%.17g changed from the accurate %.17g as first written", got, first));
    }

    // The overlap. Where a kept value of the described arithmetic overflows
    // (coordinates beyond about 1e154), the steps raise that fault as first
    // written; any other fault is one.
    double got;
    try {
        got = OverlapArea(a, b);
    } catch (const TRunError &e) {
        std::string first = "none";
        try {
            faithful::FaithfulOverlapArea(a, b);
        } catch (const TRunError &f) {
            first = f.what();
        }
        if (first == e.what())
            ++t.overflows;
        else
            report(t, pair, std::string("overlap raised \"") + e.what() + "\", as first written: " + first);
        return;
    }
    // The rounding of the result itself: a unit in its last place.
    const double top = std::max(std::fabs(got), want);
    const Rational lastPlace = Rational(std::nextafter(top, INFINITY) - top);
    const Rational areaTol = exactOverlap / Rational(1000000000000LL) + cornerRounding + ownRounding + lastPlace;
    if (!(got >= 0 && absR(Rational(got) - exactOverlap) <= areaTol))
        report(t, pair, fmt("overlap area %.17g, exact %.17g", got, want));
    if (got > std::min(pa, pb) * (1 + 1e-12))
        report(t, pair, fmt("overlap area %.17g above the smaller polygon area %.17g", got, std::min(pa, pb)));

    // The crossing points against the exact meeting points of their edges.
    const std::vector<RPoint> ra = exactref::toRational(a), rb = exactref::toRational(b);
    double lx = INFINITY, hx = -INFINITY, ly = INFINITY, hy = -INFINITY;
    for (int k = 1; k <= candPoints.count; ++k) {
        const TCandPoint &c = candPoints.points[k];
        lx = std::min(lx, c.x);
        hx = std::max(hx, c.x);
        ly = std::min(ly, c.y);
        hy = std::max(hy, c.y);
    }
    const double extent = candPoints.count > 0 ? std::max(hx - lx, hy - ly) : 0;
    const TCandList mine = candPoints;
    const TOverlapPoly minePoly = overlapPoly;
    std::vector<RPoint> exactPoints(mine.count + 1);
    for (int k = 1; k <= mine.count; ++k) {
        const TCandPoint &c = mine.points[k];
        if (c.edgeA == 0 || c.edgeB == 0)
            continue; // a polygon corner, copied as it is
        const size_t i = c.edgeA - 1, j = c.edgeB - 1;
        const RPoint x = exactref::meetingPoint(ra[i], ra[(i + 1) % ra.size()], rb[j], rb[(j + 1) % rb.size()]);
        exactPoints[k] = x;
        const double mag = std::max(std::fabs(exactref::toDouble(x.x)), std::fabs(exactref::toDouble(x.y)));
        const Rational slack = Rational(0x1p-44 * 1.01 * extent + 0x1p-51 * mag);
        const Rational ox = absR(Rational(c.x) - x.x), oy = absR(Rational(c.y) - x.y);
        const Rational rx = absR(Rational(exactref::nearestDouble(x.x)) - x.x);
        const Rational ry = absR(Rational(exactref::nearestDouble(x.y)) - x.y);
        if (!(ox <= slack + rx && oy <= slack + ry))
            report(t, pair, "crossing point " + std::to_string(k) + " of edges " + std::to_string(c.edgeA) + ", " +
                                std::to_string(c.edgeB) + fmt(" at (%a, %a)", c.x, c.y) +
                                fmt(", exact (%a, %a)", exactref::toDouble(x.x), exactref::toDouble(x.y)));
    }

    // The steps as first written: where they took the same decisions and were
    // accurate, their values stay.
    double first = NAN;
    try {
        first = faithful::FaithfulOverlapArea(a, b);
    } catch (const TRunError &) {
    }
    mended |= !(std::isfinite(first) && absR(Rational(first) - exactOverlap) <= areaTol);
    bool sameDecisions = std::isfinite(first) && faithful::work.candPoints.count == mine.count;
    for (int k = 1; sameDecisions && k <= mine.count; ++k)
        sameDecisions = faithful::work.candPoints.points[k].edgeA == mine.points[k].edgeA &&
                        faithful::work.candPoints.points[k].edgeB == mine.points[k].edgeB;
    if (sameDecisions) {
        for (int k = 1; k <= mine.count; ++k) {
            const TCandPoint &c = mine.points[k], &f = faithful::work.candPoints.points[k];
            if (c.edgeA == 0 || c.edgeB == 0)
                continue;
            const RPoint &x = exactPoints[k];
            const double mag = std::max(std::fabs(exactref::toDouble(x.x)), std::fabs(exactref::toDouble(x.y)));
            const Rational keep = Rational(0.9 * (0x1p-46 * extent + 0x1p-52 * mag));
            const bool firstAccurate = absR(Rational(f.x) - x.x) <= keep && absR(Rational(f.y) - x.y) <= keep;
            mended |= !firstAccurate;
            const bool same = sameBits(c.x, f.x) && sameBits(c.y, f.y);
            const bool best = c.x == exactref::nearestDouble(x.x) && c.y == exactref::nearestDouble(x.y);
            if (firstAccurate && !same && !best)
                report(t, pair, "crossing point " + std::to_string(k) + fmt(" (%a, %a)", c.x, c.y) +
                                    fmt(" changed from the accurate (%a, %a) as first written", f.x, f.y));
        }
        bool sameCorners = faithful::work.overlapPoly.count == minePoly.count;
        for (int k = 1; sameCorners && k <= minePoly.count; ++k)
            sameCorners = sameBits(faithful::work.overlapPoly.points[k].x, minePoly.points[k].x) &&
                          sameBits(faithful::work.overlapPoly.points[k].y, minePoly.points[k].y);
        // Accurate means close to the exact overlap and to the exact area of
        // the corners it measured: on a sliver, Heron's cancellation can
        // offset the corners' rounding by chance.
        std::vector<RPoint> corners;
        for (int k = 1; k <= minePoly.count; ++k)
            corners.push_back({Rational(minePoly.points[k].x), Rational(minePoly.points[k].y)});
        const Rational cornersArea = corners.size() >= 3 ? absR(exactref::doubleSignedArea(corners)) / 2 : Rational(0);
        const Rational close = exactOverlap / Rational(10000000000000LL);
        if (sameCorners && absR(Rational(first) - exactOverlap) <= close &&
            absR(Rational(first) - cornersArea) <= close && !sameBits(first, got))
            report(t, pair, fmt("overlap area %.17g changed from the accurate %.17g as first written", got, first));
    }
    t.mended += mended;
    if (t.faults > faultsBefore + 1)
        t.faults = faultsBefore + 1; // count pairs, not checks
}

void checkPair(const char *family, int index, const Pair &p, Tally &t)
{
    // Only accepted shapes with finite areas reach the measures (a shape check
    // that overflows accepts nothing).
    try {
        if (!CheckShape(p.a) || !CheckShape(p.b) || !finiteAreas(p.a, p.b))
            return;
    } catch (const TRunError &) {
        return;
    }
    const std::string where = std::string(family) + " #" + std::to_string(index);
    checkOrdered(where, p.a, p.b, t);
    checkOrdered(where + " (B, A)", p.b, p.a, t);
}

// ---------------------------------------------------------------------------
// Generators.

using Rng = std::mt19937_64;

double uniform(Rng &g, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }
int between(Rng &g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
double tenTo(Rng &g, double lo, double hi) { return std::pow(10.0, uniform(g, lo, hi)); }

TPolygon moved(TPolygon p, double dx, double dy)
{
    for (int i = 1; i <= p.count; ++i)
        p.points[i] = {p.points[i].x + dx, p.points[i].y + dy};
    return p;
}

TPolygon turned(TPolygon p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 1; i <= p.count; ++i) {
        const TPolyPoint q = p.points[i];
        p.points[i] = {q.x * c - q.y * s, q.x * s + q.y * c};
    }
    return p;
}

TPolygon scaledBy(TPolygon p, double f)
{
    for (int i = 1; i <= p.count; ++i)
        p.points[i] = {p.points[i].x * f, p.points[i].y * f};
    return p;
}

TPolygon maybeReversed(Rng &g, const TPolygon &p) { return between(g, 0, 1) ? reversed(p) : p; }

// A needle: a triangle or quadrilateral of length len and width wid along the
// direction angle, its middle at (cx, cy).
TPolygon needle(Rng &g, double len, double wid, double angle, double cx, double cy)
{
    TPolygon p = between(g, 0, 1) ? poly({{-len / 2, 0}, {len / 2, 0}, {uniform(g, -0.4, 0.4) * len, wid}})
                                  : poly({{-len / 2, -wid / 2}, {len / 2, -wid / 3}, {len / 2, wid / 2},
                                          {-len / 2, wid / 3}});
    return maybeReversed(g, moved(turned(p, angle), cx, cy));
}

// Needles and slivers from 1e-300 to 1e300: two needles crossing at a small or
// large angle, or a needle across an ordinary polygon of its width's size.
void needles(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double eLen = uniform(g, -290, 290);
        const double eWid = uniform(g, std::max(-300.0, -290 - eLen), std::min(eLen, 290 - eLen));
        const double len = std::pow(10.0, eLen), wid = std::pow(10.0, eWid);
        const double angle = uniform(g, 0, 2 * M_PI);
        const double off = between(g, 0, 2) == 0 ? len * tenTo(g, -3, 3) : 0;
        const TPolygon a = needle(g, len, wid, angle, off, off * uniform(g, -1, 1));
        TPolygon b;
        switch (between(g, 0, 2)) {
        case 0: // a second needle at a small angle
            b = needle(g, len * uniform(g, 0.5, 2), wid * uniform(g, 0.5, 2), angle + tenTo(g, -14, -1),
                       off + wid * uniform(g, -1, 1), off * uniform(g, -1, 1) + wid * uniform(g, -1, 1));
            break;
        case 1: // a second needle across
            b = needle(g, len * uniform(g, 0.5, 2), wid, angle + uniform(g, 0.3, 2.8),
                       off + len * uniform(g, -0.3, 0.3),
                       off * uniform(g, -1, 1));
            break;
        default: { // an ordinary polygon about as large as the needle is wide
            const TPolyPoint c = a.points[between(g, 1, a.count)];
            b = randomConvex(g, between(g, 3, 12), c.x, c.y, wid * tenTo(g, -1, 1));
            break;
        }
        }
        out.push_back({a, b});
    }
}

// Huge aspect ratios: a long strip (1e3 to 1e20 long, a few units wide) whose
// slanted edges are met by small triangles near either end, as in the start
// triangle moved against a strip; and two strips at right angles that overlap
// in a small square near their ends.
void hugeAspect(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double len = tenTo(g, 3, 20);
        if (between(g, 0, 2) == 0) {
            const double x0 = uniform(g, 90, 110), y0 = uniform(g, 90, 110);
            const TPolygon a = poly({{x0 + 1, y0 - 1}, {x0 + 1, len}, {x0 + 2, len}});
            const TPolygon b = poly({{x0, y0}, {len, y0 + uniform(g, 5, 15)}, {len, y0}});
            out.push_back({maybeReversed(g, a), maybeReversed(g, b)});
            continue;
        }
        const double h1 = uniform(g, 0.5, 4), h2 = h1 + uniform(g, 0.5, 6);
        TPolygon a = poly({{2, 2}, {len, 2}, {len, 2 + h1}, {2, 2 + h2}});
        const bool farEnd = between(g, 0, 1) == 1;
        const double at = farEnd ? len - uniform(g, 10, 100) : uniform(g, 5, 100);
        const double size = uniform(g, 5, 30);
        TPolygon b = poly({{at, 2 - uniform(g, 0, 3)}, {at + size, 2 - uniform(g, 0, 3)},
                           {at + size / 2, 2 + h2 + uniform(g, 1, 15)}});
        out.push_back({maybeReversed(g, a), maybeReversed(g, b)});
    }
}

// Tiny overlaps: B reaches into A past A's rightmost corner by 1e-12 to 1e-3
// of A's size.
void tinyOverlaps(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double size = tenTo(g, -6, 6);
        const TPolygon a = randomConvex(g, between(g, 3, 12), size * uniform(g, -5, 5), size * uniform(g, -5, 5), size);
        int right = 1;
        for (int i = 2; i <= a.count; ++i)
            if (a.points[i].x > a.points[right].x)
                right = i;
        TPolygon b = randomConvex(g, between(g, 3, 12), 0, 0, size * uniform(g, 0.3, 2));
        int left = 1;
        for (int i = 2; i <= b.count; ++i)
            if (b.points[i].x < b.points[left].x)
                left = i;
        const double depth = size * tenTo(g, -12, -3);
        b = moved(b, a.points[right].x - b.points[left].x - depth,
                  a.points[right].y - b.points[left].y + size * uniform(g, -0.2, 0.2));
        out.push_back({a, b});
    }
}

// Thin overlaps: B is A mirrored across the line of one of its edges, then
// pushed back across it by 1e-13 to 1e-3 of the size and turned about the
// edge's middle by up to 1e-6: the overlap is a long thin sliver along the
// edge, whose fan triangles are all flat; at scales from 1e-8 to 1e8.
void thinOverlaps(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double size = tenTo(g, -8, 8);
        const TPolygon a = randomConvex(g, between(g, 3, 12), size * uniform(g, -3, 3), size * uniform(g, -3, 3), size);
        const int l = between(g, 1, a.count);
        const TPolyPoint p = a.points[l], q = a.points[l % a.count + 1];
        const double ex = q.x - p.x, ey = q.y - p.y, len = std::hypot(ex, ey);
        const double nx = ey / len, ny = -ex / len;
        const double push = size * tenTo(g, -13, -3), turn = uniform(g, -1, 1) * tenTo(g, -12, -6);
        const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        TPolygon b = a;
        for (int i = 1; i <= b.count; ++i) {
            const TPolyPoint v = a.points[i];
            const double d = (v.x - p.x) * nx + (v.y - p.y) * ny;
            // Mirrored, pushed back by push along the side A lies on, turned.
            const double side = d > 0 ? -1 : 1;
            const double wx = v.x - 2 * d * nx + side * push * nx - mx, wy = v.y - 2 * d * ny + side * push * ny - my;
            b.points[i] = {mx + wx * std::cos(turn) - wy * std::sin(turn),
                           my + wx * std::sin(turn) + wy * std::cos(turn)};
        }
        out.push_back({a, maybeReversed(g, b)});
    }
}

// Nearly identical polygons: B is A with every coordinate moved by up to two
// units in the last place, in the same or the reverse order, at any scale.
void nearlyIdentical(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double size = tenTo(g, -8, 8);
        const TPolygon a =
            randomConvex(g, between(g, 3, 12), size * tenTo(g, -3, 3) * uniform(g, -1, 1),
                         size * uniform(g, -5, 5), size);
        TPolygon b = a;
        for (int i = 1; i <= b.count; ++i)
            for (double *v : {&b.points[i].x, &b.points[i].y})
                for (int steps = between(g, -2, 2); steps != 0; steps += steps > 0 ? -1 : 1)
                    *v = std::nextafter(*v, steps > 0 ? INFINITY : -INFINITY);
        out.push_back({a, maybeReversed(g, b)});
    }
}

// Corners far apart in magnitude: triangles and quadrilaterals with one corner
// near the origin at a tiny scale and the others far out, against a polygon
// near the origin at the tiny scale or a second such shape.
void farApart(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const double small = tenTo(g, -30, -2), big = tenTo(g, 2, 30);
        const double s1 = between(g, 0, 1) ? 1 : -1;
        TPolygon a = between(g, 0, 1) ? poly({{small * uniform(g, -1, 1), small * uniform(g, -1, 1)}, {big, s1 * small},
                                              {big * uniform(g, 0.2, 1), big}})
                                      : poly({{-small, -small}, {big, -small * uniform(g, 0, 1)}, {big, big},
                                              {-small * uniform(g, 0, 1), big * uniform(g, 0.5, 2)}});
        TPolygon b = between(g, 0, 1) ? randomConvex(g, between(g, 3, 12), 0, 0, small * tenTo(g, 0, 3))
                                      : turned(a, uniform(g, -0.5, 0.5));
        out.push_back({maybeReversed(g, a), maybeReversed(g, b)});
    }
}

// A pair of the benchmark's kind: random convex polygons of sizes 0.5 to 20
// near each other.
Pair ordinaryPair(Rng &g)
{
    const double sa = 0.5 + 19.5 * uniform(g, 0, 1) * uniform(g, 0, 1);
    const double sb = 0.5 + 19.5 * uniform(g, 0, 1) * uniform(g, 0, 1);
    const double cx = uniform(g, -10, 30), cy = uniform(g, -5, 25);
    const double reach = 0.7 * (sa + sb);
    return {randomConvex(g, between(g, 3, 12), cx, cy, sa),
            randomConvex(g, between(g, 3, 12), cx + reach * uniform(g, -1, 1), cy + reach * uniform(g, -1, 1), sb)};
}

// Ordinary pairs at scales from 2^-60 to 2^60 (exact scalings).
void scaledOrdinary(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const Pair p = ordinaryPair(g);
        const double f = std::ldexp(1.0, between(g, -60, 60));
        out.push_back({scaledBy(p.a, f), scaledBy(p.b, f)});
    }
}

// Tiny coordinates: ordinary pairs scaled by 2^-500 to 2^-560, where the
// crossing determinants fall below the smallest normal double.
void tinyCoordinates(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k) {
        const Pair p = ordinaryPair(g);
        const double f = std::ldexp(1.0, -between(g, 500, 560));
        out.push_back({scaledBy(p.a, f), scaledBy(p.b, f)});
    }
}

void ordinary(Rng &g, std::vector<Pair> &out, int n)
{
    for (int k = 0; k < n; ++k)
        out.push_back(ordinaryPair(g));
}

// ---------------------------------------------------------------------------

TEST(OverlapDifferential, SeededFamiliesMeetTheExactValues)
{
    struct Family {
        const char *name;
        std::function<void(Rng &, std::vector<Pair> &, int)> make;
        int pairs;
    };
    const Family families[] = {
        {"needles and slivers", needles, 300},
        {"huge aspect ratios", hugeAspect, 150},
        {"tiny overlaps", tinyOverlaps, 200},
        {"thin overlaps along an edge", thinOverlaps, 300},
        {"nearly identical, 1-2 ulps apart", nearlyIdentical, 150},
        {"corners far apart in magnitude", farApart, 200},
        {"tiny coordinates", tinyCoordinates, 100},
        {"ordinary pairs at scales 2^-60..2^60", scaledOrdinary, 200},
        {"ordinary pairs", ordinary, 300},
    };
    const int scale = scaleOfRun();
    Rng g(kSeed);
    long total = 0, faults = 0, mended = 0;
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        std::vector<Pair> pairs;
        f.make(g, pairs, f.pairs * scale);
        Tally t;
        for (size_t k = 0; k < pairs.size(); ++k)
            checkPair(f.name, static_cast<int>(k), pairs[k], t);
        std::printf("%-34s %7ld ordered pairs, %ld faults, %ld mended against the steps as first written, %ld "
                    "overflowing as described\n",
                    f.name, t.pairs, t.faults, t.mended, t.overflows);
        total += t.pairs;
        faults += t.faults;
        mended += t.mended;
        EXPECT_GE(t.pairs, f.pairs * scale / 2) << "seed " << kSeed;
        EXPECT_EQ(t.faults, 0) << "seed " << kSeed;
        for (const std::string &w : t.first)
            ADD_FAILURE() << w;
    }
    std::printf("%-34s %7ld ordered pairs, %ld faults, %ld mended (seed %llu%s)\n", "all families", total, faults,
                mended, static_cast<unsigned long long>(kSeed), scale > 1 ? ", long run" : "");
}

// The reproducers of the faults mended, each as a named case, through every
// check above; and the texts a user sees for some of them.
TEST(OverlapDifferential, ReproducersMeetTheExactValues)
{
    const TPolygon start = poly({{17.34, 8}, {34.66, 8}, {26, 23}});
    const TPolygon ordinaryA = poly({{1.25, 0.5}, {9.75, 1.5}, {7.5, 8.25}, {0.5, 6}});
    const TPolygon ordinaryB = poly({{4, -2}, {12, 3}, {5, 9}});
    struct Row {
        const char *name;
        TPolygon a, b;
    };
    const Row rows[] = {
        {"small overlap of random hexagon and triangle, 1.3e-9 off",
         poly({{-0x1.ff8p-23, 0x1.9f98p-21}, {0x1.ff8p-24, 0x1.8f9cp-21}, {0x1.df88p-21, -0x1.ff8p-26},
               {0x1.8f9cp-21, -0x1.0fbcp-21}, {-0x1.5fa8p-22, -0x1.cf8cp-21}, {-0x1.9f98p-21, -0x1.3fbp-22}}),
         poly({{-0x1.09bd8p-21, -0x1.5da88p-21}, {0x1.c18f8p-21, -0x1.bf9p-23}, {0x1.979ap-21, -0x1.f782p-23}})},
        {"small overlap of random triangle and quadrilateral, 2.8e-9 off",
         poly({{0x1.ebep-14, 0x1.117p-12}, {-0x1.39cp-14, 0x1.3bap-12}, {-0x1.838p-12, 0x1.7c5p-12}}),
         poly({{-0x1.a9p-16, -0x1.a68p-15}, {0x1.1eep-13, -0x1.a68p-15}, {-0x1.0a4p-14, 0x1.653p-12},
               {-0x1.789p-12, 0x1.6f3p-12}})},
        {"thin triangle overlap 83 % low",
         poly({{0, 0}, {0x1.79f9e4a50bdcep-10, 0}, {0, 0x1.6d327e0660a5bp-47}}),
         poly({{-0x1.7789fb9ec73acp-101, -0x1.7789fb9ec73acp-101}, {0x1.1b3e1354fc4bep-9, -0x1.7789fb9ec73acp-101},
               {0x1.05ae91cf19f4dp-9, 0x1.a7b930df05052p-47}, {-0x1.7789fb9ec73acp-101, 0x1.f4eff2a19812bp-48}})},
        {"needle triangle at 1e12", poly({{1e12, 8}, {22.66, 8}, {14, 23}}), start},
        {"needle triangle at 1e16", poly({{1e16, 8}, {22.66, 8}, {14, 23}}), start},
        {"needle triangle at 1e17", poly({{1e17, 8}, {22.66, 8}, {14, 23}}), start},
        {"needle triangle at 1e20", poly({{1e20, 8}, {22.66, 8}, {14, 23}}), start},
        {"triangle 1e300 long and 1 high", poly({{0, 0}, {1e300, 0}, {0, 1}}), poly({{0, 0}, {1e300, 0}, {0, 1}})},
        {"thin right triangle of area 453.960",
         poly({{0, 0}, {0x1.4f11e93ec1b55p-14, 0}, {0, 0x1.5ad5a06dfe55bp+23}}), start},
        {"strip 1e20 long against the start triangle moved down",
         poly({{2, 2}, {1e20, 2}, {1e20, 3}, {2, 6}}), moved(start, 0, -6)},
        {"flat fan triangle of 7.08e-13 from a library's suite",
         poly({{0x1.61b2b80caac91p+17, 0x1.5021e452561acp+17}, {0x1.61b2bp+17, 0x1.5021bp+17},
               {0x1.61b2c9d752583p+17, 0x1.502257f7973d3p+17}}),
         poly({{0x1.61bf647337a3cp+17, 0x1.502762325e5eep+17}, {0x1.61b4bebedfap+17, 0x1.5020c13a92ap+17},
               {0x1.61acad4fdf4p+17, 0x1.5024a78a09p+17}})},
        {"corners 1900 ulps off along million-unit edges",
         poly({{101, 99}, {101, 1e6}, {102, 1e6}}), poly({{100, 100}, {1e6, 110}, {1e6, 100}})},
        {"all coordinates below 2^-500", scaledBy(ordinaryA, 0x1p-600), scaledBy(ordinaryB, 0x1p-600)},
        {"all coordinates near 2^-1000", scaledBy(ordinaryA, 0x1p-1000), scaledBy(ordinaryB, 0x1p-1000)},
        {"huge corners exactly on one line",
         poly({{0x1p70, 0x3p70}, {0x3p70, 0x9p70}, {0x7p70, 0x15p70}}), ordinaryA},
        // Found by the long run.
        {"needle through the origin, a crossing rounded onto it",
         poly({{0x1.cab9cdf922b6ap-841, 0x1.d4b8d9e8848b4p-841}, {-0x1.cab9cdf922b6ap-841, -0x1.d4b8d9e8848b4p-841},
               {0x1.4e1e498679ec2p-502, -0x1.46fe206ae5c36p-502}}),
         poly({{-0x1.929410f7dc9fbp-503, -0x1.db5a22edc9a7ep-504}, {-0x1.0c62b5fa93152p-503, -0x1.3ce6c1f3dbc54p-504},
               {0x1.929410f7dc9fbp-503, 0x1.db5a22edc9a7ep-504}, {0x1.0c62b5fa93152p-503, 0x1.3ce6c1f3dbc54p-504}})},
        {"sliver whose corners round into two",
         poly({{-0x1.671abc93a89aep-381, 0x1.624ad571b8a17p-381}, {0x1.511298e8aebap-386, -0x1.318fbb27a2d6cp-381},
               {0x1.a80fd89b14db8p-383, 0x1.b48bc2eb2ea72p-382}}),
         poly({{0x1.47ac56a03488cp-382, 0x1.136b25d8b86bfp-385}, {0x1.eb8281f04ecd2p-382, 0x1.9d20b8c514a1fp-385},
               {-0x1.47ac56a03488cp-382, -0x1.136b25d8b86bfp-385}, {-0x1.eb8281f04ecd2p-382, -0x1.9d20b8c514a1fp-385}})},
        {"sliver whose rounded corners enclose more than the polygon",
         poly({{-0x1.099fd1ed403cbp-426, 0x1.47ce796b8aedp-427}, {-0x1.622a6d3c55a64p-427, 0x1.b5134c8f63e6bp-428},
               {0x1.099fd1ed403cbp-426, -0x1.47ce796b8aedp-427}, {0x1.622a6d3c55a64p-427, -0x1.b5134c8f63e6bp-428}}),
         poly({{-0x1.37e3b1bb2ccb8p-427, -0x1.b62d26dd6a32ep-426}, {-0x1.09e1383f9f99cp-425, -0x1.7708990ceef0ap-426},
               {-0x1.aab0d000fa0f8p-425, 0x1.247ce64ce931cp-428}, {-0x1.7f9fa522c2c48p-426, 0x1.7e4577a3c1c2cp-425},
               {-0x1.671d280b1a9b4p-428, 0x1.7305d6874d8fbp-425}, {-0x1.c004cd264bffp-430, 0x1.6690b5c39285bp-425},
               {0x1.2a9da4b16a02ap-426, 0x1.5c2f2e72e3d5fp-426}, {0x1.30bfcc6d2086cp-426, -0x1.dff3f3dfb0408p-430}})},
        {"tiny overlap of huge triangles, its corners chained back and forth",
         poly({{-0x1.3cc65766641fep+468, -0x1.850d012f8f51ap+467}, {0x1.4bf613cf5d9e6p+470, 0x1.97b3c6662da63p+469},
               {-0x1.4bf613cf5d9e6p+470, -0x1.97b3c6662da63p+469}}),
         poly({{0x1.b7e7bd2758d3bp+471, 0x1.47fd426c36c84p+467}, {-0x1.0c642880abc51p+471, -0x1.47fd426c36c84p+467},
               {-0x1.94d0525e94eb4p+469, -0x1.5a4d2a8e5e2b2p+466}})},
        {"huge thin triangle whose Heron noise overflows",
         poly({{0x1.d10ea114cd20dp+528, 0x1.c859f96e136b8p+527}, {0x1.77233bfd5a9b9p+528, 0x1.5cec251510f98p+523},
               {0x1.9d59dd5a3357fp+528, 0x1.9cf454c507a3cp+526}}),
         poly({{0x1.d10ea114cd20dp+528, 0x1.c859f96e136b8p+527}, {0x1.77233bfd5a9b9p+528, 0x1.5cec251510f98p+523},
               {0x1.9d59dd5a3357fp+528, 0x1.9cf454c507a3cp+526}})},
    };
    Tally t;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(CheckShape(r.a));
        ASSERT_TRUE(CheckShape(r.b));
        ASSERT_TRUE(finiteAreas(r.a, r.b));
        checkPair(r.name, 0, {r.a, r.b}, t);
    }
    EXPECT_EQ(t.faults, 0);
    for (const std::string &w : t.first)
        ADD_FAILURE() << w;

    // As the window shows them.
    EXPECT_EQ(rt::format3(OverlapArea(rows[9].a, rows[9].b)), "60.043");
    EXPECT_EQ(rt::format3(PolyArea(rows[8].a)), "453.960");
    EXPECT_EQ(PolyArea(rows[14].a), 0.0);
    EXPECT_NEAR(PolyArea(rows[6].a) / 7.5e20, 1, 1e-3);
}

} // namespace
