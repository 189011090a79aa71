#include "core/text/unitconversion.h"

#include "core/text/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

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

// True when fromFactor / toFactor is 10^k (to 1e-12), with k set.
bool powerOfTenRatio(double fromFactor, double toFactor, int& k)
{
    const double ratio = fromFactor / toFactor;
    if (!std::isfinite(ratio) || !(ratio > 0))
        return false;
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
    k = last.k;
    return last.exact;
}

// A plain number's text as its significant digits (no zeros at either end) times 10^exponent.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

// For a text that isNumberText accepts; false when it has no digit other than 0 or an exponent out of reach.
bool decimalDigits(std::string_view text, DecimalDigits& out)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::size_t i = 0;
    out = {};
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        out.negative = text[i++] == '-';
    long long pointShift = 0; // digits after the point
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!(out.digits.empty() && c == '0'))
                out.digits += c;
            if (afterPoint)
                ++pointShift;
        } else {
            break;
        }
    }
    long long written = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return false;
        const char* first = text.data() + i + 1;
        if (first < text.data() + text.size() && *first == '+')
            ++first;
        const auto result = std::from_chars(first, text.data() + text.size(), written);
        // Beyond 10^15 either way no text of a cell can bring the value back into the double range.
        constexpr long long reach = 1'000'000'000'000'000;
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || written > reach ||
            written < -reach)
            return false;
    }
    if (out.digits.empty())
        return false;
    // Leading zeros were never kept; zeros at the end move into the exponent.
    std::size_t trailing = 0;
    while (out.digits[out.digits.size() - 1 - trailing] == '0')
        ++trailing;
    out.digits.resize(out.digits.size() - trailing);
    // Zeros dropped before the first digit after the point still count in pointShift; that is as it should
    // be.
    out.exponent = written - pointShift + static_cast<long long>(trailing);
    return true;
}

// The digits written as to_chars writes a shortest double: fixed or scientific, whichever is shorter, fixed
// on a tie; the exponent with a sign and at least two digits.
std::string decimalText(const DecimalDigits& d)
{
    const long long n = static_cast<long long>(d.digits.size());
    const long long lead = n - 1 + d.exponent; // decimal exponent of the first digit
    std::string fixed;
    if (d.exponent >= 0) {
        fixed = d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
    } else if (lead >= 0) {
        fixed = d.digits.substr(0, static_cast<std::size_t>(lead + 1)) + "." +
                d.digits.substr(static_cast<std::size_t>(lead + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-lead - 1), '0') + d.digits;
    }
    std::string scientific = d.digits.substr(0, 1);
    if (n > 1)
        scientific += "." + d.digits.substr(1);
    const long long magnitude = lead < 0 ? -lead : lead;
    scientific += lead < 0 ? "e-" : "e+";
    if (magnitude < 10)
        scientific += '0';
    scientific += std::to_string(magnitude);
    const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
    return (d.negative ? "-" : "") + shorter;
}

} // namespace

double convertUnit(double value, double fromFactor, double toFactor)
{
    int k = 0;
    if (!std::isfinite(value) || value == 0 || !powerOfTenRatio(fromFactor, toFactor, k))
        return value * fromFactor / toFactor;
    return k == 0 ? value : shiftDecimalPoint(value, k);
}

std::string convertUnitText(std::string_view text, double fromFactor, double toFactor)
{
    if (text.empty())
        return std::string(text);
    double value = 0;
    int k = 0;
    DecimalDigits digits;
    if (readNumberText(text, value) && std::isfinite(value) && value != 0 &&
        powerOfTenRatio(fromFactor, toFactor, k) && decimalDigits(text, digits)) {
        digits.exponent += k;
        // The decimal exponent of the first digit: far outside the double range the text is not written.
        const long long lead = static_cast<long long>(digits.digits.size()) - 1 + digits.exponent;
        if (lead > 309 || lead < -309)
            return numberToText(convertUnit(value, fromFactor, toFactor));
        std::string moved = decimalText(digits);
        // Only a result that reads as a normal double: beyond that the digits would not read back.
        const double result = std::fabs(textToNumber(moved));
        if (std::isfinite(result) && result >= std::numeric_limits<double>::min())
            return moved;
    }
    return numberToText(convertUnit(textToNumber(text), fromFactor, toFactor));
}

} // namespace quorvel
