#include "core/data/observationtable.h"
#include "core/data/rmsmisfit.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A spread of `times.size()` geophones whose model times (s) are given as {forward, reverse}.
ModelDocument spreadWithTimes(const std::vector<std::pair<double, double>>& times)
{
    ModelDocument model = ModelDocument::defaultModel();
    model.resizePhones(static_cast<int>(times.size()));
    model.updatePhones();
    for (std::size_t i = 0; i < times.size(); ++i) {
        model.phones[i + 1].forwardTime = times[i].first;
        model.phones[i + 1].reverseTime = times[i].second;
    }
    return model;
}

ObservationTable threeColumns(Rows rows)
{
    ObservationTable t;
    t.rows = std::move(rows);
    t.revTimeColumn = 2;
    return t;
}

TEST(RmsMisfit, PoolsEveryNonEmptyTimeCell)
{
    // Model times 1.0/0.75 s at geophone 1 and 2.0/0.5 s at geophone 2.
    const ModelDocument model = spreadWithTimes({{1.0, 0.75}, {2.0, 0.5}});
    const struct {
        const char* what;
        Rows rows;
        double timeUnit;
        double rms; // s
        int count;
        const char* label;
    } cases[] = {
        {"no observation", {{"1", "", ""}, {"2", "", ""}}, 0.001, 0, 0, "RMS Misfit = 0 ms"},
        {"no observation, seconds", {{"1", "", ""}, {"2", "", ""}}, 1, 0, 0, "RMS Misfit = 0 s"},
        {"forward and reverse, seconds",
         {{"1", "1.5", "0.25"}, {"2", "", ""}},
         1,
         0.5,
         2,
         "RMS Misfit = 0.5 s"},
        {"forward only, seconds", {{"1", "1.5", ""}, {"2", "", ""}}, 1, 0.5, 1, "RMS Misfit = 0.5 s"},
        {"perfect fit, ms", {{"1", "1000", "750"}, {"2", "2000", "500"}}, 0.001, 0, 4, "RMS Misfit = 0 ms"},
        {"ms", {{"1", "1003", "750"}, {"2", "2000", "496"}}, 0.001, 0.0025, 4, "RMS Misfit = 2.5 ms"},
        // Text that holds no number is still an observation, of 0.
        {"not a number", {{"1", "x", ""}, {"2", "", ""}}, 1, 1.0, 1, "RMS Misfit = 1 s"},
        // Rows beyond the spread do not count; a short table counts the rows it has.
        {"more rows than geophones", {{"1", "1", ""}, {"2", "2", ""}, {"3", "99", "99"}}, 1, 0, 2, nullptr},
        {"fewer rows than geophones", {{"1", "1.5", ""}}, 1, 0.5, 1, nullptr},
        // A table sorted on a time column still pairs each time with its own geophone.
        {"re-sorted table", {{"2", "2000", "500"}, {"1", "1000", "750"}}, 0.001, 0, 4, "RMS Misfit = 0 ms"},
    };
    for (const auto& c : cases) {
        const RmsMisfit m = rmsMisfit(threeColumns(c.rows), model, 0, c.timeUnit);
        EXPECT_NEAR(m.seconds, c.rms, 1e-12) << c.what;
        EXPECT_EQ(m.count, c.count) << c.what;
        if (c.label) {
            EXPECT_EQ(rmsMisfitLabel(m.seconds, c.timeUnit), c.label) << c.what;
        }
    }
}

TEST(RmsMisfit, FindsRowsByGeophoneNumberAndIgnoresErrors)
{
    const ModelDocument model = spreadWithTimes({{1.0, 0.75}, {2.0, 0.5}});
    // Five columns, first geophone 100: the reverse time stands in column 3, errors in 2 and 4 play no part.
    ObservationTable t;
    t.rows = {{"102", "2000", "50", "500", "50"}, {"101", "1000", "-1", "751", "9"}};
    t.revTimeColumn = 3;
    const RmsMisfit m = rmsMisfit(t, model, 100, 0.001);
    EXPECT_EQ(m.count, 4);
    EXPECT_NEAR(m.seconds, std::sqrt(1e-6 / 4), 1e-15);
    // With the numbers not matching the first-geophone setting, no row belongs to the spread.
    EXPECT_EQ(rmsMisfit(t, model, 0, 0.001).count, 0);
}

TEST(ObservationTable, RowsOfPlaces)
{
    ObservationTable t = threeColumns({{"12"}, {"11"}, {"11"}, {"13.5"}, {"9"}, {"4e9"}, {}, {"10"}});
    // Places 1..4 of a spread numbered from 11 (first geophone 10).
    EXPECT_EQ(rowsOfPlaces(t, 10, 4), (std::vector<int>{-1, 1, 0, -1, -1}));
    EXPECT_EQ(rowsOfPlaces(t, 10, 0), (std::vector<int>{-1}));
    EXPECT_EQ(rowsOfPlaces(t, 10, -3), (std::vector<int>{-1}));
}

TEST(ObservationTable, TimeUnitChangeRescalesTimesAndShownErrors)
{
    ObservationTable three = threeColumns({{"1", "250", ""}, {"2", "", "12.5"}, {"3", "-1", "4.1"}});
    rescaleTimes(three, false, 0.001, 1);
    EXPECT_EQ(three.rows, (Rows{{"1", "0.25", ""}, {"2", "", "0.0125"}, {"3", "-0.001", "0.0041"}}));

    ObservationTable five;
    five.revTimeColumn = 3;
    five.rows = {{"1", "250", "-1", "30", ""}, {"2", "", "2", "", "0.5"}};
    ObservationTable shown = five;
    rescaleTimes(shown, true, 0.001, 1);
    EXPECT_EQ(shown.rows, (Rows{{"1", "0.25", "-0.001", "0.03", ""}, {"2", "", "0.002", "", "5e-04"}}));
    // While the error columns are hidden by the setting only the times change.
    ObservationTable hidden = five;
    rescaleTimes(hidden, false, 0.001, 1);
    EXPECT_EQ(hidden.rows, (Rows{{"1", "0.25", "-1", "0.03", ""}, {"2", "", "2", "", "0.5"}}));
    // A three-column table is never rescaled twice in column 2, whatever the setting says.
    ObservationTable stale = threeColumns({{"1", "", "250"}});
    rescaleTimes(stale, true, 0.001, 1);
    EXPECT_EQ(stale.rows, (Rows{{"1", "", "0.25"}}));
}

TEST(ObservationTable, SecondsToMillisecondsAndBackKeepTheDigits)
{
    // Values whose binary products with 0.001 would show as 0.0040999999999999995 or 9.126299999999999.
    for (const char* text : {"4.1", "9126.3", "123.456", "0.7", "12.5", "8.2", "-33.3", "1e-05", "98765.4321",
                             "16.666666666666668", "0.30000000000000004", "1234.5678901234567"}) {
        const std::string seconds = rescaledTimeText(text, 0.001, 1);
        EXPECT_EQ(rescaledTimeText(seconds, 1, 0.001), text) << seconds;
        EXPECT_LE(seconds.size(), std::string(text).size() + 4) << seconds;
    }
    EXPECT_EQ(rescaledTimeText("9126.3", 0.001, 1), "9.1263");
    EXPECT_EQ(rescaledTimeText("16.666666666666668", 0.001, 1), "0.016666666666666668");
    EXPECT_EQ(rescaledTimeText("abc", 0.001, 1), "0");
    EXPECT_EQ(rescaledTimeText("", 1, 0.001), "");
}

// Times of 16 and 17 significant digits (about one computed time in six) came back a unit off in the last
// digit after ms to s and back; on the text every digit moves with the point.
TEST(UnitConversion, TextThereAndBackGivesTheNumberItStartedFrom)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 20000; ++trial) {
        const double ms = std::pow(10.0, unit(rng) * 10 - 3) * (trial % 3 == 0 ? -1 : 1);
        const std::string text = numberToText(ms);
        for (const auto& [from, to] :
             {std::pair{0.001, 1.0}, std::pair{1.0, 1000.0}, std::pair{1.0, 0.001}}) {
            const std::string there = convertUnitText(text, from, to);
            const std::string back = convertUnitText(there, to, from);
            ASSERT_EQ(textToNumber(back), ms) << text << " -> " << there << " -> " << back;
            // The text in the new unit reads as the value converted by the number, or one step from it.
            const double converted = convertUnit(ms, from, to);
            EXPECT_LE(std::fabs(textToNumber(there) - converted), std::fabs(converted) * 4e-16) << text;
        }
    }
    const struct {
        const char* text;
        double from, to;
        const char* expected;
    } cases[] = {
        {"4.1", 0.001, 1, "0.0041"},
        {"0.0041", 1, 0.001, "4.1"},
        {"12.50", 0.001, 1, "0.0125"},
        {" +250 ", 0.001, 1, "0.25"},
        {"1e-05", 0.001, 1, "1e-08"},
        {"1E-5", 1, 0.001, "0.01"},
        {"9e10", 1, 0.001, "9e+13"},
        {"123456789012345678901", 1, 0.001, "123456789012345678901000"},
        {"-0.000316", 0.001, 1, "-3.16e-07"},
        {"16.666666666666668", 0.001, 1, "0.016666666666666668"},
        {"7.25", 0.001, 0.001, "7.25"},
        {"", 0.001, 1, ""},
        {"abc", 0.001, 1, "0"},
        {"12abc", 0.001, 1, "0.012"},
        {"0", 0.001, 1, "0"},
        {"1e999", 0.001, 1, "inf"},
        {"1e308", 1, 0.001, "inf"},
        {"1e-306", 0.001, 1, "1e-309"},
        {"3", 2, 3, "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertUnitText(c.text, c.from, c.to), c.expected)
            << c.text << " from " << c.from << " to " << c.to;
}

TEST(UnitConversion, PowersOfTenMoveTheDecimalPoint)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value, from, to, expected;
    } cases[] = {
        {4.1, 0.001, 1, 0.0041},
        {0.0041, 1, 0.001, 4.1},
        {1e-5, 0.001, 1, 1e-8},
        {9e10, 1, 0.001, 9e13},
        {20, 1, 1000, 0.02},
        {7.25, 0.001, 0.001, 7.25},
        {-0, 0.001, 1, 0},
        {1e308, 1, 0.001, inf},
        {1e-320, 0.001, 1, 1e-323},
        {inf, 0.001, 1, inf},
        {3, 2, 3, 2},
        {1, 1, 0, inf},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertUnit(c.value, c.from, c.to), c.expected)
            << c.value << " from " << c.from << " to " << c.to;
    EXPECT_TRUE(std::isnan(convertUnit(std::nan(""), 0.001, 1)));
}

} // namespace
} // namespace quorvel
