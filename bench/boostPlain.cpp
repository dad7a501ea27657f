#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include "boostPlain.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace boostplain {

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;

struct Set {
    std::vector<BPolygon> a, b;
};
std::vector<Set> sets;

BPolygon convert(const TPolygon &P)
{
    BPolygon out;
    for (int k = 1; k <= P.count; ++k)
        bg::append(out.outer(), BPoint(P.points[k].x, P.points[k].y));
    bg::append(out.outer(), BPoint(P.points[1].x, P.points[1].y));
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
