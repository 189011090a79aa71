/*
 * Checks the number-text helpers against tables of fixed cases, naming each failing input in the
 * message. textToNumber reads the leading number of a text. readNumberText must agree with
 * isNumberText followed by textToNumber. numberToText must read back to the same double, and
 * numberToTextDigits rounds to a given count of significant digits. toInteger must give an int for
 * any double, and quotedText shortens long texts at whole characters.
 */
#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

TEST(NumberText, TextToNumberReadsTheLeadingNumber)
{
    // The words "nan", "-inf" and "infinity" read as 0, while "1e400" overflows to HUGE_VAL.
    // Reading stops at the first character that cannot continue a number, so "1,5" gives 1 and
    // "12abc" gives 12.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},       {"abc", 0},       {".5", 0.5}, {"1.2E-5", 1.2e-5}, {"-3", -3},
        {"12abc", 12}, {"  7.25", 7.25}, {"+4", 4},   {"-.5", -0.5},      {"1e400", HUGE_VAL},
        {"1,5", 1},    {"nan", 0},       {"-inf", 0}, {"infinity", 0},    {"x1", 0},
        {"-", 0},      {"9e10", 9e10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToNumber(c.text), c.value) << c.text;
}

// Reading a field once gives what checking it with isNumberText and then reading it with textToNumber
// gives: the same value (to the bit) for every number, and a refusal that leaves the value alone.
TEST(NumberText, ReadNumberTextAgreesWithCheckingAndReading)
{
    for (const char* text :
         {"12.5", " -3 ",     ".5",      "-.5",  "+4", "1e-05", "1.2E-5", "1e999", "-1e999", "1e-999", "0",
          "-0",   "\t7.25\t", "33.6949", "",     " ",  "abc",   "nan",    "inf",   "-inf",   "12abc",  "1,5",
          "-",    "+",        "- 4",     "1.5e", "1e", "..5",   "0x10",   "5.",    "1 2"}) {
        SCOPED_TRACE(text);
        // 42 is a sentinel that no text in the list reads as, so a refusal that wrote anything
        // into value would show up in the else branch.
        double value = 42;
        const bool read = readNumberText(text, value);
        EXPECT_EQ(read, isNumberText(text));
        if (read) {
            const double expected = textToNumber(text);
            // The signs are compared on their own because == counts -0 and 0 as equal, and "-0"
            // must keep its sign.
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
            // The NaN alternative is there because NaN never equals itself, so two NaNs must pass
            // by another test.
            EXPECT_TRUE(value == expected || (std::isnan(value) && std::isnan(expected)));
        } else {
            EXPECT_EQ(value, 42);
        }
    }
}

TEST(NumberText, NumberToTextRoundTrips)
{
    // Each value, even 1/3 and 1e-300, must come back bit for bit, so numberToText has to write
    // enough digits.
    for (double v : {0.0, 0.1, 1.0 / 3.0, 9e10, 9e99, -1.0, 8000.0, 0.001, 1e-300, 123456789.123})
        EXPECT_EQ(textToNumber(numberToText(v)), v) << numberToText(v);
    EXPECT_EQ(numberToText(8000), "8000");
    EXPECT_EQ(numberToText(0.001), "0.001");
    EXPECT_EQ(numberToText(std::numeric_limits<double>::infinity()), "inf");
}

TEST(NumberText, NumberToTextDigitsKeepsAtMostSevenSignificantDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {16.078025239801754, "16.07803"},
        {0.5, "0.5"},
        {2, "2"},
        {0, "0"},
        {-1234.56789, "-1234.568"},
        {0.3535533905932738, "0.3535534"},
        {99999995, "1e+08"},
        {12345678.9, "12345680"},
        {1.23456789e-5, "1.234568e-05"},
    };
    // 99999995 rounds at seven digits to 1.000000e+08, and with its trailing zeros dropped it
    // reads "1e+08".
    for (const auto& c : cases)
        EXPECT_EQ(numberToTextDigits(c.value, 7), c.text) << numberToText(c.value);
    EXPECT_EQ(numberToTextDigits(std::numeric_limits<double>::infinity(), 7), "inf");
}

TEST(NumberText, ToIntegerIsTotal)
{
    const struct {
        double value;
        int integer;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.6, 0},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int>::max()},
        {-HUGE_VAL, std::numeric_limits<int>::min()},
        {2147483647.0, 2147483647},
    };
    // Values are cut toward zero (2.9 gives 2, -2.9 gives -2), NaN gives 0, and values out of
    // range are held at the int limits.
    for (const auto& c : cases)
        EXPECT_EQ(toInteger(c.value), c.integer) << c.value;
}

} // namespace
} // namespace quorvel

// A quoted text is cut short with "..." past 24 characters, never inside a character of several bytes.
TEST(QuotedText, LongTextsAreCutWholeCharactersOnly)
{
    EXPECT_EQ(quorvel::quotedText("1.5"), "\"1.5\"");
    EXPECT_EQ(quorvel::quotedText(std::string(24, '7')), '"' + std::string(24, '7') + '"');
    // A 300-character text keeps its first 20 characters and then "...", so the text inside the
    // quotes is 23 characters long.
    EXPECT_EQ(quorvel::quotedText(std::string(300, '7')), '"' + std::string(20, '7') + "...\"");
    // "é" is two bytes; the one that would be split at byte 20 goes whole.
    EXPECT_EQ(quorvel::quotedText(std::string(19, 'a') + "\xC3\xA9" + std::string(10, 'b')),
              '"' + std::string(19, 'a') + "...\"");
}
