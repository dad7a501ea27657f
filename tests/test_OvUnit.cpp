// Geometry engine: measures, shape check, the overlap steps and the timed run.
#include "OvUnit.h"
#include "clockUnit.h"
#include "testPolygons.h"

#include <gtest/gtest.h>

// Boost.Geometry's default rescaling snaps every coordinate to an integer grid
// before the overlay, which moves its intersection areas by up to about 1e-8
// relative; without it the areas it returns are those of the true
// intersection polygon in double precision.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

TPolygon regular(int n, double cx, double cy, double r)
{
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * (i - 1) / n;
        p.points[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    return p;
}

void expectRangeError(const std::function<void()> &run)
{
    try {
        run();
        ADD_FAILURE() << "no range error";
    } catch (const TRunError &e) {
        EXPECT_STREQ(e.what(), rt::kRangeCheck);
    }
}

const TPolygon square = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});

// ---------------------------------------------------------------------------
// Measures

TEST(Measures, Areas)
{
    struct Row {
        const char *name;
        TPolygon p;
        double area;
    };
    const Row rows[] = {
        {"square anticlockwise", square, 16},
        {"square clockwise", reversed(square), 16},
        {"triangle", poly({{0, 0}, {4, 0}, {0, 4}}), 8},
        {"all corners equal", poly({{3, 3}, {3, 3}, {3, 3}, {3, 3}}), 0},
        {"all corners on one line", poly({{0, 0}, {1, 0}, {3, 0}, {2, 0}}), 0},
        {"corner repeated in a row", poly({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}), 16},
        {"two corners", poly({{0, 0}, {4, 4}}), 0},
        {"regular hexagon", regular(6, 0, 0, 2), 6 * std::sqrt(3.0)},
        // Rounding makes Heron's product slightly negative for this flat
        // triangle; its area is 0, not a failure.
        {"flat triangle with a negative product",
         poly({{5.9299876430096097, 7.7699237160587629},
               {6.2657468254281801, 8.4991615797813278},
               {6.746849072224415, 9.54407112524372}}),
         0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        double area = -1;
        EXPECT_NO_THROW(area = PolyArea(r.p));
        EXPECT_NEAR(area, r.area, 1e-12 * std::max(1.0, r.area));
    }
}

// Three overlap corners that lie on one line up to rounding: Heron's product
// under the root comes out at or below zero, yet the corners as stored enclose
// a sliver of 1.28e-16. The area is that sliver's, never a fault, a negative
// or an undefined value; corners exactly on one line give 0.
TEST(Measures, OverlapAreaOfANearlyFlatPolygon)
{
    struct Row {
        const char *name;
        TPolyPoint p1, p2, p3;
        double area;
    };
    const Row rows[] = {
        {"rounded onto one line", {5.9299876430096097, 7.7699237160587629}, {6.2657468254281801, 8.4991615797813278},
         {6.746849072224415, 9.54407112524372}, 1.2818046745160492e-16},
        {"exactly on one line", {0.5, 0.25}, {1.5, 0.75}, {4.5, 2.25}, 0},
        {"exactly on one line, far out", {0x1p80, 0x1p81}, {0x1p90, 0x1p91}, {0x1p99, 0x1p100}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        overlapPoly.count = 3;
        overlapPoly.points[1] = r.p1;
        overlapPoly.points[2] = r.p2;
        overlapPoly.points[3] = r.p3;
        EXPECT_EQ(OverlapPolyArea(), r.area);
    }
    overlapPoly.count = 2;
    EXPECT_EQ(OverlapPolyArea(), 0.0);
}

TEST(Measures, Distances)
{
    const TPolygon p = poly({{0, 0}, {3, 4}, {-1, 1}});
    EXPECT_EQ(CornerDist(p, 1, 2), 5.0);
    EXPECT_EQ(CornerDist(p, 2, 1), 5.0);
    // The count is not consulted, only the bounds 1..12.
    EXPECT_EQ(CornerDist(p, 1, 12), 0.0);
    overlapPoly.count = 0;
    overlapPoly.points[50] = {6, 8};
    overlapPoly.points[1] = {0, 0};
    EXPECT_EQ(OverlapCornerDist(1, 50), 10.0);
}

TEST(Measures, RangeErrors)
{
    const TPolygon p = square;
    TPolygon tooMany = square;
    tooMany.count = 13;
    TPolygon one = square;
    one.count = 1;
    TPolygon none = square;
    none.count = 0;
    struct Row {
        const char *name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"corner 0", [&] { CornerDist(p, 0, 1); }},
        {"corner 13", [&] { CornerDist(p, 1, 13); }},
        {"overlap corner 51", [] { OverlapCornerDist(51, 1); }},
        {"overlap corner 0", [] { OverlapCornerDist(1, 0); }},
        {"area of one corner", [&] { PolyArea(one); }},
        {"area of no corner", [&] { PolyArea(none); }},
        {"edges of 13 corners", [&] { BuildEdges(edgesA, tooMany); }},
        {"shape of 13 corners", [&] { CheckShape(tooMany); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        expectRangeError(r.run);
    }
}

TEST(Measures, EdgeRing)
{
    BuildEdges(edgesA, poly({{0, 0}, {4, 0}, {0, 4}}));
    ASSERT_EQ(edgesA.count, 3);
    const TPolyEdge expected[] = {{0, 0, 4, 0}, {4, 0, 0, 4}, {0, 4, 0, 0}};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("edge " + std::to_string(i));
        const TPolyEdge &e = edgesA.edges[i];
        EXPECT_EQ(e.x1, expected[i - 1].x1);
        EXPECT_EQ(e.y1, expected[i - 1].y1);
        EXPECT_EQ(e.x2, expected[i - 1].x2);
        EXPECT_EQ(e.y2, expected[i - 1].y2);
    }
    BuildEdges(edgesA, poly({}));
    EXPECT_EQ(edgesA.count, 0);
}

// ---------------------------------------------------------------------------
// Shape check

TEST(ShapeCheck, ValidAndWrongShapes)
{
    TPolygon star{};
    star.count = 5;
    const TPolygon pentagon = regular(5, 0, 0, 3);
    for (int i = 1; i <= 5; ++i)
        star.points[i] = pentagon.points[((i - 1) * 2) % 5 + 1];

    struct Row {
        const char *name;
        TPolygon p;
        bool valid;
    };
    const Row rows[] = {
        {"square", square, true},
        {"square clockwise", reversed(square), true},
        {"triangle", poly({{0, 0}, {4, 0}, {0, 4}}), true},
        {"regular 12-gon", regular(12, 1, -2, 5), true},
        {"regular 12-gon clockwise", reversed(regular(12, 1, -2, 5)), true},
        {"square with a repeated corner", poly({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}), true},
        {"four equal corners", poly({{2, 2}, {2, 2}, {2, 2}, {2, 2}}), true},
        {"corners on one line", poly({{0, 0}, {1, 0}, {3, 0}, {2, 0}}), true},
        {"L-shape", poly({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}), false},
        {"crossed quadrilateral", poly({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), false},
        {"arrow", poly({{0, 0}, {4, 2}, {0, 4}, {1, 2}}), false},
        {"five-pointed star", star, false},
        {"straight angle", poly({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}), false},
        {"almost straight reflex corner", poly({{0, 0}, {4, 0}, {4, 4}, {2, 3.999}, {0, 4}}), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CheckShape(r.p), r.valid);
    }
}

// ---------------------------------------------------------------------------
// Overlap steps

TEST(OverlapSteps, CrossingCells)
{
    const double far = 0x1p600;
    struct Row {
        const char *name;
        TPolyEdge a, b;
        bool valid;
        double t, u;
        const char *fault; // nullptr: no fault
    };
    const Row rows[] = {
        {"crossing in the middle", {0, 0, 4, 0}, {2, -2, 2, 2}, true, 0.5, 0.5, nullptr},
        {"meeting beyond the end", {0, 0, 4, 0}, {6, 1, 6, 3}, true, 1.5, -0.5, nullptr},
        {"meeting before the start", {0, 0, 4, 0}, {-4, -1, -4, -2}, true, -1, -1, nullptr},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, false, 0, 0, nullptr},
        {"collinear", {0, 0, 4, 0}, {1, 0, 3, 0}, false, 0, 0, nullptr},
        {"zero length", {0, 0, 4, 0}, {2, 2, 2, 2}, false, 0, 0, nullptr},
        // Far from the origin, but no kept value overflows.
        {"far coordinates", {far, 0, far + 0x1p550, 0}, {far + 0x1p549, -1, far + 0x1p549, 1}, true, 0.5, 0.5,
         nullptr},
        // A tiny edge against a long, nearly parallel one: the meeting point
        // lies 1e350 edge lengths before A's start, at B's end corner. It is
        // no crossing, so no t is computed and nothing overflows.
        {"meeting point beyond the range of doubles", {0, 0, 1e-200, 0}, {0, 1, -1e150, 0}, true, -INFINITY, 1,
         nullptr},
        {"edge difference overflows", {-1e308, 0, 1e308, 0}, {0, -1, 0, 1}, true, 0, 0, rt::kOverflow},
        {"NaN coordinate", {0, 0, std::nan(""), 0}, {0, -1, 0, 1}, true, 0, 0, rt::kInvalidOp},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        edgesA.count = 1;
        edgesA.edges[1] = r.a;
        edgesB.count = 1;
        edgesB.edges[1] = r.b;
        if (r.fault != nullptr) {
            try {
                CrossEdges();
                ADD_FAILURE() << "no fault raised";
            } catch (const TRunError &e) {
                EXPECT_STREQ(e.what(), r.fault);
            }
            continue;
        }
        CrossEdges();
        const TCrossing &c = crossTable.cells[1][1];
        EXPECT_EQ(c.valid, r.valid);
        if (r.valid && c.valid) {
            // Every valid cell has its exact positions; only a crossing (the
            // meeting point on both edges) has its t and u computed.
            const auto position = [](double v) {
                return v < 0 ? exact::epBefore
                             : v == 0 ? exact::epStart : v < 1 ? exact::epInside : v == 1 ? exact::epEnd : exact::epAfter;
            };
            EXPECT_EQ(c.tPos, position(r.t));
            EXPECT_EQ(c.uPos, position(r.u));
            if (r.t >= 0 && r.t <= 1 && r.u >= 0 && r.u <= 1) {
                EXPECT_EQ(c.t, r.t);
                EXPECT_EQ(c.u, r.u);
            }
        }
    }
}

TEST(OverlapSteps, CellsAreTheSameOnTheFastAndTheCheckedPath)
{
    // Ordinary coordinates take the fast path of the crossing table; one far
    // corner sends the whole table through the fully checked formulas. The
    // cells of the ordinary edges must come out bit for bit the same. Every
    // third B edge is parallel to an A edge, every fifth nearly so.
    constexpr std::uint64_t seed = 977;
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> coord(-10, 10);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(g() % 11), m = 1 + static_cast<int>(g() % 12);
        edgesA.count = static_cast<std::uint8_t>(n);
        for (int i = 1; i <= n; ++i)
            edgesA.edges[i] = {coord(g), coord(g), coord(g), coord(g)};
        edgesB.count = static_cast<std::uint8_t>(m);
        for (int j = 1; j <= m; ++j) {
            const TPolyEdge &a = edgesA.edges[1 + (j - 1) % n];
            const double x = coord(g), y = coord(g), k = coord(g);
            if (j % 3 == 0)
                edgesB.edges[j] = {x, y, x + k * (a.x2 - a.x1), y + k * (a.y2 - a.y1)};
            else if (j % 5 == 0)
                edgesB.edges[j] = {x, y, x + (a.x2 - a.x1), std::nextafter(y + (a.y2 - a.y1), 1e9)};
            else
                edgesB.edges[j] = {x, y, coord(g), coord(g)};
        }
        CrossEdges();
        const TCrossTable fast = crossTable;
        edgesA.count = static_cast<std::uint8_t>(n + 1);
        edgesA.edges[n + 1] = {0x1p600, 0, 0x1p600, 1};
        CrossEdges();
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= m; ++j) {
                const TCrossing &f = fast.cells[i][j], &c = crossTable.cells[i][j];
                ASSERT_EQ(f.valid, c.valid) << "seed " << seed << ", round " << round << ", cell " << i << "," << j;
                if (c.valid) {
                    ASSERT_EQ(bits(f.t), bits(c.t)) << "seed " << seed << ", round " << round << ", cell " << i << "," << j;
                    ASSERT_EQ(bits(f.u), bits(c.u)) << "seed " << seed << ", round " << round << ", cell " << i << "," << j;
                }
            }
    }
}

TEST(OverlapSteps, TinyDeterminantBesideFarCorners)
{
    // Short edges near the origin in polygons that also reach far out: the
    // cell's determinant (-2e-200) is tiny against the far coordinates, yet
    // its t and u are ordinary.
    edgesA.count = 2;
    edgesA.edges[1] = {0, 0, 1e-100, 0};
    edgesA.edges[2] = {1e-100, 0, 1e100, 1e100};
    edgesB.count = 2;
    edgesB.edges[1] = {5e-101, -1e-100, 5e-101, 1e-100};
    edgesB.edges[2] = {5e-101, 1e-100, -1e100, 1e100};
    crossTable.cells[1][1] = {-7, -7, false};
    CrossEdges();
    const TCrossing &c = crossTable.cells[1][1];
    ASSERT_TRUE(c.valid);
    EXPECT_DOUBLE_EQ(c.t, 0.5);
    EXPECT_DOUBLE_EQ(c.u, 0.5);
}

TEST(OverlapSteps, FarMeetingPointInTheMiddleOfATable)
{
    // The pair whose lines meet beyond the range of doubles sits among
    // ordinary ones. Its meeting point is no crossing, its t is never
    // computed, and the overlap comes out without a fault.
    const TPolygon a = poly({{0, 0}, {1e-200, 0}, {2, 1}, {-1, 1}});
    TPolygon b = regular(12, 0.5, 0, 1);
    b.points[7] = {0, 1};
    b.points[8] = {-1e150, 0};
    double area = -1;
    EXPECT_NO_THROW(area = OverlapArea(a, b));
    EXPECT_TRUE(area >= 0 && std::isfinite(area)) << area;
}

struct SquareCase {
    const char *name;
    TPolygon a, b;
    int candidates; // -1: not checked
    int nodes;
    std::vector<TPolyPoint> corners; // checked when not empty, in chaining order
    double area;
};

TEST(OverlapSteps, SquareCases)
{
    const TPolygon inner = poly({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    const SquareCase rows[] = {
        {"overlapping corner squares", square, poly({{2, 2}, {6, 2}, {6, 6}, {2, 6}}), 6, 4,
         {{4, 2}, {4, 4}, {2, 4}, {2, 2}}, 4},
        {"B strictly inside A", square, inner, 8, 4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 1},
        {"A strictly inside B", inner, square, 8, 4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 1},
        {"sharing parts of two edges", square, poly({{2, 0}, {6, 0}, {6, 4}, {2, 4}}), -1, -1, {}, 8},
        {"touching along an edge", square, poly({{4, 0}, {8, 0}, {8, 4}, {4, 4}}), -1, 2, {}, 0},
        {"touching at a corner", square, poly({{4, 4}, {8, 4}, {8, 8}, {4, 8}}), -1, 1, {}, 0},
        {"far away", square, poly({{10, 10}, {14, 10}, {14, 14}, {10, 14}}), 0, 0, {}, 0},
        {"band across", square, poly({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}}), 4, 4, {}, 8},
        {"B equal to A", square, square, 8, 4, {}, 16},
        {"B equal to A, reverse order", square, reversed(square), 8, 4, {}, 16},
    };
    for (const SquareCase &r : rows) {
        SCOPED_TRACE(r.name);
        const double area = OverlapArea(r.a, r.b);
        EXPECT_DOUBLE_EQ(area, r.area);
        if (r.candidates >= 0) {
            EXPECT_EQ(candPoints.count, r.candidates);
        }
        if (r.nodes >= 0) {
            EXPECT_EQ(nodePoints.count, r.nodes);
        }
        if (!r.corners.empty()) {
            ASSERT_EQ(overlapPoly.count, r.corners.size());
            for (int k = 1; k <= overlapPoly.count; ++k) {
                SCOPED_TRACE("corner " + std::to_string(k));
                EXPECT_EQ(overlapPoly.points[k].x, r.corners[k - 1].x);
                EXPECT_EQ(overlapPoly.points[k].y, r.corners[k - 1].y);
            }
        }
        if (r.area == 0) {
            EXPECT_LT(overlapPoly.count, 3);
        }
    }
}

TEST(OverlapSteps, CandidatesOfCornerSquares)
{
    // 2 crossings, A's corner (4,4) twice, B's corner (2,2) twice, with the
    // edges they were found on.
    OverlapArea(square, poly({{2, 2}, {6, 2}, {6, 6}, {2, 6}}));
    struct Cand {
        double x, y;
        int edgeA, edgeB;
    };
    const Cand expected[] = {
        {4, 2, 2, 1}, {2, 4, 3, 4}, {4, 4, 2, 0}, {4, 4, 3, 0}, {2, 2, 0, 1}, {2, 2, 0, 4},
    };
    ASSERT_EQ(candPoints.count, 6);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE("candidate " + std::to_string(k));
        const TCandPoint &c = candPoints.points[k];
        const Cand &e = expected[k - 1];
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.edgeA, e.edgeA);
        EXPECT_EQ(c.edgeB, e.edgeB);
    }
    // The merged nodes carry the tags of every edge they lie on.
    ASSERT_EQ(nodePoints.count, 4);
    EXPECT_EQ(nodePoints.points[1].tags, (1u << 2) | (1u << 13));
    EXPECT_EQ(nodePoints.points[3].tags, (1u << 2) | (1u << 3));
    EXPECT_EQ(nodePoints.points[4].tags, (1u << 13) | (1u << 16));
}

TEST(OverlapSteps, ZigzagsOverflowTheCandidateList)
{
    // All 144 edge pairs cross at the origin: the 51st candidate is a range
    // error, whichever polygon comes first.
    const TPolygon a = zigzag({-1, 0}, {1, 0});
    const TPolygon b = zigzag({0, -1}, {0, 1});
    ASSERT_TRUE(CheckShape(a));
    ASSERT_TRUE(CheckShape(b));
    expectRangeError([&] { OverlapArea(a, b); });
    expectRangeError([&] { OverlapArea(b, a); });
}

TEST(OverlapSteps, ChainStopsWhereTagsRunOut)
{
    // Nodes 1-2 share a tag, node 3 shares none with node 2: the chain takes
    // two corners and leaves node 3 out.
    nodePoints.count = 3;
    nodePoints.points[1] = {0, 0, 1u << 1, false};
    nodePoints.points[2] = {1, 0, (1u << 1) | (1u << 14), false};
    nodePoints.points[3] = {5, 5, 1u << 7, false};
    ChainOverlap();
    EXPECT_EQ(overlapPoly.count, 2);
    EXPECT_EQ(overlapPoly.points[2].x, 1.0);
}

// ---------------------------------------------------------------------------
// Random convex pairs against Boost.Geometry

using BPoint = boost::geometry::model::d2::point_xy<double>;
using BPolygon = boost::geometry::model::polygon<BPoint>;
using BMulti = boost::geometry::model::multi_polygon<BPolygon>;

BPolygon toBoost(const TPolygon &p)
{
    BPolygon b;
    for (int i = 1; i <= p.count; ++i)
        boost::geometry::append(b.outer(), BPoint(p.points[i].x, p.points[i].y));
    boost::geometry::correct(b);
    return b;
}

double boostOverlap(const TPolygon &a, const TPolygon &b)
{
    BMulti out;
    boost::geometry::intersection(toBoost(a), toBoost(b), out);
    return boost::geometry::area(out);
}

// A convex polygon with corners at sorted random angles on a rotated ellipse,
// either orientation. Angles closer than 1e-3 are drawn again, so no three
// corners lie nearly on one line.
TPolygon randomConvexOnEllipse(std::mt19937_64 &g, int n, double cx, double cy, double size)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double rx = size * (0.3 + unit(g));
    const double ry = size * (0.3 + unit(g));
    const double rot = unit(g) * 2 * std::numbers::pi;
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (bool spread = false; !spread;) {
        for (double &a : angles)
            a = unit(g) * 2 * std::numbers::pi;
        std::sort(angles.begin(), angles.end());
        spread = angles.front() + 2 * std::numbers::pi - angles.back() >= 1e-3;
        for (std::size_t k = 1; k < angles.size(); ++k)
            spread = spread && angles[k] - angles[k - 1] >= 1e-3;
    }
    if (unit(g) < 0.5)
        std::reverse(angles.begin(), angles.end());
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double a = angles[static_cast<std::size_t>(i - 1)];
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        p.points[i] = {cx + ex * std::cos(rot) - ey * std::sin(rot), cy + ex * std::sin(rot) + ey * std::cos(rot)};
    }
    return p;
}

TEST(RandomPairs, AgreeWithBoostGeometry)
{
    constexpr std::uint64_t seed = 20240611;
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> unit(0, 1);
    int overlapping = 0, contained = 0;
    for (int k = 0; k < 2000; ++k) {
        // Sizes from 0.01 to 1000, offsets up to a few sizes apart.
        const double size = std::pow(10.0, -2 + 5 * unit(g));
        const double cx = (unit(g) - 0.5) * 200, cy = (unit(g) - 0.5) * 200;
        const double sizeB = size * std::pow(10.0, unit(g) * 2 - 1);
        const double spread = 2.5 * (size + sizeB) * unit(g);
        const TPolygon a = randomConvexOnEllipse(g, corners(g), cx, cy, size);
        const TPolygon b = randomConvexOnEllipse(g, corners(g), cx + spread * (unit(g) - 0.5), cy + spread * (unit(g) - 0.5), sizeB);

        ASSERT_TRUE(CheckShape(a)) << "seed " << seed << ", pair " << k;
        ASSERT_TRUE(CheckShape(b)) << "seed " << seed << ", pair " << k;
        const double expected = boostOverlap(a, b);
        const double got = OverlapArea(a, b);
        const double tol = 1e-9 * std::max(1.0, expected);
        ASSERT_NEAR(got, expected, tol) << "seed " << seed << ", pair " << k;
        const double swapped = OverlapArea(b, a);
        ASSERT_NEAR(swapped, got, tol) << "exchanged, seed " << seed << ", pair " << k;
        ASSERT_LE(got, std::min(PolyArea(a), PolyArea(b)) + tol) << "seed " << seed << ", pair " << k;
        if (got > 0)
            ++overlapping;
        if (expected > 0 && std::abs(expected - std::min(PolyArea(a), PolyArea(b))) < tol)
            ++contained;
    }
    // The set must exercise the interesting mixes, not only disjoint pairs.
    EXPECT_GT(overlapping, 800);
    EXPECT_GT(contained, 50);
}

// ---------------------------------------------------------------------------
// Timed run

class RecordingDisplay : public TOverlapDisplay {
public:
    void showProcTime(const std::string &text) override { events.push_back("time " + text); }
    void MarkOverlapCorners() override { events.push_back("marks " + std::to_string(overlapPoly.count)); }
    std::vector<std::string> events;
};

class TimedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        overlapDisplay = &display;
        // A counter so fast that every run shows 0 microseconds.
        clockMHz = 1e15L;
    }
    void TearDown() override
    {
        overlapDisplay = nullptr;
        clockMHz = 0;
    }
    RecordingDisplay display;
};

TEST_F(TimedRun, MarksThenTime)
{
    struct Row {
        const char *name;
        TPolygon b;
        double area;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {"overlapping squares", poly({{2, 2}, {6, 2}, {6, 6}, {2, 6}}), 4, {"marks 4", "time 0"}},
        {"disjoint", poly({{10, 10}, {14, 10}, {14, 14}, {10, 14}}), 0, {"time 0"}},
        {"touching along an edge", poly({{4, 0}, {8, 0}, {8, 4}, {4, 4}}), 0, {"time 0"}},
        {"B inside A", poly({{1, 1}, {2, 1}, {2, 2}, {1, 2}}), 1, {"marks 4", "time 0"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        display.events.clear();
        EXPECT_DOUBLE_EQ(CalcOverlap(square, r.b), r.area);
        EXPECT_EQ(display.events, r.events);
    }
}

TEST_F(TimedRun, ShowsWholeMicroseconds)
{
    // At 1 cycle per second every run takes millions of "microseconds".
    clockMHz = 1e-6L;
    CalcOverlap(square, square);
    ASSERT_EQ(display.events.size(), 2u);
    const std::string &text = display.events[1];
    ASSERT_GT(text.size(), 5u);
    EXPECT_EQ(text.find_first_not_of("0123456789", 5), std::string::npos) << text;
}

TEST_F(TimedRun, RangeErrorShowsNothing)
{
    expectRangeError([] { CalcOverlap(zigzag({-1, 0}, {1, 0}), zigzag({0, -1}, {0, 1})); });
    EXPECT_TRUE(display.events.empty());
}

TEST_F(TimedRun, WithoutDisplayOnlyComputes)
{
    overlapDisplay = nullptr;
    clockMHz = 0;
    EXPECT_DOUBLE_EQ(CalcOverlap(square, poly({{2, 2}, {6, 2}, {6, 6}, {2, 6}})), 4);
}

} // namespace
