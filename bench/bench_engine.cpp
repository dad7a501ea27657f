// Engine benchmark: the overlap area of two convex polygons, this engine
// against three polygon libraries and a plain convex clip, on the same seeded
// pairs in the same run. Ends with a table of ns per pair and each
// contender's time as a multiple of this engine's.
//
// "engine as first written" is the same engine with the crossing decisions
// taken from the rounded t and u (kept as the tests' oracle): the engine's
// time before those decisions were made exact.
//
// Boost.Geometry runs twice: in its default configuration, and "plain", built
// without its rescaling to an integer grid (faster and more accurate here).
//
// Sets: "3..12" (random corner counts 3 to 12 for each polygon) and "12x12"
// (both polygons with 12 corners). Every pair is in general position: corners
// at random angles on random ellipses, no three corners near one line.

#include "OvUnit.h"
#include "boostPlain.h"
#include "faithfulOverlap.h"
#include "testPolygons.h"
#include "clockUnit.h"

#include "tableReporter.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 20261212;
constexpr int kPairs = 1000;
// Each contender runs this often; the table takes its fastest run, so that a
// burst of other work on the machine does not decide a ratio.
constexpr int kRepetitions = 5;

// The table reporter, keeping the fastest of the repetitions under the
// benchmark's own name.
class FastestReporter : public TableReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        TableReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            if (const auto at = name.find("/repeats:"); at != std::string::npos)
                name.erase(at);
            const double ns = r.GetAdjustedRealTime();
            const auto it = nsPerIteration.find(name);
            nsPerIteration[name] = it == nsPerIteration.end() ? ns : std::min(it->second, ns);
        }
    }
};
// ---------------------------------------------------------------------------
// The seeded pairs.

struct Pair {
    TPolygon a, b;
};

std::vector<Pair> makeSet(std::uint64_t seed, bool twelveByTwelve)
{
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Pair> set;
    while (static_cast<int>(set.size()) < kPairs) {
        const int n = twelveByTwelve ? 12 : corners(rng);
        const int m = twelveByTwelve ? 12 : corners(rng);
        // Sizes from 0.5 to 20; B's centre within about one size of A's, so
        // most pairs overlap, some are disjoint and some nest.
        const double sa = 0.5 + 19.5 * unit(rng) * unit(rng);
        const double sb = 0.5 + 19.5 * unit(rng) * unit(rng);
        const double cx = 40 * unit(rng) - 10, cy = 30 * unit(rng) - 5;
        const double reach = 0.7 * (sa + sb);
        const double dx = reach * (2 * unit(rng) - 1), dy = reach * (2 * unit(rng) - 1);
        Pair p{randomConvex(rng, n, cx, cy, sa), randomConvex(rng, m, cx + dx, cy + dy, sb)};
        if (CheckShape(p.a) && CheckShape(p.b))
            set.push_back(p);
    }
    return set;
}

// ---------------------------------------------------------------------------
// Contenders. Each one's input is converted before timing; the timed work is
// the intersection and its area.

// The floor: O'Rourke's convex polygon intersection, O(n + m), accumulating
// the area of the output as it goes. Plain doubles, general position assumed.
struct FloorPoly {
    int n;
    double x[12], y[12];
};

FloorPoly toFloor(const TPolygon &P)
{
    FloorPoly f{};
    f.n = P.count;
    for (int k = 0; k < f.n; ++k) {
        f.x[k] = P.points[k + 1].x;
        f.y[k] = P.points[k + 1].y;
    }
    return f;
}

inline double cross3(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

inline int sgn(double v) { return (v > 0) - (v < 0); }

struct AreaAcc {
    bool any = false;
    double fx = 0, fy = 0, lx = 0, ly = 0, twice = 0;
    void add(double x, double y)
    {
        if (!any) {
            any = true;
            fx = lx = x;
            fy = ly = y;
            return;
        }
        twice += lx * y - ly * x;
        lx = x;
        ly = y;
    }
    double area() const { return std::fabs(twice + lx * fy - ly * fx) / 2; }
};

double shoelace(const double *x, const double *y, int n)
{
    double s = 0;
    for (int k = 0; k < n; ++k) {
        const int j = (k + 1) % n;
        s += x[k] * y[j] - y[k] * x[j];
    }
    return std::fabs(s) / 2;
}

bool insideConvexCCW(const double *x, const double *y, int n, const int *ord, double px, double py)
{
    for (int k = 0; k < n; ++k) {
        const int a = ord[k], b = ord[(k + 1) % n];
        if (cross3(x[a], y[a], x[b], y[b], px, py) < 0)
            return false;
    }
    return true;
}

double floorOverlap(const FloorPoly &P, const FloorPoly &Q)
{
    // Walk both polygons anticlockwise: index maps reverse a clockwise one.
    int op[12], oq[12];
    const int n = P.n, m = Q.n;
    const bool pcw = cross3(P.x[0], P.y[0], P.x[1], P.y[1], P.x[2], P.y[2]) < 0;
    const bool qcw = cross3(Q.x[0], Q.y[0], Q.x[1], Q.y[1], Q.x[2], Q.y[2]) < 0;
    for (int k = 0; k < n; ++k)
        op[k] = pcw ? n - 1 - k : k;
    for (int k = 0; k < m; ++k)
        oq[k] = qcw ? m - 1 - k : k;
    auto px = [&](int k) { return P.x[op[k]]; };
    auto py = [&](int k) { return P.y[op[k]]; };
    auto qx = [&](int k) { return Q.x[oq[k]]; };
    auto qy = [&](int k) { return Q.y[oq[k]]; };

    enum { Unknown, Pin, Qin } inflag = Unknown;
    AreaAcc acc;
    int a = 0, b = 0, aa = 0, ba = 0;
    do {
        const int a1 = (a + n - 1) % n, b1 = (b + m - 1) % m;
        const double Ax = px(a) - px(a1), Ay = py(a) - py(a1);
        const double Bx = qx(b) - qx(b1), By = qy(b) - qy(b1);
        const int crossS = sgn(Ax * By - Ay * Bx);
        const int aHB = sgn(cross3(qx(b1), qy(b1), qx(b), qy(b), px(a), py(a)));
        const int bHA = sgn(cross3(px(a1), py(a1), px(a), py(a), qx(b), qy(b)));

        // Proper crossing of the two current edges.
        const double den = Ax * By - Ay * Bx;
        if (den != 0) {
            const double s = ((qx(b1) - px(a1)) * By - (qy(b1) - py(a1)) * Bx) / den;
            const double t = ((qx(b1) - px(a1)) * Ay - (qy(b1) - py(a1)) * Ax) / den;
            if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
                if (inflag == Unknown && !acc.any) {
                    // The first crossing: both walks start their lap here.
                    aa = ba = 0;
                }
                acc.add(px(a1) + s * Ax, py(a1) + s * Ay);
                inflag = aHB > 0 ? Pin : (bHA > 0 ? Qin : inflag);
            }
        }
        if (crossS >= 0) {
            if (bHA > 0) {
                if (inflag == Pin)
                    acc.add(px(a), py(a));
                a = (a + 1) % n;
                ++aa;
            } else {
                if (inflag == Qin)
                    acc.add(qx(b), qy(b));
                b = (b + 1) % m;
                ++ba;
            }
        } else {
            if (aHB > 0) {
                if (inflag == Qin)
                    acc.add(qx(b), qy(b));
                b = (b + 1) % m;
                ++ba;
            } else {
                if (inflag == Pin)
                    acc.add(px(a), py(a));
                a = (a + 1) % n;
                ++aa;
            }
        }
    } while ((aa < n || ba < m) && aa < 2 * n && ba < 2 * m);

    if (inflag != Unknown)
        return acc.area();
    // No crossing: one inside the other, or apart.
    if (insideConvexCCW(Q.x, Q.y, m, oq, P.x[0], P.y[0]))
        return shoelace(P.x, P.y, n);
    if (insideConvexCCW(P.x, P.y, n, op, Q.x[0], Q.y[0]))
        return shoelace(Q.x, Q.y, m);
    return 0;
}

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;

BPolygon toBoost(const TPolygon &P)
{
    BPolygon out;
    for (int k = 1; k <= P.count; ++k)
        bg::append(out.outer(), BPoint(P.points[k].x, P.points[k].y));
    bg::append(out.outer(), BPoint(P.points[1].x, P.points[1].y));
    bg::correct(out);
    return out;
}

double boostOverlap(const BPolygon &a, const BPolygon &b)
{
    std::vector<BPolygon> out;
    bg::intersection(a, b, out);
    double s = 0;
    for (const BPolygon &p : out)
        s += bg::area(p);
    return s;
}

GEOSContextHandle_t geosContext = nullptr;

GEOSGeometry *toGeos(const TPolygon &P)
{
    GEOSCoordSequence *seq = GEOSCoordSeq_create_r(geosContext, P.count + 1, 2);
    for (int k = 0; k <= P.count; ++k) {
        const TPolyPoint &p = P.points[k < P.count ? k + 1 : 1];
        GEOSCoordSeq_setXY_r(geosContext, seq, k, p.x, p.y);
    }
    GEOSGeometry *ring = GEOSGeom_createLinearRing_r(geosContext, seq);
    return GEOSGeom_createPolygon_r(geosContext, ring, nullptr, 0);
}

double geosOverlap(const GEOSGeometry *a, const GEOSGeometry *b)
{
    GEOSGeometry *g = GEOSIntersection_r(geosContext, a, b);
    double area = 0;
    if (g != nullptr) {
        GEOSArea_r(geosContext, g, &area);
        GEOSGeom_destroy_r(geosContext, g);
    }
    return area;
}

// Clipper works on integers: coordinates are scaled by 2^30 and rounded.
constexpr double kClipperScale = 1073741824.0;

ClipperLib::Path toClipper(const TPolygon &P)
{
    ClipperLib::Path path;
    for (int k = 1; k <= P.count; ++k)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(P.points[k].x * kClipperScale)),
                          static_cast<ClipperLib::cInt>(std::llround(P.points[k].y * kClipperScale)));
    return path;
}

double clipperOverlap(const ClipperLib::Path &a, const ClipperLib::Path &b)
{
    ClipperLib::Clipper c;
    c.AddPath(a, ClipperLib::ptSubject, true);
    c.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double s = 0;
    for (const ClipperLib::Path &p : out)
        s += ClipperLib::Area(p);
    return std::fabs(s) / (kClipperScale * kClipperScale);
}

// ---------------------------------------------------------------------------
// One prepared set: the pairs in every contender's own form.

struct Prepared {
    std::string name;
    std::vector<Pair> pairs;
    std::vector<FloorPoly> fa, fb;
    std::vector<BPolygon> ba, bb;
    std::vector<GEOSGeometry *> ga, gb;
    std::vector<ClipperLib::Path> ca, cb;
    size_t plainSet = 0;
};

Prepared prepare(const std::string &name, std::vector<Pair> pairs)
{
    Prepared p;
    p.name = name;
    p.pairs = std::move(pairs);
    for (const Pair &q : p.pairs) {
        p.fa.push_back(toFloor(q.a));
        p.fb.push_back(toFloor(q.b));
        p.ba.push_back(toBoost(q.a));
        p.bb.push_back(toBoost(q.b));
        p.ga.push_back(toGeos(q.a));
        p.gb.push_back(toGeos(q.b));
        p.ca.push_back(toClipper(q.a));
        p.cb.push_back(toClipper(q.b));
    }
    std::vector<TPolygon> a, b;
    for (const Pair &q : p.pairs) {
        a.push_back(q.a);
        b.push_back(q.b);
    }
    p.plainSet = boostplain::prepare(a, b);
    return p;
}

struct Contender {
    std::string name;
    double tolerance; // relative (absolute below 1) agreement with this engine
    std::function<double(const Prepared &, size_t)> area;
};

std::vector<Contender> contenders()
{
    return {
        {"engine", 0, [](const Prepared &s, size_t k) { return OverlapArea(s.pairs[k].a, s.pairs[k].b); }},
        // The same steps with the crossing decisions taken from the rounded t
        // and u, as first written: the engine's time before they were made
        // exact. The same areas on these pairs bit for bit, except one tiny
        // overlap (2e-7) where the point as first written lies a unit in the
        // last place off and its area 3.6e-12 off; the engine's is right.
        {"engine as first written", 1e-11,
         [](const Prepared &s, size_t k) { return faithful::FaithfulOverlapArea(s.pairs[k].a, s.pairs[k].b); }},
        {"floor (convex clip)", 1e-9, [](const Prepared &s, size_t k) { return floorOverlap(s.fa[k], s.fb[k]); }},
        // Clipper works on coordinates rounded to multiples of 2^-30.
        {"Clipper", 1e-6, [](const Prepared &s, size_t k) { return clipperOverlap(s.ca[k], s.cb[k]); }},
        // Boost.Geometry 1.74 by default snaps its input to an integer grid for
        // robustness, which costs it about six digits on these pairs.
        {"Boost.Geometry", 1e-5, [](const Prepared &s, size_t k) { return boostOverlap(s.ba[k], s.bb[k]); }},
        {"Boost.Geometry plain", 1e-9, [](const Prepared &s, size_t k) { return boostplain::overlap(s.plainSet, k); }},
        {"GEOS", 1e-9, [](const Prepared &s, size_t k) { return geosOverlap(s.ga[k], s.gb[k]); }},
    };
}

// Every contender must agree with this engine on every pair before anything is
// timed; a disagreement is printed and fails the run.
bool agree(const Prepared &set, const std::vector<Contender> &list)
{
    bool ok = true;
    for (size_t k = 0; k < set.pairs.size(); ++k) {
        const double ref = list[0].area(set, k);
        for (size_t c = 1; c < list.size(); ++c) {
            const double v = list[c].area(set, k);
            const double tol = list[c].tolerance * std::max(1.0, std::fabs(ref));
            if (!(std::fabs(v - ref) <= tol)) {
                std::printf("disagreement in set %s, pair %zu: engine %.17g, %s %.17g\n", set.name.c_str(), k, ref,
                            list[c].name.c_str(), v);
                ok = false;
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Timing and the table.

std::vector<Prepared> *sets = nullptr;

void registerAll(const std::vector<Contender> &list)
{
    for (size_t s = 0; s < sets->size(); ++s)
        for (const Contender &c : list) {
            const std::string name = c.name + "/" + (*sets)[s].name;
            benchmark::RegisterBenchmark(name.c_str(), [s, area = c.area](benchmark::State &state) {
                const Prepared &set = (*sets)[s];
                const size_t n = set.pairs.size();
                for (auto _ : state)
                    for (size_t k = 0; k < n; ++k)
                        benchmark::DoNotOptimize(area(set, k));
                state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
            })->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
        }

    // Regular 12-gons, the largest shape the check sees: one near the origin,
    // and a small one far from it (5 units across, 1e8 out). Where the
    // crossing table's shared error bound (it grows with the largest
    // coordinate) leaves every side open, each side's own bound must still
    // decide it, or the check runs every side through the exact sums.
    const auto regular12 = [](double cx, double cy, double r) {
        TPolygon p{};
        p.count = 12;
        for (int k = 0; k < 12; ++k)
            p.points[k + 1] = {cx + r * std::cos(2 * M_PI * k / 12), cy + r * std::sin(2 * M_PI * k / 12)};
        return p;
    };
    static const TPolygon gon = regular12(14, 13, 10);
    static const TPolygon farGon = regular12(1e8, 1e8, 2.5);
    for (const auto &[name, polygon] :
         {std::pair{"CheckShape/12-gon", &gon}, std::pair{"CheckShape/12-gon far out", &farGon}})
        benchmark::RegisterBenchmark(name, [polygon](benchmark::State &state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(CheckShape(*polygon));
        });
    benchmark::RegisterBenchmark("ReadCycles", [](benchmark::State &state) {
        TCycleCount c;
        for (auto _ : state) {
            ReadCycles(c);
            benchmark::DoNotOptimize(c);
        }
    });
}

void printTable(const TableReporter &rep, const std::vector<Contender> &list)
{
    auto perPair = [&](const std::string &contender, const Prepared &set) {
        const auto it = rep.nsPerIteration.find(contender + "/" + set.name);
        // Registered in microseconds per iteration (the whole set).
        return it == rep.nsPerIteration.end() ? NAN : it->second * 1000.0 / set.pairs.size();
    };
    std::printf("\nOverlap area per pair (seed %llu, %d pairs per set), measured in this run:\n\n",
                static_cast<unsigned long long>(kSeed), kPairs);
    std::printf("%-22s", "contender");
    for (const Prepared &s : *sets)
        std::printf(" %11s %9s", (s.name + " ns").c_str(), "x engine");
    std::printf("\n");
    for (const Contender &c : list) {
        std::printf("%-22s", c.name.c_str());
        for (const Prepared &s : *sets) {
            const double ns = perPair(c.name, s);
            std::printf(" %11.0f %9.2f", ns, ns / perPair(list[0].name, s));
        }
        std::printf("\n");
    }
    // The fastest library and the floor, against this engine.
    for (const Prepared &s : *sets) {
        const double engine = perPair(list[0].name, s);
        double fastest = INFINITY;
        std::string fastestName;
        for (const Contender &c : list) {
            const bool library = c.name != list[0].name && c.name.rfind("engine", 0) != 0 && c.name.rfind("floor", 0) != 0;
            if (library && perPair(c.name, s) < fastest) {
                fastest = perPair(c.name, s);
                fastestName = c.name;
            }
        }
        std::printf("set %s: the fastest library (%s) takes %.2f x the engine's time; the floor %.2f x\n",
                    s.name.c_str(), fastestName.c_str(), fastest / engine, perPair("floor (convex clip)", s) / engine);
    }
    const auto shape = rep.nsPerIteration.find("CheckShape/12-gon");
    const auto cycles = rep.nsPerIteration.find("ReadCycles");
    if (shape != rep.nsPerIteration.end())
        std::printf("\nCheckShape on a regular 12-gon: %.0f ns\n", shape->second);
    const auto farShape = rep.nsPerIteration.find("CheckShape/12-gon far out");
    if (shape != rep.nsPerIteration.end() && farShape != rep.nsPerIteration.end())
        std::printf("CheckShape on a 12-gon 5 units across, 1e8 from the origin: %.0f ns (%.2f x)\n",
                    farShape->second, farShape->second / shape->second);
    if (cycles != rep.nsPerIteration.end())
        std::printf("ReadCycles: %.1f ns\n", cycles->second);
}

} // namespace

int main(int argc, char **argv)
{
    geosContext = GEOS_init_r();
    std::vector<Prepared> built;
    built.push_back(prepare("3..12", makeSet(kSeed, false)));
    built.push_back(prepare("12x12", makeSet(kSeed + 1, true)));
    sets = &built;

    const std::vector<Contender> list = contenders();
    bool ok = true;
    for (const Prepared &s : built)
        ok = agree(s, list) && ok;
    if (!ok) {
        std::printf("the contenders disagree on the areas: no timing\n");
        return 1;
    }
    std::printf("all %zu contenders agree on the areas of all pairs\n", list.size());

    benchmark::Initialize(&argc, argv);
    registerAll(list);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter, list);
    benchmark::Shutdown();

    for (Prepared &s : built)
        for (size_t k = 0; k < s.pairs.size(); ++k) {
            GEOSGeom_destroy_r(geosContext, s.ga[k]);
            GEOSGeom_destroy_r(geosContext, s.gb[k]);
        }
    GEOS_finish_r(geosContext);
    return 0;
}
