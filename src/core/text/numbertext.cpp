/*
 * Converts between doubles and text in the C locale with std::to_chars and std::from_chars.
 * numberToText writes the shortest round-trip form, and numberToTextDigits rounds first and then
 * writes through it. textToNumber reads a leading number, isNumberText checks that a whole text is
 * one, and readNumberText combines that check with the read. toInteger turns a read number into an
 * int without an undefined conversion.
 */
#include "core/text/numbertext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvel {

std::string numberToText(double value)
{
    // Non-finite values get fixed words, so each has one spelling.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string numberToTextDigits(double value, int digits)
{
    if (!std::isfinite(value))
        return numberToText(value);
    digits = std::clamp(digits, 1, 17);
    char buf[64];
    // The general form with a precision rounds to that many digits; reading it back and writing it
    // through numberToText gives the shortest form, so 16.078031 at 7 digits becomes "16.07803".
    const auto rounded = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    double back = value;
    std::from_chars(buf, rounded.ptr, back);
    return numberToText(back);
}

double textToNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
        start = i;
    }
    // from_chars does not take a leading '+' or ".5" with a sign, so the sign is handled here.
    // It would also read the words "inf" and "nan"; text that starts with letters holds no number.
    if (start >= text.size() || !((text[start] >= '0' && text[start] <= '9') || text[start] == '.'))
        return 0;
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // On out-of-range, from_chars leaves value untouched; strtod needs a terminated string, hence
    // the copy of just the matched characters.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as strtod would.
        std::string copy(text.substr(start, static_cast<std::size_t>(result.ptr - (text.data() + start))));
        value = std::strtod(copy.c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        // Other failures, such as a lone "." or "-.", read as 0.
        return 0;
    }
    return negative ? -value : value;
}

bool isNumberText(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range counts as a number, but only when the parse used every character, so "12abc"
    // fails.
    return (result.ec == std::errc() || result.ec == std::errc::result_out_of_range) &&
           result.ptr == text.data() + text.size();
}

bool readNumberText(std::string_view text, double& value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string_view digits = text;
    while (!digits.empty() && blank(digits.front()))
        digits.remove_prefix(1);
    while (!digits.empty() && blank(digits.back()))
        digits.remove_suffix(1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
        return false;
    double read = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), read);
    // Trailing text fails here, before value is touched, so value keeps what it held.
    if (result.ptr != digits.data() + digits.size())
        return false;
    if (result.ec == std::errc::result_out_of_range)
        value = textToNumber(text);
    else if (result.ec == std::errc())
        value = negative ? -read : read;
    else
        return false;
    return true;
}

int toInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // Both int ends are exact doubles, so these comparisons clamp: 3e9 gives the int maximum. The
    // cast below truncates, so -3.9 gives -3.
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace quorvel
