#include "exactPredicates.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <limits>

namespace exact {

namespace {

// ---------------------------------------------------------------------------
// Expansion arithmetic: a value is held exactly as a sum of doubles whose
// magnitudes increase and whose bits do not overlap. Its sign is the sign of
// its largest (last) component. Every operation here is exact as long as no
// product overflows or underflows, which safeRange() guarantees.
//
// These routines rely on each double operation being rounded to double once:
// they must not be contracted into fused multiply-adds or carried out in a
// wider format (the build uses ISO C++ mode, which keeps contraction off, and
// SSE doubles on x86-64).

// a + b = x + y exactly, x the rounded sum.
inline void twoSum(double a, double b, double &x, double &y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// d := a - b, rounded; true when that is exact.
inline bool exactDiff(double a, double b, double &d)
{
    d = a - b;
    const double bv = a - d;
    const double av = d + bv;
    return (a - av) + (bv - b) == 0;
}

// Splits a into hi + lo with at most 26 significant bits each.
inline void split(double a, double &hi, double &lo)
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const double c = splitter * a;
    hi = c - (c - a);
    lo = a - hi;
}

// a * b = x + y exactly, x the rounded product.
inline void twoProduct(double a, double b, double &x, double &y)
{
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// Room for the largest sum formed here: 12 exact products, 2 doubles each.
constexpr int kMaxProducts = 12;

struct TExpansion {
    int length = 0;
    double terms[2 * kMaxProducts];

    // Adds b, keeping the components increasing and non-overlapping; zero
    // components are dropped.
    void grow(double b)
    {
        double q = b;
        int out = 0;
        for (int i = 0; i < length; ++i) {
            double sum, err;
            twoSum(q, terms[i], sum, err);
            q = sum;
            if (err != 0)
                terms[out++] = err;
        }
        if (q != 0)
            terms[out++] = q;
        length = out;
    }

    void addProduct(double a, double b)
    {
        double x, y;
        twoProduct(a, b, x, y);
        grow(y);
        grow(x);
    }

    int sign() const
    {
        if (length == 0)
            return 0;
        return terms[length - 1] > 0 ? 1 : -1;
    }

    // Nearest value in extended precision: the components summed from the
    // smallest, so only the last additions round.
    long double approx() const
    {
        long double s = 0;
        for (int i = 0; i < length; ++i)
            s += terms[i];
        return s;
    }
};

// Coordinates whose exact products cannot overflow or underflow: zero or a
// magnitude within [2^-400, 2^400]. Products then lie within [2^-800, 2^800]
// and their rounding errors stay normal doubles.
inline bool safe(double v)
{
    const double a = std::fabs(v);
    return a == 0 || (a >= 0x1p-400 && a <= 0x1p400);
}

template <typename... T>
inline bool safeRange(T... v)
{
    return (safe(v) && ...);
}

template <typename... T>
inline bool allFinite(T... v)
{
    return (std::isfinite(v) && ...);
}

// Adds sign * orient(p, q, r) with
// orient(p, q, r) = (px qy - py qx) + (qx ry - qy rx) + (rx py - ry px), each
// product exact. sign is +1 or -1.
inline void addOrient(TExpansion &e, double sign, double px, double py, double qx, double qy, double rx, double ry)
{
    e.addProduct(sign * px, qy);
    e.addProduct(-sign * py, qx);
    e.addProduct(sign * qx, ry);
    e.addProduct(-sign * qy, rx);
    e.addProduct(sign * rx, py);
    e.addProduct(-sign * ry, px);
}

// ---------------------------------------------------------------------------
// Exact rationals for coordinates outside the safe range (values near the
// limits of double). Slow and allocating, and never reached by coordinates a
// user can type or drag.

using Rational = boost::multiprecision::cpp_rational;

inline Rational orientRational(double px, double py, double qx, double qy, double rx, double ry)
{
    const Rational Px(px), Py(py), Qx(qx), Qy(qy), Rx(rx), Ry(ry);
    return (Qx - Px) * (Ry - Py) - (Qy - Py) * (Rx - Px);
}

inline int signOf(const Rational &v) { return v.sign(); }

} // namespace

int orientSignExact(double px, double py, double qx, double qy, double rx, double ry)
{
    // The common exact zeros at no cost: a corner against an edge it belongs
    // to, or against an edge of length 0.
    if ((rx == px && ry == py) || (rx == qx && ry == qy) || (px == qx && py == qy))
        return 0;
    // Infinite and undefined coordinates have no side; the overlap steps
    // raise their own fault for them.
    if (!allFinite(px, py, qx, qy, rx, ry))
        return 0;
    if (!safeRange(px, py, qx, qy, rx, ry))
        return signOf(orientRational(px, py, qx, qy, rx, ry));
    TExpansion e;
    addOrient(e, 1, px, py, qx, qy, rx, ry);
    return e.sign();
}

int crossDetSignExact(double ax1, double ay1, double ax2, double ay2,
                      double bx1, double by1, double bx2, double by2)
{
    if (!allFinite(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2))
        return 0;
    if (!safeRange(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2)) {
        const Rational a1 = Rational(ax2) - Rational(ax1), a2 = Rational(ay2) - Rational(ay1);
        const Rational b1 = Rational(bx1) - Rational(bx2), b2 = Rational(by1) - Rational(by2);
        return signOf(a1 * b2 - b1 * a2);
    }
    // Differences that round to nothing (coordinates of similar size) leave
    // two exact products; otherwise the products are multiplied out.
    double a1, a2, b1, b2;
    if (exactDiff(ax2, ax1, a1) & exactDiff(ay2, ay1, a2) & exactDiff(bx1, bx2, b1) & exactDiff(by1, by2, b2)) {
        TExpansion d;
        d.addProduct(a1, b2);
        d.addProduct(-b1, a2);
        return d.sign();
    }
    // (ax2 - ax1)(by1 - by2) - (bx1 - bx2)(ay2 - ay1), multiplied out.
    TExpansion e;
    e.addProduct(ax2, by1);
    e.addProduct(-ax2, by2);
    e.addProduct(-ax1, by1);
    e.addProduct(ax1, by2);
    e.addProduct(-bx1, ay2);
    e.addProduct(bx1, ay1);
    e.addProduct(bx2, ay2);
    e.addProduct(-bx2, ay1);
    return e.sign();
}

long double accuratePos(double px, double py, double qx, double qy,
                   double sx, double sy, double ex, double ey)
{
    if (!allFinite(px, py, qx, qy, sx, sy, ex, ey))
        return std::numeric_limits<long double>::quiet_NaN();
    if (!safeRange(px, py, qx, qy, sx, sy, ex, ey)) {
        const Rational os = orientRational(px, py, qx, qy, sx, sy);
        const Rational oe = orientRational(px, py, qx, qy, ex, ey);
        return static_cast<long double>(Rational(os / (os - oe)));
    }
    TExpansion os, den;
    addOrient(os, 1, px, py, qx, qy, sx, sy);
    // oStart - oEnd as one exact expansion.
    addOrient(den, 1, px, py, qx, qy, sx, sy);
    addOrient(den, -1, px, py, qx, qy, ex, ey);
    return os.approx() / den.approx();
}

} // namespace exact
