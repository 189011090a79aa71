/*
 * Tests the preferences text format through writePreferences and readPreferences over string
 * streams. readText wraps a string in an istringstream and reads it on top of a starting
 * Preferences, so a test can see which settings a file line changes and which it leaves alone. The
 * tests pin the exact written text and check that a full write then read gives back equal
 * settings. They also check how the reader handles case, line endings, blank and unknown lines,
 * and they check that bad values are refused one line at a time and reported in the ignored list.
 */
#include "core/files/preferencesfile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

// start defaults to a default-constructed Preferences, which is why reading an empty text must
// give back Preferences{}, as checked further down.
PreferencesRead readText(const std::string& text, const Preferences& start = Preferences{})
{
    std::istringstream in(text);
    return readPreferences(in, start);
}

TEST(PreferencesFile, WritesTheTwelveLines)
{
    Preferences prefs;
    prefs.modelWindow = {50, 20, 480, 640};
    std::ostringstream out;
    ASSERT_TRUE(writePreferences(out, prefs));
    // The expected text fixes the key spelling, the line order and the number format. The defaults
    // come out as 3, false, 0, 1, 0.001, 1, false and 5000, and each window that was never set is
    // written as four zeros.
    EXPECT_EQ(out.str(), "SigDigits,3\n"
                         "UseErrorBars,false\n"
                         "LayersDefined,0\n"
                         "DistanceUnit,1\n"
                         "TimeUnit,0.001\n"
                         "SpeedUnit,1\n"
                         "UseReduction,false\n"
                         "ReductionVelocity,5000\n"
                         "modelWindow,50,20,480,640\n"
                         "dataWindow,0,0,0,0\n"
                         "plotWindow,0,0,0,0\n"
                         "SectionWindow,0,0,0,0\n");
}

TEST(PreferencesFile, RoundTrip)
{
    // Every field is set away from its default, so a field that the reader drops or stores in the
    // wrong place makes the equality below fail.
    Preferences prefs;
    prefs.significantDigits = 4;
    prefs.useErrorBars = true;
    prefs.useLayerDips = 2;
    prefs.distanceUnit = 1000;
    prefs.timeUnit = 1;
    prefs.speedUnit = 1000;
    prefs.useReduction = true;
    prefs.reductionVelocity = 6234.5;
    prefs.modelWindow = {40, -1200, 500, 700};
    prefs.dataWindow = {1, 2, 3, 4};
    prefs.plotWindow = {100, 200, 300, 400};
    prefs.sectionWindow = {5, 6, 7, 8};
    std::ostringstream out;
    ASSERT_TRUE(writePreferences(out, prefs));
    const PreferencesRead read = readText(out.str());
    EXPECT_EQ(read.preferences, prefs);
    // hasModelWindow is true only because the file held a modelWindow line, and the empty ignored
    // list shows that no line was refused.
    EXPECT_TRUE(read.hasModelWindow);
    EXPECT_TRUE(read.ignored.empty());
}

TEST(PreferencesFile, ReaderConventions)
{
    Preferences start;
    start.useErrorBars = true; // the caller's current setting, kept when the file has no such line
    // Keys match in any case, and CRLF, a lone CR and LF each end a line. A blank line and an
    // unknown key such as Colour pass without any report. A window line with only three fields is
    // still taken.
    const PreferencesRead read = readText("sigdigits,2\r\n"
                                          "\n"
                                          "Colour,red\r\n"
                                          "USEREDUCTION,TRUE\n"
                                          "reductionvelocity,3000\r"
                                          "ReductionVelocity,4000\n"
                                          "plotwindow,10,20,30\n",
                                          start);
    const Preferences& p = read.preferences;
    EXPECT_EQ(p.significantDigits, 2);
    EXPECT_TRUE(p.useErrorBars);
    EXPECT_TRUE(p.useReduction);
    EXPECT_EQ(p.reductionVelocity, 4000);                     // the later line wins
    EXPECT_EQ(p.plotWindow, (WindowGeometry{10, 20, 30, 0})); // a missing field reads as 0
    EXPECT_FALSE(read.hasModelWindow);
    EXPECT_EQ(p.timeUnit, 0.001);
    EXPECT_TRUE(read.ignored.empty());

    // Any boolean text other than true reads as false, so it overrides the starting true instead
    // of keeping it.
    EXPECT_FALSE(readText("UseErrorBars,yes\n", start).preferences.useErrorBars);
    EXPECT_EQ(readText("").preferences, Preferences{});
}

// Values out of range, and values that are not one number or not the whole number asked for, are refused
// line by line: the setting keeps what it had before that line, never the number the text starts with.
TEST(PreferencesFile, RefusesValuesOutOfRange)
{
    const struct {
        const char* line;
    } cases[] = {
        {"SigDigits,5"},
        {"SigDigits,0"},
        {"SigDigits,abc"},
        {"SigDigits,3x"},
        {"SigDigits,2.5"},
        {"LayersDefined,1.5"},
        {"DistanceUnit,1000 m"},
        {"LayersDefined,3"},
        {"LayersDefined,-1"},
        {"DistanceUnit,10"},
        {"TimeUnit,0.01"},
        {"SpeedUnit,0"},
        {"ReductionVelocity,0"},
        {"ReductionVelocity,-5"},
        {"ReductionVelocity,nan"},
        {"ReductionVelocity,1e400"},
        {"ReductionVelocity,5 000"},
        {"SectionWindow,1,2,3,1e300"},
        {"modelWindow,1e999,0,0,0"},
    };
    for (const auto& c : cases) {
        const PreferencesRead read = readText(std::string("SectionWindow,9,9,9,9\n") + c.line + "\n");
        Preferences expected;
        expected.sectionWindow = {9, 9, 9, 9};
        EXPECT_EQ(read.preferences, expected) << c.line;
        EXPECT_FALSE(read.hasModelWindow) << c.line;
        ASSERT_EQ(read.ignored.size(), 1u) << c.line;
        // rfind with start position 0 returns 0 only when the message begins with the prefix.
        EXPECT_EQ(read.ignored[0].rfind("Line 2: ", 0), 0u) << read.ignored[0];
    }
}

} // namespace
} // namespace quorvel
