#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include "boostPlain.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/register/point.hpp>

namespace boostplain {

// A point type of this file's own. The macro above changes the bodies of
// Boost.Geometry's templates but not their names; with the library's own
// point type, bench_engine.cpp (rescaling on) would instantiate the same
// templates under the same names, and the linker would keep one of the two
// configurations for both contenders. With this type every template this
// file instantiates has a name of its own.
struct TPlainPoint {
    double x, y;
};

} // namespace boostplain

BOOST_GEOMETRY_REGISTER_POINT_2D(boostplain::TPlainPoint, double, boost::geometry::cs::cartesian, x, y)

namespace boostplain {

namespace {

namespace bg = boost::geometry;
using BPolygon = bg::model::polygon<TPlainPoint>;

struct Set {
    std::vector<BPolygon> a, b;
};
std::vector<Set> sets;

BPolygon convert(const TPolygon &P)
{
    BPolygon out;
    for (int k = 1; k <= P.count; ++k)
        out.outer().push_back({P.points[k].x, P.points[k].y});
    out.outer().push_back(out.outer().front());
    bg::correct(out);
    return out;
}

} // namespace

std::size_t prepare(const std::vector<TPolygon> &a, const std::vector<TPolygon> &b)
{
    Set s;
    for (const TPolygon &p : a)
        s.a.push_back(convert(p));
    for (const TPolygon &p : b)
        s.b.push_back(convert(p));
    sets.push_back(std::move(s));
    return sets.size() - 1;
}

double overlap(std::size_t s, std::size_t k)
{
    std::vector<BPolygon> out;
    bg::intersection(sets[s].a[k], sets[s].b[k], out);
    double area = 0;
    for (const BPolygon &p : out)
        area += bg::area(p);
    return area;
}

} // namespace boostplain
