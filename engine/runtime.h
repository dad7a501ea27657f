// Runtime conventions shared by every unit of the program.
//
// - Extended: the type that carries intermediate results. It is the x87 80-bit
//   format (64-bit mantissa); a value is "kept" by rounding it to double with
//   keep(), which also traps the floating-point faults a kept value can show.
// - TArray: fixed-size arrays indexed from their declared lower bound; every
//   index is checked against the declared bounds, not against a count in use.
// - TRunError: the one exception type of failed checks. Its text is the
//   runtime's message ("Range check error", ...), which the application's
//   general error handler shows in a message box before the program goes on.
// - Number texts: "." as decimal separator whatever the locale.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

static_assert(std::numeric_limits<long double>::digits == 64,
              "Areolith needs an 80-bit extended long double (64-bit mantissa)");

using Extended = long double;

class TRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace rt {

inline constexpr const char *kRangeCheck = "Range check error";
inline constexpr const char *kIntOverflow = "Integer overflow";
inline constexpr const char *kInvalidOp = "Invalid floating point operation";
inline constexpr const char *kDivByZero = "Floating point division by zero";
inline constexpr const char *kOverflow = "Floating point overflow";

[[noreturn]] void rangeError();
[[noreturn]] void intOverflow();
[[noreturn]] void invalidOp();
[[noreturn]] void divByZero();
[[noreturn]] void fpOverflow();

// Rounds an extended intermediate to the double that is kept. A NaN is an
// invalid operation; a finite value too large for a double overflows.
inline double keep(Extended v)
{
    const double d = static_cast<double>(v);
    if (std::isfinite(d)) [[likely]]
        return d;
    if (std::isnan(v))
        invalidOp();
    fpOverflow();
}

// Checked division in extended precision: 0/0 is invalid, x/0 divides by zero.
inline Extended divide(Extended num, Extended den)
{
    if (den == 0) {
        if (num == 0 || std::isnan(num))
            invalidOp();
        divByZero();
    }
    return num / den;
}

// Truncation toward zero into a 64-bit integer, then into 32 bits: a value that
// is not finite or does not fit 64 bits is an invalid operation; one that fits
// 64 but not 32 bits is a range error.
inline std::int64_t trunc64(Extended v)
{
    constexpr Extended limit = 9223372036854775808.0L; // 2^63
    if (!(v > -limit - 1 && v < limit))
        invalidOp();
    return static_cast<std::int64_t>(v);
}

inline std::int32_t toInt32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        rangeError();
    return static_cast<std::int32_t>(v);
}

inline std::int32_t trunc32(Extended v) { return toInt32(trunc64(v)); }

// Checked narrowing of an integer into a smaller integer type.
template <typename To, typename From>
inline To narrow(From v)
{
    if (!std::in_range<To>(v))
        rangeError();
    return static_cast<To>(v);
}

// Checked 32-bit integer arithmetic.
inline std::int32_t add(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        intOverflow();
    return r;
}
inline std::int32_t sub(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r))
        intOverflow();
    return r;
}
inline std::int32_t mul(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r))
        intOverflow();
    return r;
}

// Number texts, always with "." as decimal separator and no digit grouping.
// Rounding is half away from zero on the value's decimal expansion; a value
// that rounds to zero carries no minus sign.
std::string formatFixed(Extended v, int decimals, bool leadingZero);

// "#0.000": at least one integer digit, exactly three decimals.
inline std::string format3(Extended v) { return formatFixed(v, 3, true); }
// "######": rounded to a whole number, plain digits ("0" for a value below 0.5).
inline std::string formatWhole(Extended v) { return formatFixed(v, 0, true); }
// "####.00": two decimals, no integer digit for values below 1 (".50").
inline std::string formatRate(Extended v) { return formatFixed(v, 2, false); }

} // namespace rt

// Fixed-size array indexed Lo..Hi; every access through operator[] is checked
// against these declared bounds. unchecked() is for loops whose bounds have
// already been checked once, outside the loop.
template <typename T, int Lo, int Hi>
struct TArray {
    static_assert(Hi >= Lo);
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr int size = Hi - Lo + 1;

    T items[size];

    T &operator[](int i)
    {
        if (i < Lo || i > Hi) [[unlikely]]
            rt::rangeError();
        return items[i - Lo];
    }
    const T &operator[](int i) const
    {
        if (i < Lo || i > Hi) [[unlikely]]
            rt::rangeError();
        return items[i - Lo];
    }
    T &unchecked(int i) { return items[i - Lo]; }
    const T &unchecked(int i) const { return items[i - Lo]; }
};
