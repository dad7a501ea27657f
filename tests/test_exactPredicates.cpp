// Exact decisions of the crossing of two edges, checked against exact rational
// arithmetic on hand-picked degenerate rows and on seeded near-degenerate
// random cases (points on, or a few units in the last place off, a line).

#include "exactPredicates.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using Rational = boost::multiprecision::cpp_rational;

constexpr std::uint64_t kSeed = 424242;

struct P {
    double x, y;
};

Rational orientR(P p, P q, P r)
{
    return (Rational(q.x) - Rational(p.x)) * (Rational(r.y) - Rational(p.y)) -
           (Rational(q.y) - Rational(p.y)) * (Rational(r.x) - Rational(p.x));
}

int orientS(P p, P q, P r) { return exact::orientSign(p.x, p.y, q.x, q.y, r.x, r.y); }

// The crossing of A's edge a1->a2 with B's edge b1->b2 as the overlap steps
// define it, in rationals: det, t and u.
struct RCross {
    Rational det, t, u;
};

RCross crossR(P a1, P a2, P b1, P b2)
{
    const Rational A1 = Rational(a2.x) - Rational(a1.x), A2 = Rational(a2.y) - Rational(a1.y);
    const Rational B1 = Rational(b1.x) - Rational(b2.x), B2 = Rational(b1.y) - Rational(b2.y);
    const Rational C1 = Rational(b1.x) - Rational(a1.x), C2 = Rational(b1.y) - Rational(a1.y);
    RCross c;
    c.det = A1 * B2 - B1 * A2;
    if (c.det != 0) {
        c.t = (C1 * B2 - B1 * C2) / c.det;
        c.u = (A1 * C2 - A2 * C1) / c.det;
    }
    return c;
}

exact::TEdgePos posR(const Rational &v)
{
    if (v < 0)
        return exact::epBefore;
    if (v == 0)
        return exact::epStart;
    if (v < 1)
        return exact::epInside;
    if (v == 1)
        return exact::epEnd;
    return exact::epAfter;
}

// The decisions as the overlap steps take them from the four orientations.
struct Decided {
    int detSign;
    exact::TEdgePos t, u;
};

Decided decide(P a1, P a2, P b1, P b2)
{
    const int s1 = orientS(a1, a2, b1), s2 = orientS(a1, a2, b2);
    const int s3 = orientS(b1, b2, a1), s4 = orientS(b1, b2, a2);
    Decided d{exact::crossDetSign(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y), exact::epBefore, exact::epBefore};
    if (d.detSign != 0) {
        d.t = exact::edgePos(s3, s4, -d.detSign); // t = o3 / (o3 - o4), o3 - o4 = -det
        d.u = exact::edgePos(s1, s2, d.detSign);  // u = o1 / (o1 - o2), o1 - o2 = det
    }
    return d;
}

TEST(ExactPredicates, OrientationRows)
{
    const double big = 0x1p600, tiny = 0x1p-1070;
    struct Row {
        const char *name;
        P p, q, r;
    };
    const Row rows[] = {
        {"left of an axis line", {0, 0}, {4, 0}, {1, 1}},
        {"right of an axis line", {0, 0}, {4, 0}, {1, -1}},
        {"on an axis line", {0, 0}, {4, 0}, {7, 0}},
        {"on a dyadic diagonal", {0.5, 0.25}, {1.5, 1.25}, {1024.5, 1024.25}},
        {"decimal points 0.1 0.2 0.3", {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}},
        {"decimal points off one line", {0.1, 0.2}, {0.3, 0.6}, {0.5, 1.0}},
        {"a unit in the last place above", {0, 0}, {3, 1}, {6, std::nextafter(2.0, 3.0)}},
        {"a unit in the last place below", {0, 0}, {3, 1}, {6, std::nextafter(2.0, 1.0)}},
        {"far out on a long line", {1e15, 1e15}, {-1e15, -1e15}, {std::nextafter(3.0, 4.0), 3}},
        {"zero-length line", {2, 3}, {2, 3}, {5, 7}},
        {"all three equal", {2, 3}, {2, 3}, {2, 3}},
        {"huge coordinates on a line", {big, big}, {2 * big, 2 * big}, {3 * big, 3 * big}},
        {"huge coordinates off a line", {big, big}, {2 * big, 2 * big}, {3 * big, std::nextafter(3 * big, 0.0)}},
        {"subnormal coordinates", {0, 0}, {tiny, tiny}, {2 * tiny, 3 * tiny}},
        {"subnormal on a line", {0, 0}, {tiny, 2 * tiny}, {3 * tiny, 6 * tiny}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int want = orientR(row.p, row.q, row.r).sign();
        EXPECT_EQ(orientS(row.p, row.q, row.r), want);
        EXPECT_EQ(exact::orientSignExact(row.p.x, row.p.y, row.q.x, row.q.y, row.r.x, row.r.y), want);
        // Exchanging two corners flips the sign; a cyclic turn keeps it.
        EXPECT_EQ(orientS(row.q, row.p, row.r), -want);
        EXPECT_EQ(orientS(row.q, row.r, row.p), want);
    }
}

// Points on a random line, moved off it by 0 to 2 units in the last place, at
// several scales: mostly inside the floating filter's doubt, where the exact
// path decides. Half the lines have dyadic corners, so the point before moving
// lies exactly on them; on the others it is rounded off the line already.
// Infinite and undefined coordinates have no side; the caller raises its own
// fault for them.
TEST(ExactPredicates, NonFiniteCoordinatesHaveNoSide)
{
    const double inf = INFINITY, nan = std::nan("");
    EXPECT_EQ(exact::orientSignExact(0, 0, 1, 0, inf, 1), 0);
    EXPECT_EQ(exact::orientSign(0, 0, 1, 0, 0.5, nan), 0);
    EXPECT_EQ(exact::crossDetSignExact(0, 0, nan, 1, 0, 1, 1, 0), 0);
    EXPECT_TRUE(std::isnan(exact::accuratePos(0, 0, 1, 0, inf, 1, 0, -1)));
}

TEST(ExactPredicates, NearlyCollinearRandom)
{
    std::mt19937_64 rng(kSeed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> grid(-1024, 1024);
    std::uniform_int_distribution<int> ulps(-2, 2);
    const double scales[] = {0x1p-10, 1.0, 32.0, 0x1p20};
    int zeros = 0;
    for (int k = 0; k < 20000; ++k) {
        const double sc = scales[k % 4];
        const bool dyadic = k % 8 < 4;
        auto coord = [&] { return dyadic ? grid(rng) * sc / 1024 : unit(rng) * sc; };
        const P p{coord(), coord()};
        const P q{coord(), coord()};
        const double s = dyadic ? grid(rng) / 256.0 : 3 * unit(rng);
        P r{p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)};
        for (int n = ulps(rng); n != 0; n += n > 0 ? -1 : 1)
            r.y = std::nextafter(r.y, n > 0 ? INFINITY : -INFINITY);
        const int want = orientR(p, q, r).sign();
        zeros += want == 0;
        ASSERT_EQ(orientS(p, q, r), want) << "case " << k << " seed " << kSeed;
    }
    // The family must really reach the degenerate answer.
    EXPECT_GT(zeros, 1000);
}

TEST(ExactPredicates, CrossingDecisionsRows)
{
    struct Row {
        const char *name;
        P a1, a2, b1, b2;
    };
    const Row rows[] = {
        {"proper crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}},
        {"meeting at A's start", {0, 0}, {4, 0}, {0, -1}, {0, 3}},
        {"meeting at A's end and B's start", {0, 0}, {4, 0}, {4, 0}, {4, 4}},
        {"meeting at both ends", {0, 0}, {4, 0}, {2, 2}, {4, 0}},
        {"beyond A's end", {0, 0}, {4, 0}, {5, -1}, {5, 1}},
        {"before A's start", {0, 0}, {4, 0}, {-5, -1}, {-5, 1}},
        {"parallel", {0, 0}, {4, 1}, {0, 1}, {4, 2}},
        {"collinear", {0, 0}, {4, 1}, {8, 2}, {12, 3}},
        {"zero-length B", {0, 0}, {4, 1}, {2, 2}, {2, 2}},
        {"decimal corner on a decimal edge", {0.1, 0.2}, {0.5, 1.0}, {0.3, 0.6}, {0.9, -0.4}},
        {"nearly parallel", {0, 0}, {1, 1e-12}, {0, 1e-13}, {1, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RCross r = crossR(row.a1, row.a2, row.b1, row.b2);
        const Decided d = decide(row.a1, row.a2, row.b1, row.b2);
        ASSERT_EQ(d.detSign, r.det.sign());
        if (r.det != 0) {
            EXPECT_EQ(d.t, posR(r.t));
            EXPECT_EQ(d.u, posR(r.u));
        }
    }
}

// Edge pairs built to meet at or near corners: B's start on A's line at a
// random or a corner position, then moved by a few units in the last place.
TEST(ExactPredicates, CrossingDecisionsRandom)
{
    std::mt19937_64 rng(kSeed + 1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> ulps(-1, 1);
    std::uniform_int_distribution<int> where(0, 3);
    int atCorner = 0;
    for (int k = 0; k < 20000; ++k) {
        const double sc = k % 2 ? 10.0 : 0.01;
        const P a1{unit(rng) * sc, unit(rng) * sc}, a2{unit(rng) * sc, unit(rng) * sc};
        const int w = where(rng);
        const double s = w == 0 ? 0.0 : w == 1 ? 1.0 : 2 * unit(rng);
        P b1{a1.x + s * (a2.x - a1.x), a1.y + s * (a2.y - a1.y)};
        if (w == 0)
            b1 = a1;
        else if (w == 1)
            b1 = a2;
        if (ulps(rng) != 0)
            b1.x = std::nextafter(b1.x, ulps(rng) > 0 ? INFINITY : -INFINITY);
        const P b2{unit(rng) * sc, unit(rng) * sc};
        const RCross r = crossR(a1, a2, b1, b2);
        const Decided d = decide(a1, a2, b1, b2);
        ASSERT_EQ(d.detSign, r.det.sign()) << "case " << k;
        if (r.det == 0)
            continue;
        ASSERT_EQ(d.t, posR(r.t)) << "case " << k;
        ASSERT_EQ(d.u, posR(r.u)) << "case " << k;
        atCorner += d.u == exact::epStart && (d.t == exact::epStart || d.t == exact::epEnd);
    }
    EXPECT_GT(atCorner, 1000);
}

// Nearly parallel edges: the quotient formed from kept differences loses most
// digits there; the accurate position stays within a few units in the last
// place of the exact one.
TEST(ExactPredicates, AccuratePositionOfNearlyParallelEdges)
{
    std::mt19937_64 rng(kSeed + 2);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double worstUlps = 0;
    for (int k = 0; k < 5000; ++k) {
        const P a1{unit(rng) * 10, unit(rng) * 10}, a2{unit(rng) * 10, unit(rng) * 10};
        // B runs along A's direction, turned by about 1e-9 to 1e-13 radians.
        const double turn = std::pow(10.0, -9 - 4 * std::fabs(unit(rng))) * (unit(rng) > 0 ? 1 : -1);
        const double dx = a2.x - a1.x, dy = a2.y - a1.y;
        const P b1{a1.x + 0.3 * dx + 0.2 * unit(rng) * dy, a1.y + 0.3 * dy - 0.2 * unit(rng) * dx};
        const P b2{b1.x + dx - turn * dy, b1.y + dy + turn * dx};
        const RCross r = crossR(a1, a2, b1, b2);
        if (r.det == 0)
            continue;
        const double want = static_cast<double>(r.t);
        const double got = static_cast<double>(exact::accuratePos(b1.x, b1.y, b2.x, b2.y, a1.x, a1.y, a2.x, a2.y));
        const double err = std::fabs(got - want) / (std::nextafter(std::fabs(want), INFINITY) - std::fabs(want));
        worstUlps = std::max(worstUlps, err);
        ASSERT_LE(err, 4.0) << "case " << k << ": t " << want << " computed " << got;
    }
    RecordProperty("worstUlps", std::to_string(worstUlps));
}

} // namespace
