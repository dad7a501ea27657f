/*
 * Implements the runtime's trap functions and its fixed-point number formatting. The traps each
 * throw a TRunError carrying one of the header's messages. formatFixed writes the value's decimal
 * expansion as text and rounds it digit by digit, instead of rounding the number itself.
 */
#include "runtime.h"

#include <charconv>

namespace rt {

void rangeError() { throw TRunError(kRangeCheck); }
void intOverflow() { throw TRunError(kIntOverflow); }
void invalidOp() { throw TRunError(kInvalidOp); }
void divByZero() { throw TRunError(kDivByZero); }
void fpOverflow() { throw TRunError(kOverflow); }

std::string formatFixed(Extended v, int decimals, bool leadingZero)
{
    // A NaN or infinity has no digits to show and counts as an invalid operation.
    if (!std::isfinite(v))
        invalidOp();
    // The decimal expansion with plenty of digits past the last shown one;
    // rounding then happens on this text, half away from zero.
    char buf[6000];
    // The buffer holds every integer digit of any finite extended value plus the 30 decimals.
    // decimals must stay below 30.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 30);
    std::string digits(buf, res.ptr);
    const auto point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    // 0.125 to 2 decimals: frac[2] is '5', so "012" becomes "013". The result is "0.13", or ".13"
    // without the leading zero.
    const bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals));
    std::string all = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') {
            all[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // A carry out of the top digit adds one: 9.5 to 0 decimals gives "9", which becomes "0"
        // and then "10".
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[static_cast<std::size_t>(i)];
    }
    std::string ip = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
    std::string fp = all.substr(all.size() - static_cast<std::size_t>(decimals));
    while (ip.size() > 1 && ip[0] == '0')
        ip.erase(ip.begin());
    if (ip == "0" && !leadingZero)
        ip.clear();
    // A negative value that rounds to all zeros, such as -0.0004 to 3 decimals, prints "0.000"
    // without a sign.
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !zero) ? "-" : "";
    out += ip;
    if (decimals > 0)
        out += "." + fp;
    return out;
}

} // namespace rt
