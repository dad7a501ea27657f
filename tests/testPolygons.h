// Polygons for the engine's tests and benchmark: written out corner by corner,
// reversed, and seeded random convex ones (the overlap tests and the
// benchmark draw the same shapes from the same seed).
#pragma once

#include "OvUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

// A polygon of the given corners, in their order.
inline TPolygon poly(std::initializer_list<TPolyPoint> corners)
{
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(corners.size());
    int i = 1;
    for (const TPolyPoint &c : corners)
        p.points[i++] = c;
    return p;
}

// The same corners in the opposite order.
inline TPolygon reversed(const TPolygon &p)
{
    TPolygon r = p;
    for (int i = 1; i <= p.count; ++i)
        r.points[i] = p.points[p.count + 1 - i];
    return r;
}

// A 12-corner polygon whose corners alternate between two points: every edge
// lies on one line, so the shape check lets it through.
inline TPolygon zigzag(TPolyPoint p, TPolyPoint q)
{
    TPolygon z{};
    z.count = 12;
    for (int i = 1; i <= 12; ++i)
        z.points[i] = (i % 2 == 1) ? p : q;
    return z;
}

// The corners as text for failure messages, exactly (hex floats).
inline std::string describe(const TPolygon &p)
{
    std::string s;
    char buf[96];
    for (int i = 1; i <= p.count; ++i) {
        std::snprintf(buf, sizeof buf, "%s(%a, %a)", i > 1 ? ", " : "", p.points[i].x, p.points[i].y);
        s += buf;
    }
    return s;
}

// A convex polygon of n corners on a random ellipse at random angles, at
// least a twelfth of the mean gap apart, in either corner order.
inline TPolygon randomConvex(std::mt19937_64 &rng, int n, double cx, double cy, double size)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double rx = size * (0.4 + 0.6 * unit(rng));
    const double ry = size * (0.4 + 0.6 * unit(rng));
    const double phi = 2 * M_PI * unit(rng);
    std::vector<double> ang;
    const double minGap = 2 * M_PI / n / 12;
    while (static_cast<int>(ang.size()) < n) {
        const double x = 2 * M_PI * unit(rng);
        bool ok = true;
        for (double y : ang) {
            const double d = std::fabs(x - y);
            ok = ok && std::min(d, 2 * M_PI - d) >= minGap;
        }
        if (ok)
            ang.push_back(x);
    }
    std::sort(ang.begin(), ang.end());
    if (unit(rng) < 0.5)
        std::reverse(ang.begin(), ang.end());
    TPolygon p{};
    p.count = static_cast<std::uint8_t>(n);
    for (int k = 0; k < n; ++k) {
        const double ex = rx * std::cos(ang[k]), ey = ry * std::sin(ang[k]);
        p.points[k + 1] = {cx + ex * std::cos(phi) - ey * std::sin(phi), cy + ex * std::sin(phi) + ey * std::cos(phi)};
    }
    return p;
}
