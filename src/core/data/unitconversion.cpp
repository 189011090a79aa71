/*
 * Converts a value between units given as factors of a base unit. When the ratio of the factors is
 * a power of ten, it shifts the exponent in the value's shortest decimal text instead of
 * multiplying. For example, 0.0123 s to ms has a ratio of 1000, so k = 3, and "0.0123e3" is parsed
 * as exactly 12.3.
 */
#include "core/data/unitconversion.h"

#include "core/text/numbertext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorvel {

namespace {

// The double nearest to value * 10^k, from the shortest decimal text of value.
double shiftDecimalPoint(double value, int k)
{
    std::string text = numberToText(value);
    int exponent = 0;
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        const char* first = text.data() + e + 1;
        // std::from_chars rejects a leading '+', which the exponent text may carry.
        if (*first == '+')
            ++first;
        std::from_chars(first, text.data() + text.size(), exponent);
        text.resize(e);
    }
    text += 'e';
    text += std::to_string(exponent + k);
    double shifted = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), shifted);
    if (result.ec != std::errc()) // beyond the double range: as plain arithmetic would give it
        return value * std::pow(10.0, k);
    return shifted;
}

} // namespace

double convertUnit(double value, double fromFactor, double toFactor)
{
    const double ratio = fromFactor / toFactor;
    if (!std::isfinite(value) || value == 0 || !std::isfinite(ratio) || !(ratio > 0))
        return value * fromFactor / toFactor;
    const double power = std::round(std::log10(ratio));
    // A ratio more than 1e-12 away from a power of ten, or beyond 10^30, falls back to plain
    // arithmetic.
    if (std::fabs(power) > 30 || std::fabs(ratio / std::pow(10.0, power) - 1) > 1e-12)
        return value * fromFactor / toFactor;
    const int k = static_cast<int>(power);
    return k == 0 ? value : shiftDecimalPoint(value, k);
}

} // namespace quorvel
