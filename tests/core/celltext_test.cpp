#include "core/data/celltext.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(CellText, WhatATimeCellHolds)
{
    const std::string huge = "1" + std::string(310, '0');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const struct {
        std::string text;
        double timeUnit;
        CellText kind;
    } cases[] = {
        {"", 0.001, CellText::Empty},
        {" ", 0.001, CellText::Empty},
        {"12.5", 0.001, CellText::Number},
        {"-0.5", 0.001, CellText::Number},
        {".75", 0.001, CellText::Number},
        {"5.", 0.001, CellText::Number},
        {"0", 0.001, CellText::Number},
        {"-0.000", 1, CellText::Number},
        {"-", 0.001, CellText::NotANumber},
        {".", 0.001, CellText::NotANumber},
        {"-.", 0.001, CellText::NotANumber},
        {"1e-07", 1, CellText::Number},
        {"1.5E3", 0.001, CellText::Number},
        {"1e400", 0.001, CellText::OutOfRange},
        {"1e-400", 0.001, CellText::OutOfRange},
        {"0e-400", 0.001, CellText::Number},
        {"12,5", 0.001, CellText::NotANumber},
        {"1.2.5", 0.001, CellText::NotANumber},
        {"4-2", 0.001, CellText::NotANumber},
        {"inf", 0.001, CellText::NotANumber},
        {"1e", 0.001, CellText::NotANumber},
        {huge, 0.001, CellText::OutOfRange},
        {tiny, 0.001, CellText::OutOfRange},
        // In seconds a cell must still be finite in milliseconds: 1e305 s is, 1e306 s is not.
        {"1" + std::string(305, '0'), 1, CellText::Number},
        {"1" + std::string(306, '0'), 1, CellText::OutOfRange},
        {"1" + std::string(306, '0'), 0.001, CellText::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyCellText(c.text, c.timeUnit), c.kind)
            << '"' << c.text.substr(0, 20) << "\" " << c.timeUnit;
    EXPECT_TRUE(timeInRange(1e308));
    EXPECT_TRUE(timeInRange(-1e-300));
    EXPECT_FALSE(timeInRange(1e-301));
    EXPECT_FALSE(timeInRange(std::numeric_limits<double>::infinity()));
}

TEST(CellText, APastedBlockIsSplitAsASpreadsheetCopiesIt)
{
    using Rows = std::vector<std::vector<std::string>>;
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"", {}},
        {"7.5", {{"7.5"}}},
        {"7.5\n", {{"7.5"}}},
        {"7\n\n9", {{"7"}, {""}, {"9"}}},
        {"7\r\n\r\n9\r\n", {{"7"}, {""}, {"9"}}},
        {"7\r9\r", {{"7"}, {"9"}}},
        {"1.5\t2.5\n3.5\t4.5\n", {{"1.5", "2.5"}, {"3.5", "4.5"}}},
        {"1\t\t3\t4\n\t0.2\n", {{"1", "", "3", "4"}, {"", "0.2", "", ""}}},
        {" 1 \t 2 \n", {{"1", "2"}}},
        {"1 2  3", {{"1", "2", "3"}}},
        {"\n\n", {{""}, {""}}},
        // Columns aligned by blanks, as an editor or a terminal shows them: right, left and on the point.
        {"  1.5     12\n 13.25    10\n", {{"1.5", "12"}, {"13.25", "10"}}},
        {"1.5   12\n13.25 10\n", {{"1.5", "12"}, {"13.25", "10"}}},
        {" 12.5  1\n100    20.25\n", {{"12.5", "1"}, {"100", "20.25"}}},
        // A line of blanks is a geophone without picks; one column stands under itself however it is
        // aligned.
        {"  1.5     12\n   \n  3.5     10", {{"1.5", "12"}, {"", ""}, {"3.5", "10"}}},
        {"  7\n 12\n\n123\n", {{"7"}, {"12"}, {""}, {"123"}}},
        {"7\n12.5\n", {{"7"}, {"12.5"}}},
        // Thousands need more than one blank, or a point before the blank, to be read as two values.
        {"1  234", {{"1", "234"}}},
        {"1.5 234", {{"1.5", "234"}}},
        {"12 34", {{"12", "34"}}},
    };
    for (const auto& c : cases) {
        const PastedBlock block = splitPastedBlock(c.text);
        EXPECT_EQ(block.rows, c.rows) << c.text;
        EXPECT_EQ(block.width, c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size())) << c.text;
        EXPECT_EQ(block.height(), static_cast<int>(c.rows.size())) << c.text;
        EXPECT_TRUE(block.fits) << c.text;
        EXPECT_EQ(block.refusal, "") << c.text;
    }
}

// Without tabs no value is put in a column it may not belong to: the block says why it cannot be placed.
TEST(CellText, ABlockWithoutTabsWhoseColumnsCannotBeToldIsRefused)
{
    const std::string noColumn =
        "; without tabs between the cells it cannot be told which column a value belongs to.";
    const struct {
        const char* text;
        std::string refusal;
    } cases[] = {
        {"  1.5     12\n          11\n  3.5     10\n",
         "Line 2 of the pasted text holds 1 value and line 1 holds 2" + noColumn},
        {"1.5\n2.5  25\n", "Line 1 of the pasted text holds 1 value and line 2 holds 2" + noColumn},
        {"1 2 3\n4 5\n", "Line 2 of the pasted text holds 2 values and line 1 holds 3" + noColumn},
        {"1 234",
         "In line 1 of the pasted text, \"1 234\" may be one number with a blank between its thousands, "
         "or two values" +
             noColumn},
        {"5  -12 345.5\n",
         "In line 1 of the pasted text, \"-12 345.5\" may be one number with a blank between "
         "its thousands, or two values" +
             noColumn},
        {"1.5 12\n13.25 10\n",
         "The values in column 2 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn},
        {"  1.5     12\n  2.5\n          11     10\n",
         "Line 2 of the pasted text holds 1 value and line 1 holds 2" + noColumn},
        {"  1.5     12\n          11     10\n",
         "The values in column 1 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn},
        // One value a line, but not in one column: the 11 stands where a reverse time would.
        {"  1.5\n          11\n  3.5\n",
         "The values in column 1 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn},
        {"           12\n  1.5\n           10\n",
         "The values in column 1 of the pasted text (lines 2 and 3) do not stand under each other" +
             noColumn},
        {"7\n   8\n9",
         "The values in column 1 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn},
    };
    for (const auto& c : cases) {
        const PastedBlock block = splitPastedBlock(c.text);
        EXPECT_EQ(block.refusal, c.refusal) << c.text;
    }
    // Tabs say where every cell belongs, blanks or not.
    EXPECT_EQ(splitPastedBlock("1 234\t5\n\t11\n").refusal, "");
}

// The size of a block is counted from the text, and its cells are built only when it fits: a block of
// 20,000 by 20,000 empty cells (40 KB of text) makes nothing.
TEST(CellText, ABlockBeyondTheCellsThatCanLandIsCountedNotBuilt)
{
    const std::string wideAndTall = std::string(20'000, '\t') + std::string(20'000, '\n');
    const struct {
        std::string text;
        int maxWidth, maxHeight;
        int width, height;
        bool fits;
    } cases[] = {
        {wideAndTall, 5, 10'000, 20'001, 20'000, false},
        {std::string(3'000, '\t') + std::string(3'000, '\n'), 2, 10, 3'001, 3'000, false},
        {"1\t2\n3\t4\n5\t6", 2, 2, 2, 3, false},
        {"1\t2\n3\t4\n5\t6", 1, 3, 2, 3, false},
        {"1\t2\n3\t4\n5\t6", 2, 3, 2, 3, true},
        {std::string(20'000, '\n'), 1, 19'999, 1, 20'000, false},
        {"1 2 3 4 5 6", 5, 1, 6, 1, false},
    };
    for (const auto& c : cases) {
        const PastedBlock block = splitPastedBlock(c.text, c.maxWidth, c.maxHeight);
        EXPECT_EQ(block.width, c.width);
        EXPECT_EQ(block.height(), c.height);
        EXPECT_EQ(block.fits, c.fits);
        EXPECT_EQ(block.rows.size(), c.fits ? static_cast<std::size_t>(c.height) : 0u);
    }
}

} // namespace
} // namespace quorvel
