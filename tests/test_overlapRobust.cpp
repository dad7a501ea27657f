// The overlap area in degenerate positions: identical polygons, shared
// corners, corners on edges and edges on one line, generated in seeded
// families and compared with the exact rational overlap. Every pair is also
// run with A and B exchanged.

#include "OvUnit.h"
#include "exactReference.h"
#include "faithfulOverlap.h"
#include "testPolygons.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 31337;

struct Pair {
    TPolygon a, b;
};

// The same corners, starting at corner 1 + k.
TPolygon rotated(const TPolygon &p, int k)
{
    TPolygon r = p;
    for (int i = 1; i <= p.count; ++i)
        r.points[i] = p.points[(i - 1 + k) % p.count + 1];
    return r;
}

TPolygon translated(const TPolygon &p, double dx, double dy)
{
    TPolygon r = p;
    for (int i = 1; i <= p.count; ++i)
        r.points[i] = {p.points[i].x + dx, p.points[i].y + dy};
    return r;
}

// ---------------------------------------------------------------------------
// Generators.

// The program's regular polygon of n corners, as the workspace generates it
// for a view of the given scale whose bottom-left corner is (left, bottom):
// centre under pixel (px, 240), circumradius 200 pixels, radius and angles in
// single precision, the rest in extended precision, corners kept as doubles.
TPolygon programRegular(int n, double scale, double left, double bottom, int px)
{
    const double right = static_cast<double>(Extended(40) * scale + left);
    const double top = static_cast<double>(Extended(25) * scale + bottom);
    auto worldX = [&](int p) { return static_cast<double>(left + (Extended(p) / 800) * (Extended(right) - left)); };
    auto worldY = [&](int p) {
        return static_cast<double>(bottom + (Extended(500 - p) / 500) * (Extended(top) - bottom));
    };
    const double cx = worldX(px), cy = worldY(240);
    const float r = static_cast<float>(Extended(worldX(200)) - worldX(0));
    const float step = static_cast<float>(2 * M_PIl / n);
    const float start = static_cast<float>((n + 2) * M_PIl / (2 * n));
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(n);
    for (int i = 1; i <= n; ++i) {
        const Extended angle = Extended(i - 1) * step - start;
        p.points[i] = {static_cast<double>(std::cos(angle) * r + cx), static_cast<double>(std::sin(angle) * r + cy)};
    }
    return p;
}

const double kScales[] = {0.1, 0.2, 0.5, 1, 2, 5, 10};

// A view panned by a number of navigation steps (a fortieth of the view
// width) from the origin.
struct View {
    double scale, left, bottom;
};

View randomView(std::mt19937_64 &rng)
{
    std::uniform_int_distribution<int> scale(0, 6), steps(-40, 40);
    const double s = kScales[scale(rng)];
    return {s, steps(rng) * s, steps(rng) * s};
}

using ::randomConvex;

// A random convex polygon of 3 to 12 corners and random size around the
// start view.
TPolygon randomConvex(std::mt19937_64 &rng)
{
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return randomConvex(rng, corners(rng), 40 * unit(rng) - 10, 30 * unit(rng) - 5, 0.5 + 19.5 * unit(rng));
}

// Corners moved to the nearest multiple of 1/grid.
TPolygon onGrid(const TPolygon &p, double grid)
{
    TPolygon r = p;
    for (int i = 1; i <= p.count; ++i)
        r.points[i] = {std::round(p.points[i].x * grid) / grid, std::round(p.points[i].y * grid) / grid};
    return r;
}

// Either a random convex polygon or one of the program's regular polygons.
TPolygon someConvex(std::mt19937_64 &rng, int px)
{
    std::uniform_int_distribution<int> coin(0, 1), corners(3, 12);
    if (coin(rng) == 0)
        return randomConvex(rng);
    const View v = randomView(rng);
    return programRegular(corners(rng), v.scale, v.left, v.bottom, px);
}

// ---------------------------------------------------------------------------
// The families.

void identicalRegular(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    const double pans[][2] = {{0, 0}, {-13, 4}, {7, -21}, {40, 25}};
    for (int n = 3; n <= 12; ++n)
        for (double s : kScales)
            for (const auto &pan : pans) {
                const TPolygon p = programRegular(n, s, pan[0] * s, pan[1] * s, 280);
                std::uniform_int_distribution<int> turn(1, n - 1);
                out.push_back({p, p});
                out.push_back({p, reversed(p)});
                out.push_back({p, rotated(p, turn(rng))});
                out.push_back({p, rotated(reversed(p), turn(rng))});
            }
}

void identicalRandom(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    for (int k = 0; k < 750; ++k) {
        const TPolygon p = randomConvex(rng);
        std::uniform_int_distribution<int> turn(1, p.count - 1);
        out.push_back({p, p});
        out.push_back({p, reversed(p)});
        out.push_back({p, rotated(p, turn(rng))});
        out.push_back({p, rotated(reversed(p), turn(rng))});
    }
}

// B shifted by the offset that brings its corner k onto A's corner l, as a
// drag of the whole polygon does; that corner then equals A's exactly.
void cornerOnCorner(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    for (int k = 0; k < 2500; ++k) {
        const TPolygon a = someConvex(rng, 280);
        const TPolygon b0 = someConvex(rng, 520);
        std::uniform_int_distribution<int> ca(1, a.count), cb(1, b0.count);
        const int l = ca(rng), m = cb(rng);
        TPolygon b = translated(b0, a.points[l].x - b0.points[m].x, a.points[l].y - b0.points[m].y);
        b.points[m] = a.points[l];
        out.push_back({a, b});
    }
}

// A corner of B on an edge of A: half the pairs on a grid of 1/64 where the
// point lies exactly on the edge, half with the point computed in doubles
// (then on the edge only to within rounding).
void cornerOnEdge(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    std::uniform_int_distribution<int> sixteenth(1, 15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2500; ++k) {
        const bool exact = k % 2 == 0;
        const TPolygon a = exact ? onGrid(randomConvex(rng), 64) : someConvex(rng, 280);
        const TPolygon b0 = exact ? onGrid(randomConvex(rng), 64) : someConvex(rng, 520);
        std::uniform_int_distribution<int> ca(1, a.count), cb(1, b0.count);
        const int l = ca(rng), m = cb(rng);
        const TPolyPoint &p = a.points[l], &q = a.points[l % a.count + 1];
        const double s = exact ? sixteenth(rng) / 16.0 : unit(rng);
        const TPolyPoint on{p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)};
        TPolygon b = translated(b0, on.x - b0.points[m].x, on.y - b0.points[m].y);
        b.points[m] = on;
        out.push_back({a, b});
    }
}

// An edge of B on the line of an edge of A, with typed coordinates of three
// decimals: A a random convex polygon on the grid of thousandths, B a
// trapezoid or triangle whose base lies on the line of one of A's edges, on
// either side of it, shifted along it by whole steps.
void edgeOnLine(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    std::uniform_int_distribution<int> coin(0, 1), shift(-6, 6), len(1, 8), height(1, 8), widen(-2, 3);
    for (int k = 0; k < 2500;) {
        const TPolygon a0 = onGrid(randomConvex(rng), 1000);
        std::uniform_int_distribution<int> ca(1, a0.count);
        const int l = ca(rng);
        // Corners in thousandths, as integers.
        auto milli = [](double v) { return static_cast<long long>(std::llround(v * 1000)); };
        const long long px = milli(a0.points[l].x), py = milli(a0.points[l].y);
        const long long qx = milli(a0.points[l % a0.count + 1].x), qy = milli(a0.points[l % a0.count + 1].y);
        const long long g = std::gcd(std::llabs(qx - px), std::llabs(qy - py));
        if (g == 0)
            continue;
        // The smallest whole step along the edge and across it.
        long long dx = (qx - px) / g, dy = (qy - py) / g;
        const long long steps = g;
        // Make the step at least a few thousandths long so B is not tiny.
        const long long unitLen = std::max<long long>(1, 200 / (std::llabs(dx) + std::llabs(dy) + 1));
        dx *= unitLen;
        dy *= unitLen;
        const long long along = std::max<long long>(1, steps / unitLen);
        const long long r0 = shift(rng) * along / 4, r1 = r0 + len(rng) * std::max<long long>(1, along / 4);
        const long long h = height(rng) * (coin(rng) ? 1 : -1);
        auto pt = [&](long long s, long long t) {
            // P + s * d + t * perp(d), in thousandths, then typed.
            return TPolyPoint{static_cast<double>(px + s * dx - t * dy) / 1000.0,
                              static_cast<double>(py + s * dy + t * dx) / 1000.0};
        };
        TPolygon b{};
        if (coin(rng)) {
            b = poly({pt(r0, 0), pt(r1, 0), pt((r0 + r1) / 2 + widen(rng), h)});
        } else {
            const long long w1 = widen(rng), w2 = widen(rng);
            b = poly({pt(r0, 0), pt(r1, 0), pt(r1 + w1, h), pt(r0 - w2, h)});
        }
        if (coin(rng))
            b = reversed(b);
        if (!CheckShape(b))
            continue;
        out.push_back({a0, b});
        ++k;
    }
}

// Axis-parallel rectangles with typed coordinates that share the line of an
// edge: side by side, overlapping along it, or one on top of the other.
void sharedEdgeRectangles(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    std::uniform_int_distribution<int> coord(-5000, 5000), size(1, 4000), coin(0, 3);
    auto rect = [](long long x0, long long y0, long long x1, long long y1) {
        return poly({{x0 / 1000.0, y0 / 1000.0}, {x1 / 1000.0, y0 / 1000.0}, {x1 / 1000.0, y1 / 1000.0},
                     {x0 / 1000.0, y1 / 1000.0}});
    };
    for (int k = 0; k < 500; ++k) {
        const long long x0 = coord(rng), y0 = coord(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
        const long long u0 = x0 + coord(rng) / 2, u1 = u0 + size(rng);
        const long long h = size(rng);
        TPolygon b{};
        switch (coin(rng)) {
        case 0: b = rect(u0, y1, u1, y1 + h); break;       // on top of A's top edge
        case 1: b = rect(u0, y1 - h, u1, y1); break;       // inside, sharing the top line
        case 2: b = rect(x1, y0 + h / 4, x1 + h, y1); break; // beside A's right edge
        default: b = rect(u0, y0, u1, y0 + h); break;      // sharing the bottom line
        }
        out.push_back({rect(x0, y0, x1, y1), coin(rng) ? b : reversed(b)});
    }
}

// A copy of B moved, turned or scaled by a tiny amount (1e-6 down to a few
// units in the last place): every pair of corresponding edges is nearly
// parallel, and crossings lie within rounding of corners.
void nearlyIdentical(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 2), exponent(6, 15);
    for (int k = 0; k < 1500; ++k) {
        const TPolygon a = someConvex(rng, 280);
        const double tiny = std::pow(10.0, -exponent(rng)) * (unit(rng) > 0 ? 1 : -1);
        double cx = 0, cy = 0;
        for (int i = 1; i <= a.count; ++i) {
            cx += a.points[i].x / a.count;
            cy += a.points[i].y / a.count;
        }
        TPolygon b = a;
        for (int i = 1; i <= a.count; ++i) {
            const double dx = a.points[i].x - cx, dy = a.points[i].y - cy;
            switch (kind(rng)) {
            case 0: b.points[i] = {a.points[i].x + tiny * cx, a.points[i].y + tiny * cy}; break;
            case 1: b.points[i] = {cx + dx - tiny * dy, cy + dy + tiny * dx}; break;
            default: b.points[i] = {cx + dx * (1 + tiny), cy + dy * (1 + tiny)}; break;
            }
        }
        out.push_back({a, unit(rng) > 0 ? b : reversed(b)});
    }
}

// Polygons with a corner repeated (an edge of length 0, which the shape check
// lets through), against a copy, or sharing the repeated corner.
void repeatedCorners(std::mt19937_64 &rng, std::vector<Pair> &out)
{
    auto withRepeat = [&](TPolygon p) {
        if (p.count == 12)
            return p;
        std::uniform_int_distribution<int> at(1, p.count);
        const int k = at(rng);
        for (int i = p.count; i >= k; --i)
            p.points[i + 1] = p.points[i];
        ++p.count;
        return p;
    };
    std::uniform_int_distribution<int> coin(0, 2);
    for (int k = 0; k < 1000; ++k) {
        const TPolygon a = withRepeat(someConvex(rng, 280));
        TPolygon b;
        switch (coin(rng)) {
        case 0: b = withRepeat(a); break;
        case 1: b = rotated(reversed(a), 1); break;
        default: {
            b = withRepeat(someConvex(rng, 520));
            std::uniform_int_distribution<int> ca(1, a.count), cb(1, b.count);
            const int l = ca(rng), m = cb(rng);
            b = translated(b, a.points[l].x - b.points[m].x, a.points[l].y - b.points[m].y);
            b.points[m] = a.points[l];
            if (m < b.count)
                b.points[m + 1] = a.points[l];
        }
        }
        out.push_back({a, b});
    }
}

// ---------------------------------------------------------------------------
// Checking one pair against the exact overlap.

struct Outcome {
    int pairs = 0, wrong = 0;
    std::vector<std::string> firstWrong;
};

// A polygon's corners with those closer than tol to their predecessor merged
// and those within tol of the line between their neighbours dropped: what is
// left are the corners one can tell apart at that tolerance.
std::vector<TPolyPoint> distinctCorners(std::vector<TPolyPoint> p, double tol)
{
    for (bool changed = true; changed && p.size() >= 3;) {
        changed = false;
        for (size_t k = 0; k < p.size() && p.size() >= 3; ++k) {
            const TPolyPoint &a = p[(k + p.size() - 1) % p.size()], &v = p[k], &b = p[(k + 1) % p.size()];
            const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
            const double off = len > 0 ? std::fabs(ex * (v.y - a.y) - ey * (v.x - a.x)) / len
                                       : std::hypot(v.x - a.x, v.y - a.y);
            if (std::hypot(v.x - a.x, v.y - a.y) <= tol || off <= tol) {
                p.erase(p.begin() + static_cast<long>(k));
                changed = true;
                break;
            }
        }
    }
    if (p.size() < 3)
        p.clear();
    return p;
}

// Checks the engine's overlap of a and b: the area against the exact area, and
// the corners of the overlap polygon against the exact overlap's corners (the
// same corners, each to within 1e-9 of the polygons' size).
void checkOne(const char *family, const TPolygon &a, const TPolygon &b, const exactref::Rational &exactArea,
              const std::vector<exactref::RPoint> &exactPoly, Outcome &o, int index, bool swapped)
{
    std::string fault;
    const double want = exactref::toDouble(exactArea);
    double size = 1;
    for (const TPolygon *p : {&a, &b})
        for (int k = 1; k <= p->count; ++k)
            size = std::max({size, std::fabs(p->points[k].x), std::fabs(p->points[k].y)});
    const double tol = 1e-9 * size;
    try {
        const double got = OverlapArea(a, b);
        std::vector<TPolyPoint> mine, truth;
        for (int k = 1; k <= overlapPoly.count; ++k)
            mine.push_back(overlapPoly.points[k]);
        for (const exactref::RPoint &p : exactPoly)
            truth.push_back({exactref::toDouble(p.x), exactref::toDouble(p.y)});
        mine = distinctCorners(mine, tol);
        truth = distinctCorners(truth, tol);
        bool sameCorners = mine.size() == truth.size();
        for (const TPolyPoint &m : mine) {
            bool near = false;
            for (const TPolyPoint &t : truth)
                near = near || std::hypot(m.x - t.x, m.y - t.y) <= 2 * tol;
            sameCorners = sameCorners && near;
        }
        // The timed run collects the candidates with the cell masks it made
        // while filling the table; the named step makes them from the stored
        // cells. Both must find the same candidates on the same edges (their
        // points may differ where the run built crossings exactly later).
        const TCandList collected = candPoints;
        CollectPoints();
        bool sameCandidates = candPoints.count == collected.count;
        for (int k = 1; sameCandidates && k <= candPoints.count; ++k)
            sameCandidates = candPoints.points[k].edgeA == collected.points[k].edgeA &&
                             candPoints.points[k].edgeB == collected.points[k].edgeB;
        char buf[160];
        if (!sameCandidates) {
            std::snprintf(buf, sizeof buf, "%d candidates collected in the run, %d by the named step",
                          collected.count, candPoints.count);
            fault = buf;
        } else if (!(std::fabs(got - want) <= 1e-9 * std::max(1.0, want))) {
            std::snprintf(buf, sizeof buf, "area %.17g, exact %.17g", got, want);
            fault = buf;
        } else if (!sameCorners) {
            std::snprintf(buf, sizeof buf, "overlap polygon of %d corners (%zu distinct), exact %zu distinct corners",
                          overlapPoly.count, mine.size(), truth.size());
            fault = buf;
        }
    } catch (const TRunError &e) {
        fault = std::string("run error \"") + e.what() + "\"";
    }
    if (fault.empty())
        return;
    ++o.wrong;
    if (o.firstWrong.size() < 5)
        o.firstWrong.push_back(std::string(family) + " #" + std::to_string(index) + (swapped ? " (B, A)" : "") +
                               ": " + fault + "\n  A = " + describe(a) + "\n  B = " + describe(b));
}

Outcome checkFamily(const char *family, const std::vector<Pair> &pairs)
{
    Outcome o;
    int index = 0;
    for (const Pair &p : pairs) {
        ++index;
        // Only pairs of accepted shapes reach the overlap computation.
        if (!CheckShape(p.a) || !CheckShape(p.b))
            continue;
        ++o.pairs;
        const std::vector<exactref::RPoint> exactPoly = exactref::overlapPolygon(p.a, p.b);
        const exactref::Rational area = exactref::overlapArea(p.a, p.b);
        checkOne(family, p.a, p.b, area, exactPoly, o, index, false);
        checkOne(family, p.b, p.a, area, exactPoly, o, index, true);
    }
    return o;
}

TEST(OverlapRobust, GeneratedFamiliesMatchTheExactArea)
{
    struct Family {
        const char *name;
        std::function<void(std::mt19937_64 &, std::vector<Pair> &)> make;
        int minPairs; // accepted pairs the family must reach
    };
    const Family families[] = {
        {"identical regular polygons", identicalRegular, 1120},
        {"identical random polygons", identicalRandom, 3000},
        {"corner of B on a corner of A", cornerOnCorner, 2000},
        {"corner of B on an edge of A", cornerOnEdge, 2000},
        {"edge of B on the line of an edge of A", edgeOnLine, 2500},
        {"rectangles sharing an edge line", sharedEdgeRectangles, 500},
        {"nearly identical polygons", nearlyIdentical, 1400},
        {"polygons with a repeated corner", repeatedCorners, 900},
    };
    std::mt19937_64 rng(kSeed);
    int total = 0;
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        std::vector<Pair> pairs;
        f.make(rng, pairs);
        const Outcome o = checkFamily(f.name, pairs);
        std::printf("%-40s %5d pairs, %d wrong\n", f.name, o.pairs, o.wrong);
        total += o.pairs;
        EXPECT_GE(o.pairs, f.minPairs) << "seed " << kSeed;
        EXPECT_EQ(o.wrong, 0) << o.wrong << " of " << o.pairs << " pairs wrong, seed " << kSeed;
        for (const std::string &w : o.firstWrong)
            ADD_FAILURE() << w;
    }
    std::printf("%-40s %5d pairs\n", "all families", total);
    EXPECT_GE(total, 10000);
}

// The overlap cases of squares, and identical and touching shapes whose
// corners are not representable exactly.
TEST(OverlapRobust, EdgeCasesMatchTheExactArea)
{
    const TPolygon square = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const TPolygon triangle = programRegular(3, 1, 0, 0, 280);
    struct Row {
        const char *name;
        TPolygon a, b;
    };
    const Row rows[] = {
        {"overlapping corner squares", square, poly({{2, 2}, {6, 2}, {6, 6}, {2, 6}})},
        {"B equal to A", square, square},
        {"B equal to A, reverse order", square, reversed(square)},
        {"B strictly inside A", square, poly({{1, 1}, {2, 1}, {2, 2}, {1, 2}})},
        {"sharing parts of two edges", square, poly({{2, 0}, {6, 0}, {6, 4}, {2, 4}})},
        {"touching along an edge", square, poly({{4, 0}, {8, 0}, {8, 4}, {4, 4}})},
        {"touching at a corner", square, poly({{4, 4}, {8, 4}, {8, 8}, {4, 8}})},
        {"far away", square, poly({{10, 10}, {14, 10}, {14, 14}, {10, 14}})},
        {"band across", square, poly({{-1, 1}, {5, 1}, {5, 3}, {-1, 3}})},
        {"start triangle against itself", triangle, triangle},
        {"start triangle against itself reversed", triangle, reversed(triangle)},
        {"start triangles", triangle, programRegular(3, 1, 0, 0, 520)},
        {"square with a repeated corner", poly({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}), square},
        {"all corners on one line", poly({{0, 0}, {1, 0}, {3, 0}, {2, 0}}), square},
        {"a line through the square", poly({{-1, 1}, {2, 2}, {5, 3}}), square},
        {"a point inside", poly({{1, 1}, {1, 1}, {1, 1}}), square},
        {"decimal corner on a decimal edge",
         poly({{0.1, 0.2}, {0.5, 1.0}, {-0.3, 1.4}}), poly({{0.3, 0.6}, {0.9, -0.4}, {1.1, 0.9}})},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(CheckShape(r.a));
        ASSERT_TRUE(CheckShape(r.b));
        Outcome o;
        const auto exactPoly = exactref::overlapPolygon(r.a, r.b);
        const auto area = exactref::overlapArea(r.a, r.b);
        checkOne(r.name, r.a, r.b, area, exactPoly, o, 0, false);
        checkOne(r.name, r.b, r.a, area, exactPoly, o, 0, true);
        for (const std::string &w : o.firstWrong)
            ADD_FAILURE() << w;
    }
}

// The shape check decides straight and nearly straight angles exactly, and
// keeps accepting the program's own regular polygons.
TEST(OverlapRobust, ShapeCheckDecidesExactly)
{
    struct Row {
        const char *name;
        TPolygon p;
        bool valid;
    };
    const double up = std::nextafter(0.5, 1.0), down = std::nextafter(0.5, 0.0);
    const Row rows[] = {
        {"corner exactly on a slanted straight line", poly({{0, 0}, {1, 0.5}, {2, 1}, {2, 3}, {0, 3}}), false},
        {"corner a unit in the last place outside", poly({{0, 0}, {1, down}, {2, 1}, {2, 3}, {0, 3}}), true},
        {"corner a unit in the last place inside", poly({{0, 0}, {1, up}, {2, 1}, {2, 3}, {0, 3}}), false},
        {"typed corner between typed neighbours",
         poly({{0.1, 0.2}, {0.3, 0.6}, {0.5, 1.0}, {-2, 3}}),
         // In doubles (0.3, 0.6) lies just off the line from (0.1, 0.2) to
         // (0.5, 1.0), on the side that makes the corner reflex.
         exactref::orient({0.1, 0.2}, {0.3, 0.6}, {0.5, 1.0}) > 0},
        {"repeated corner of a slanted triangle", poly({{0.1, 0.2}, {0.1, 0.2}, {0.9, 0.3}, {0.4, 1.7}}), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CheckShape(r.p), r.valid);
        EXPECT_EQ(CheckShape(reversed(r.p)), r.valid);
    }
    for (int n = 3; n <= 12; ++n)
        for (double s : kScales) {
            SCOPED_TRACE("regular " + std::to_string(n) + "-gon at scale " + std::to_string(s));
            EXPECT_TRUE(CheckShape(programRegular(n, s, 3 * s, -7 * s, 280)));
            EXPECT_TRUE(CheckShape(programRegular(n, s, 3 * s, -7 * s, 520)));
        }
}

// Pairs in general position (no crossing near a corner, no nearly parallel
// edges), the engine gives exactly what the steps as first written give: the
// same candidates, nodes, overlap corners and area, bit for bit, and the same
// shape verdicts.
TEST(OverlapRobust, GeneralPositionUnchangedBitForBit)
{
    auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    std::mt19937_64 rng(kSeed + 7);
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0, overlapping = 0;
    for (int k = 0; k < 2000; ++k) {
        SCOPED_TRACE("pair " + std::to_string(k) + ", seed " + std::to_string(kSeed + 7));
        const bool twelve = k >= 1000;
        const double sa = 0.5 + 19.5 * unit(rng) * unit(rng), sb = 0.5 + 19.5 * unit(rng) * unit(rng);
        const double cx = 40 * unit(rng) - 10, cy = 30 * unit(rng) - 5;
        const double reach = 0.7 * (sa + sb);
        const TPolygon a = randomConvex(rng, twelve ? 12 : corners(rng), cx, cy, sa);
        const TPolygon b = randomConvex(rng, twelve ? 12 : corners(rng), cx + reach * (2 * unit(rng) - 1),
                                        cy + reach * (2 * unit(rng) - 1), sb);
        ASSERT_EQ(CheckShape(a), faithful::FaithfulCheckShape(a));
        ASSERT_EQ(CheckShape(b), faithful::FaithfulCheckShape(b));
        if (!CheckShape(a) || !CheckShape(b))
            continue;
        ++compared;
        const double want = faithful::FaithfulOverlapArea(a, b);
        const double got = OverlapArea(a, b);
        overlapping += got > 0;
        ASSERT_TRUE(same(got, want)) << got << " against " << want;
        ASSERT_EQ(candPoints.count, faithful::work.candPoints.count);
        for (int c = 1; c <= candPoints.count; ++c) {
            const TCandPoint &m = candPoints.points[c], &f = faithful::work.candPoints.points[c];
            ASSERT_TRUE(same(m.x, f.x) && same(m.y, f.y) && m.edgeA == f.edgeA && m.edgeB == f.edgeB)
                << "candidate " << c;
        }
        ASSERT_EQ(nodePoints.count, faithful::work.nodePoints.count);
        for (int c = 1; c <= nodePoints.count; ++c) {
            const TNodePoint &m = nodePoints.points[c], &f = faithful::work.nodePoints.points[c];
            ASSERT_TRUE(same(m.x, f.x) && same(m.y, f.y) && m.tags == f.tags) << "node " << c;
        }
        ASSERT_EQ(overlapPoly.count, faithful::work.overlapPoly.count);
        for (int c = 1; c <= overlapPoly.count; ++c)
            ASSERT_TRUE(same(overlapPoly.points[c].x, faithful::work.overlapPoly.points[c].x) &&
                        same(overlapPoly.points[c].y, faithful::work.overlapPoly.points[c].y))
                << "overlap corner " << c;
    }
    EXPECT_GE(compared, 1900);
    EXPECT_GE(overlapping, 1000);
}

} // namespace
