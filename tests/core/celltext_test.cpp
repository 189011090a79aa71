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
    };
    for (const auto& c : cases) {
        const PastedBlock block = splitPastedBlock(c.text);
        EXPECT_EQ(block.rows, c.rows) << c.text;
        EXPECT_EQ(block.width, c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size())) << c.text;
    }
}

} // namespace
} // namespace quorvel
