#include "core/text/unitconversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// The double nearest to value * 10^k, from the shortest decimal text of value (the text
// numberToText gives, written here into a buffer of its own: this runs for every observed time).
double shiftDecimalPoint(double value, int k)
{
    char text[64];
    char* end = std::to_chars(text, text + sizeof text - 16, value).ptr;
    int exponent = 0;
    char* e = std::find(text, end, 'e');
    if (e != end) {
        const char* first = e + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, end, exponent);
    }
    *e = 'e';
    end = std::to_chars(e + 1, text + sizeof text, exponent + k).ptr;
    double shifted = 0;
    const auto result = std::from_chars(text, end, shifted);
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
    // Whole tables are converted between one pair of units: the power of ten is found once.
    struct PowerOfTen {
        double ratio = 0;
        bool exact = false;
        int k = 0;
    };
    thread_local PowerOfTen last;
    if (last.ratio != ratio) {
        const double power = std::round(std::log10(ratio));
        last.exact = !(std::fabs(power) > 30 || std::fabs(ratio / std::pow(10.0, power) - 1) > 1e-12);
        last.k = static_cast<int>(power);
        last.ratio = ratio;
    }
    if (!last.exact)
        return value * fromFactor / toFactor;
    const int k = last.k;
    return k == 0 ? value : shiftDecimalPoint(value, k);
}

} // namespace quorvel
