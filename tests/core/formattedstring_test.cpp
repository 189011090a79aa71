#include "core/text/formattedstring.h"
#include "core/text/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace quorvel {
namespace {

TEST(FormattedString, WorkedValues)
{
    const struct {
        int digits;
        double value;
        const char* text;
    } cases[] = {
        {3, 0, ".000"},
        {3, 0.5, ".500"},
        {3, 1, "1.00"},
        {3, 7.6, "7.60"},
        {3, 12.345, "12.3"},
        {3, -12.345, "-12.3"},
        {3, 45, "45.0"},
        {3, 123.4, "123"},
        {3, 1234.5, "1230"},
        {3, 8000, "8000"},
        {3, 99999, "100000"},
        {3, 123456789, "123000000"},
        {3, 9e10, "90000000000"},
        {3, 0.12345, ".123"},
        {3, 0.012345, ".0123"},
        {3, 0.0012345, ".00123"},
        {3, 0.00012345, "0.000123"}, // the plain conversion at exponent -4
        {3, 1.2345e-5, "1.23E-5"},
        {3, -1.2345e-7, "-1.23E-7"},
        {3, 9.996, "10.0"},        // rounding carries into the next power of ten
        {3, 0.00099999, ".00100"}, // ... also from the exponent of the plain conversion
        {3, -99.96, "-100"},
        {3, 1000, "1000"},
        {1, 0, "."},
        {1, 0.5, ".5"},
        {1, -0.5, "-.5"},
        {1, 7.6, "8"},
        {1, 12.345, "10"},
        {1, 0.0012345, ".001"},
        {1, 0.096, ".1"}, // rounds up to 0.10; trailing zeros of one-digit masks are dropped
        {1, 3e-6, "3E-6"},
        {2, 0, ".00"},
        {2, 0.1, ".10"},
        {2, 1, "1.0"},
        {2, 7.6, "7.6"},
        {2, 1234.5, "1200"},
        {2, 4.5e-9, "4.5E-9"},
        {4, 0, ".0000"},
        {4, 10, "10.00"},
        {4, 123.4, "123.4"},
        {4, 8000, "8000"},
        {4, 1000, "1000"},                  // ln 1000 / ln 10 falls just below 3
        {4, 0.00999999999999898, ".01000"}, // a dip of 0.01 as an inversion gives it back
        {4, 333.3333, "333.3"},
        {4, -0.0, ".0000"},
        {5, 123456789, "123460000"},
        {5, 99999, "99999"},
        {5, 1234.5, ""},
        {0, 0.5, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedString(c.value, c.digits), c.text) << c.value << " at " << c.digits;
}

TEST(FormattedString, NonFiniteAndExtremeValuesAreSafe)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formattedString(inf, 3), "inf");
    EXPECT_EQ(formattedString(-inf, 3), "-inf");
    EXPECT_EQ(formattedString(std::nan(""), 3), "nan");
    // Magnitudes where the scale overflows, and absurd digit counts, still give a text (or "").
    EXPECT_EQ(formattedString(4e-320, 3), "4.00E-320");
    EXPECT_EQ(formattedString(1e308, 3).size(), 309u);
    EXPECT_EQ(formattedString(1.5, 40), "");
    EXPECT_EQ(formattedString(1.5, -2147483647 - 1), "");
    EXPECT_EQ(formattedString(1e300, 2147483647), "");
}

// Rounding up near the largest double would carry past it: 1.5e308 at one digit gave "2" and 308 zeros, which
// reads as infinity. The digits are cut there instead, and every finite value gives a finite text.
TEST(FormattedString, NoFiniteValueBecomesATextThatReadsAsInfinite)
{
    const double largest = std::numeric_limits<double>::max();
    const struct {
        double value;
        int digits;
        const char* lead; // the text's first characters, 308 - (its digits - 1) zeros follow
    } cases[] = {
        {1.5e308, 1, "1"},      {-1.5e308, 1, "-1"}, {largest, 1, "1"},
        {-largest, 4, "-1797"}, {largest, 3, "179"}, {1.7e308, 2, "17"},
        {1.75e308, 2, "17"},    {1.4e308, 1, "1"},   {largest, 10, "1797693134"},
    };
    for (const auto& c : cases) {
        const std::string text = formattedString(c.value, c.digits);
        const std::string lead(c.lead);
        EXPECT_EQ(text.substr(0, lead.size()), lead) << c.value << " at " << c.digits;
        EXPECT_TRUE(std::isfinite(textToNumber(text))) << c.value << " at " << c.digits << " gave " << text;
        EXPECT_LE(std::fabs(textToNumber(text)), std::fabs(c.value));
    }
    // Away from the edge the rounding stands: 9.6e307 at one digit is 1e308.
    EXPECT_EQ(textToNumber(formattedString(9.6e307, 1)), 1e308);
    EXPECT_EQ(textToNumber(formattedString(1.25e307, 2)), 1.3e307);
}

// Every displayed text reads back to the value it shows (the times table sorts by it), and shows as many
// significant digits as are set: the decimals and the scientific forms count them, whole numbers pad with
// zeros, and the plain conversion drops its trailing zeros.
TEST(FormattedString, ReadsBackToTheRoundedValueWithItsDigits)
{
    const auto significantDigitsShown = [](const std::string& text) -> int {
        const std::string mantissa = text.substr(0, text.find('E'));
        if (mantissa.find('.') == std::string::npos || mantissa.starts_with("0.") ||
            mantissa.starts_with("-0."))
            return -1;
        std::string digits;
        for (const char c : mantissa)
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
                digits += c;
        return static_cast<int>(digits.size());
    };
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int trial = 0; trial < 4000; ++trial) {
        const double value = mantissa(rng) * std::pow(10.0, exponent(rng));
        for (int d = 1; d <= 4; ++d) {
            const std::string text = formattedString(value, d);
            ASSERT_FALSE(text.empty()) << value;
            const double back = textToNumber(text);
            EXPECT_NEAR(back, value, std::fabs(value) * 0.55 * std::pow(10.0, 1 - d) + 1e-300)
                << value << " at " << d << " gave " << text;
            if (const int shown = significantDigitsShown(text); shown >= 0) {
                EXPECT_EQ(shown, d) << value << " gave " << text;
            }
        }
    }
}

} // namespace
} // namespace quorvel
