#include "core/text/formattedstring.h"

#include "core/text/numbertext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvel {
namespace {

// Digits of a whole number given as a double of at most 2^53 in magnitude (integer conversion: the
// tables format tens of thousands of numbers per refresh, and printf's float path is slow).
std::string wholeDigits(double magnitude)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(magnitude)).ptr;
    return std::string(buf, end);
}

// Scientific form of m with `decimals` decimals: "1.23E-5", "-4E-7" (no padding of the exponent).
std::string scientific(double m, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", decimals, m);
    std::string text(buf);
    const auto e = text.find('E');
    if (e == std::string::npos || e + 2 >= text.size())
        return text;
    std::size_t digits = e + 2; // after the exponent's sign
    while (digits + 1 < text.size() && text[digits] == '0')
        ++digits;
    return text.substr(0, e + 2) + text.substr(digits);
}

// 10^n for whole n, the very values std::pow gives, looked up for the common exponents: the tables
// format tens of thousands of numbers per refresh.
double powerOfTen(double n)
{
    constexpr int low = -40, high = 40;
    static const auto table = [] {
        std::array<double, high - low + 1> t{};
        for (int i = low; i <= high; ++i)
            t[static_cast<std::size_t>(i - low)] = std::pow(10.0, static_cast<double>(i));
        return t;
    }();
    if (n >= low && n <= high)
        return table[static_cast<std::size_t>(static_cast<int>(n) - low)];
    return std::pow(10.0, n);
}

} // namespace

std::string formattedString(double x, int significantDigits)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x > 0 ? "inf" : "-inf";
    const long long d = significantDigits;

    // Decimal exponent from natural logarithms (1000 comes out as 2, 10^6 as 5, 0.001 as -3).
    const double quotient = x == 0 ? -1.0 : std::log(std::fabs(x)) / std::log(10.0);
    long long e = static_cast<long long>(std::floor(quotient));
    double places = static_cast<double>(d - e - 1);
    double p = powerOfTen(places);
    double k = std::round(x * p);
    // The exponent of the rounded value: rounding may carry into the next power of ten (9.996 to 10.0), and
    // the logarithms may give an exponent one too low (1000 as 2). Either way the digits are one too many,
    // so the value is rounded again at the next exponent. The scientific form writes its own exponent.
    if (e > -5 && d >= 1 && std::fabs(k) >= powerOfTen(static_cast<double>(d))) {
        ++e;
        places = static_cast<double>(d - e - 1);
        p = powerOfTen(places);
        k = std::round(x * p);
    }
    // The rounded value as a whole number; beyond 2^53 (only for absurd digit counts, or magnitudes below
    // 1e-305 where the scale overflows) no exact integer exists.
    const bool exact = std::isfinite(k) && std::fabs(k) <= 9007199254740992.0;

    if (e > d - 2) {
        // Whole number: the rounded digits, then e - d + 1 zeros.
        if (!exact || e - d + 1 > 400)
            return {};
        const auto text = [&](double digits) {
            return (digits < 0 ? "-" : "") + wholeDigits(std::fabs(digits)) +
                   std::string(static_cast<std::size_t>(e - d + 1), '0');
        };
        std::string rounded = text(k);
        // Near the largest double the rounding can carry past it (1.5e308 at one digit would be 2e308, which
        // reads as infinity): the digits are then cut instead, which never exceeds the value.
        if (e >= 300 && std::isinf(textToNumber(rounded)))
            rounded = text(k < 0 ? k + 1 : k - 1);
        return rounded;
    }
    if (d < 1 || d > 4)
        return {};
    if (e <= -5) {
        // Scientific; tiny magnitudes whose scale overflows are formatted straight from x.
        return scientific(exact ? k / p : x, static_cast<int>(d - 1));
    }
    const double m = k / p;
    if (e == -4)
        return numberToText(m);

    // Fixed decimals from the rounded digits: "places" decimals, no leading zero before the point.
    const std::string digits = wholeDigits(std::fabs(k));
    const std::size_t decimals = static_cast<std::size_t>(places);
    std::string whole, fraction;
    if (digits.size() > decimals) {
        whole = digits.substr(0, digits.size() - decimals);
        fraction = digits.substr(digits.size() - decimals);
    } else {
        fraction = std::string(decimals - digits.size(), '0') + digits;
    }
    if (whole == "0")
        whole.clear();
    if (d == 1) // one-digit masks show decimals only up to the last non-zero one
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    return (k < 0 ? "-" : "") + whole + "." + fraction;
}

} // namespace quorvel
