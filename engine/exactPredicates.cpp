#include "exactPredicates.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// Exact integers for everything the expansions above cannot hold: coordinates
// near the limits of double, and the products of three coordinates that a
// meeting point's coordinates need.
//
// Every finite double is m 2^e with an integer m of at most 53 bits. The
// values of one computation are written over a common base 2^E, E the lowest
// e among them, as integers m 2^(e - E) of at most 2100 bits; their products
// of three are then below 6400 bits. The integers have a fixed size and live
// on the stack: no memory is requested, whatever the coordinates.

template <unsigned Bits>
using TFixedInt = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<
    Bits, Bits, boost::multiprecision::signed_magnitude, boost::multiprecision::unchecked, void>>;
using BigInt = TFixedInt<6656>;
// Values within 2^180 of each other (the usual case) fit a much smaller
// integer, which is quicker to make and to work with.
using SmallInt = TFixedInt<768>;
constexpr int kSmallSpan = 180;

// The exponent of the lowest bit of v's significand (v finite, not 0).
inline int lowExponent(double v)
{
    int k;
    std::frexp(v, &k);
    return k - 53;
}

// The common base of the values: the lowest low exponent among those not 0.
template <typename... T>
inline int baseExponent(T... v)
{
    int base = 1 << 20;
    ((v != 0 ? base = std::min(base, lowExponent(v)) : 0), ...);
    return base;
}

// The number of bits the values take over the base.
template <typename... T>
inline int spanOver(int base, T... v)
{
    int top = base;
    ((v != 0 ? top = std::max(top, lowExponent(v) + 53) : 0), ...);
    return top - base;
}

// v / 2^base as an integer.
template <typename Int = BigInt>
inline Int scaled(double v, int base)
{
    if (v == 0)
        return 0;
    int k;
    const double f = std::frexp(v, &k);
    Int r = static_cast<long long>(std::ldexp(f, 53));
    r <<= static_cast<unsigned>(k - 53 - base);
    return r;
}

// q 2^exp, q of at most 128 bits with sticky set when bits below q were lost,
// rounded to the nearest double (ties to even, subnormal results rounded at
// their own last place). Returned in extended precision, so that a value
// beyond the range of doubles still comes back (rounded to 53 bits) for the
// caller's overflow check.
long double roundToDouble(unsigned __int128 q, bool sticky, int exp)
{
    if (q == 0)
        return 0;
    int length = 0;
    for (unsigned __int128 v = q; v != 0; v >>= 1)
        ++length;
    const int top = exp + length - 1;
    const int low = std::max(top - 52, -1074);
    const int drop = low - exp;
    if (drop <= 0)
        return std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(q)), exp);
    if (drop > length)
        return 0; // below half the smallest subnormal
    unsigned __int128 mant = q >> drop;
    const unsigned __int128 rest = q & ((static_cast<unsigned __int128>(1) << drop) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mant & 1) != 0)))
        ++mant;
    return std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(mant)), low);
}

// num / den 2^exp rounded to the nearest double (den not 0).
template <typename Int>
long double roundQuotient(Int num, Int den, int exp)
{
    const bool negative = (num < 0) != (den < 0);
    num = abs(num);
    den = abs(den);
    if (num == 0)
        return 0;
    // A quotient of 66 or 67 bits, so that the rounding bits are all there.
    const int shift = 66 - (static_cast<int>(msb(num)) - static_cast<int>(msb(den)));
    if (shift > 0)
        num <<= static_cast<unsigned>(shift);
    else
        den <<= static_cast<unsigned>(-shift);
    Int q, r;
    divide_qr(num, den, q, r);
    const std::uint64_t lo = static_cast<std::uint64_t>(q & Int(~std::uint64_t(0)));
    const std::uint64_t hi = static_cast<std::uint64_t>(q >> 64);
    const unsigned __int128 q128 = (static_cast<unsigned __int128>(hi) << 64) | lo;
    const long double v = roundToDouble(q128, r != 0, exp - shift);
    return negative ? -v : v;
}

// orient(p, q, r) over the base.
template <typename Int>
inline Int orientScaled(const Int &px, const Int &py, const Int &qx, const Int &qy, const Int &rx, const Int &ry)
{
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
}

template <typename Int>
inline int signOf(const Int &v)
{
    return v.sign();
}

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
    if (!safeRange(px, py, qx, qy, rx, ry)) {
        const int e = baseExponent(px, py, qx, qy, rx, ry);
        return signOf(orientScaled(scaled(px, e), scaled(py, e), scaled(qx, e), scaled(qy, e), scaled(rx, e),
                                   scaled(ry, e)));
    }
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
        const int e = baseExponent(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
        const BigInt a1 = scaled(ax2, e) - scaled(ax1, e), a2 = scaled(ay2, e) - scaled(ay1, e);
        const BigInt b1 = scaled(bx1, e) - scaled(bx2, e), b2 = scaled(by1, e) - scaled(by2, e);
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
        const int e = baseExponent(px, py, qx, qy, sx, sy, ex, ey);
        const BigInt Px = scaled(px, e), Py = scaled(py, e), Qx = scaled(qx, e), Qy = scaled(qy, e);
        const BigInt os = orientScaled(Px, Py, Qx, Qy, scaled(sx, e), scaled(sy, e));
        const BigInt oe = orientScaled(Px, Py, Qx, Qy, scaled(ex, e), scaled(ey, e));
        return roundQuotient(os, os - oe, 0);
    }
    TExpansion os, den;
    addOrient(os, 1, px, py, qx, qy, sx, sy);
    // oStart - oEnd as one exact expansion.
    addOrient(den, 1, px, py, qx, qy, sx, sy);
    addOrient(den, -1, px, py, qx, qy, ex, ey);
    return os.approx() / den.approx();
}

namespace {

template <typename Int>
void meetingPointIn(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                    int e, long double &x, long double &y)
{
    // With oS = orient(B1, B2, A1) and oE = orient(B1, B2, A2), the lines
    // meet at A1 + oS / (oS - oE) (A2 - A1) = (oS A2 - oE A1) / (oS - oE).
    const Int Ax1 = scaled<Int>(ax1, e), Ay1 = scaled<Int>(ay1, e), Ax2 = scaled<Int>(ax2, e),
              Ay2 = scaled<Int>(ay2, e);
    const Int Bx1 = scaled<Int>(bx1, e), By1 = scaled<Int>(by1, e), Bx2 = scaled<Int>(bx2, e),
              By2 = scaled<Int>(by2, e);
    const Int os = orientScaled(Bx1, By1, Bx2, By2, Ax1, Ay1);
    const Int oe = orientScaled(Bx1, By1, Bx2, By2, Ax2, Ay2);
    const Int den = os - oe;
    x = roundQuotient<Int>(os * Ax2 - oe * Ax1, den, e);
    y = roundQuotient<Int>(os * Ay2 - oe * Ay1, den, e);
}

template <typename Int>
long double fanAreaIn(const double *xs, const double *ys, int n, bool signedFan, int e)
{
    const Int px = scaled<Int>(xs[0], e), py = scaled<Int>(ys[0], e);
    Int qx = scaled<Int>(xs[1], e), qy = scaled<Int>(ys[1], e);
    Int sum = 0;
    for (int k = 2; k < n; ++k) {
        const Int rx = scaled<Int>(xs[k], e), ry = scaled<Int>(ys[k], e);
        const Int o = orientScaled(px, py, qx, qy, rx, ry);
        if (signedFan)
            sum += o;
        else
            sum += abs(o);
        qx = rx;
        qy = ry;
    }
    // Twice the area, over the base squared.
    return roundQuotient<Int>(abs(sum), 1, 2 * e - 1);
}

} // namespace

void meetingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2,
                  long double &x, long double &y)
{
    const int e = baseExponent(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
    if (spanOver(e, ax1, ay1, ax2, ay2, bx1, by1, bx2, by2) <= kSmallSpan)
        meetingPointIn<SmallInt>(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, e, x, y);
    else
        meetingPointIn<BigInt>(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, e, x, y);
}

long double fanArea(const double *xs, const double *ys, int n, bool signedFan)
{
    int e = 1 << 20;
    for (int k = 0; k < n; ++k)
        e = std::min(e, baseExponent(xs[k], ys[k]));
    if (e == 1 << 20)
        return 0; // every corner at the origin
    int span = 0;
    for (int k = 0; k < n; ++k)
        span = std::max(span, spanOver(e, xs[k], ys[k]));
    return span <= kSmallSpan ? fanAreaIn<SmallInt>(xs, ys, n, signedFan, e)
                              : fanAreaIn<BigInt>(xs, ys, n, signedFan, e);
}

// ---------------------------------------------------------------------------
// Meeting points in double-double precision: a value is an unevaluated sum
// hi + lo of two doubles, good to about 2^-104 of its magnitude per
// operation.

namespace {

struct TDD {
    double hi, lo;
};

inline TDD quickSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a - b exactly.
inline TDD ddDiff(double a, double b)
{
    double x, y;
    twoSum(a, -b, x, y);
    return {x, y};
}

inline TDD ddAdd(const TDD &a, const TDD &b)
{
    double s, e;
    twoSum(a.hi, b.hi, s, e);
    return quickSum(s, e + (a.lo + b.lo));
}

inline TDD ddNeg(const TDD &a) { return {-a.hi, -a.lo}; }

inline TDD ddMul(const TDD &a, const TDD &b)
{
    double p, e;
    twoProduct(a.hi, b.hi, p, e);
    return quickSum(p, e + (a.hi * b.lo + a.lo * b.hi));
}

inline TDD ddDiv(const TDD &a, const TDD &b)
{
    const double q1 = a.hi / b.hi;
    const TDD r = ddAdd(a, ddNeg(ddMul({q1, 0}, b)));
    const double q2 = r.hi / b.hi;
    return quickSum(q1, q2);
}

} // namespace

TNearPoint nearMeetingPoint(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                            double by2)
{
    TNearPoint out{0, 0, 0, 0, std::numeric_limits<double>::infinity()};
    if (!allFinite(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2) || !safeRange(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2))
        return out;
    // oS = orient(B1, B2, A1), oE = orient(B1, B2, A2); the point is
    // A1 + oS / (oS - oE) (A2 - A1). The differences are exact.
    const TDD ex = ddDiff(bx2, bx1), ey = ddDiff(by2, by1);
    const TDD sl = ddMul(ex, ddDiff(ay1, by1)), sr = ddMul(ey, ddDiff(ax1, bx1));
    const TDD el = ddMul(ex, ddDiff(ay2, by1)), er = ddMul(ey, ddDiff(ax2, bx1));
    const TDD os = ddAdd(sl, ddNeg(sr)), oe = ddAdd(el, ddNeg(er));
    const TDD den = ddAdd(os, ddNeg(oe));
    if (den.hi == 0)
        return out;
    const TDD t = ddDiv(os, den);
    const TDD dx = ddDiff(ax2, ax1), dy = ddDiff(ay2, ay1);
    const TDD x = ddAdd({ax1, 0}, ddMul(t, dx)), y = ddAdd({ay1, 0}, ddMul(t, dy));
    // Each operation is within 2^-100 of its terms' magnitudes: the
    // orientations within 2^-99 of their products' weight w, their
    // difference within 2^-98 w, t within 2^-97 (w / |den|) (1 + |t|), the
    // point within that times the edge's length, plus 2^-100 of the terms
    // of the last sum.
    const double w = (std::fabs(sl.hi) + std::fabs(sr.hi)) + (std::fabs(el.hi) + std::fabs(er.hi));
    const double len = std::max(std::fabs(dx.hi), std::fabs(dy.hi));
    const double at = std::max(std::max(std::fabs(ax1), std::fabs(ay1)), std::max(std::fabs(x.hi), std::fabs(y.hi)));
    out = {x.hi, x.lo, y.hi, y.lo,
           0x1p-96 * (w / std::fabs(den.hi)) * (1 + std::fabs(t.hi)) * len + 0x1p-99 * (len * std::fabs(t.hi) + at)};
    if (!(out.err < std::numeric_limits<double>::infinity()))
        out.err = std::numeric_limits<double>::infinity();
    return out;
}

} // namespace exact
