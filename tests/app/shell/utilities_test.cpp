// Window placement, the double-click interval, the modified mark and the numeric order of cells.
#include "app/shell/utilities.h"
#include "core/text/numbertext.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace quorvel;

TEST(CheckWindowLimits, WindowsAreMovedAndCutOntoTheScreen)
{
    // A main screen whose available area has top 22, left 0, width 1280, height 778.
    const QRect available(0, 22, 1280, 778);
    struct Case {
        int top, left, height, width, minHeight, minWidth;
        std::array<int, 5> expected;
    } cases[] = {
        {100, 100, 400, 500, 360, 400, {0, 100, 100, 400, 500}},  // fits: unchanged
        {0, -50, 400, 500, 360, 400, {0, 44, 0, 400, 500}},       // raised below the menu bar
        {500, 100, 400, 500, 100, 400, {0, 500, 100, 278, 500}},  // cut to the screen
        {500, 100, 400, 500, 360, 400, {0, 418, 100, 360, 500}},  // minimum height moves it up
        {378, 100, 400, 500, 360, 400, {0, 378, 100, 400, 500}},  // bottom at the limit: unchanged
        {100, 1000, 400, 500, 360, 400, {0, 100, 880, 400, 400}}, // minimum width moves it left
        {100, 780, 400, 500, 360, 400, {0, 100, 780, 400, 500}},  // right edge at the limit
        {100, 100, 2147483000, 2147483000, 360, 400, {0, 100, 100, 678, 1180}}, // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utilities::checkWindowLimits(c.top, c.left, c.height, c.width, c.minHeight, c.minWidth,
                                               available),
                  c.expected)
            << c.top << "," << c.left;
}

TEST(WindowUtilities, ModifiedMarkAndDoubleClickTicks)
{
    QWidget w;
    w.setWindowTitle("Model Table[*]");
    Utilities::SetWindowModified(&w, true);
    EXPECT_TRUE(w.isWindowModified());
    Utilities::SetWindowModified(&w, true);
    EXPECT_TRUE(w.isWindowModified());
    Utilities::SetWindowModified(&w, false);
    EXPECT_FALSE(w.isWindowModified());

    const int ticks = Utilities::GetDoubleClickTime();
    EXPECT_GT(ticks, 0);
    EXPECT_LT(ticks, 600);
}

TEST(TableUtilities, CellsCompareAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"10", "9", 1},   // by value, not by text
        {"-1", "2", -1},  // signs count
        {"1.0", "1", 0},  // the same number written two ways
        {"", "0", 0},     // an empty cell reads as 0
        {"3.5", "", 1},   // and sorts with it
        {"1e999", "5", 1} // too large: infinity, after every number
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utilities::compareAsNumbers(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Utilities, CellTextsAndNumbersAsTheirUtf8)
{
    const QString texts[] = {QString(),
                             QStringLiteral("12.5"),
                             QStringLiteral(" -3e2x"),
                             QStringLiteral("µs 4"),
                             QStringLiteral("4 µs"),
                             QString(70, QLatin1Char('9')),
                             QStringLiteral("1,5")};
    for (const QString& t : texts) {
        EXPECT_EQ(Utilities::cellText(t), t.toStdString()) << t.toStdString();
        const double expected = textToNumber(t.toStdString());
        EXPECT_EQ(Utilities::cellNumber(t), expected) << t.toStdString();
    }
}
