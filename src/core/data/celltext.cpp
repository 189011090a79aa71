#include "core/data/celltext.h"

#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double smallestTime = 1e-300;

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool timeInRange(double ms)
{
    return std::isfinite(ms) && (ms == 0 || std::fabs(ms) >= smallestTime);
}

CellText classifyCellText(std::string_view text, double timeUnit)
{
    if (trimmed(text).empty())
        return CellText::Empty;
    double value = 0;
    if (!readNumberText(text, value))
        return CellText::NotANumber;
    return classifyReadNumber(text, value, timeUnit);
}

CellText classifyReadNumber(std::string_view text, double value, double timeUnit)
{
    // A text with a digit other than 0 before its exponent that reads as 0 was too small for a double.
    if (value == 0) {
        for (const char c : text) {
            if (c == 'e' || c == 'E')
                break;
            if (c >= '1' && c <= '9')
                return CellText::OutOfRange;
        }
        return CellText::Number;
    }
    return timeInRange(convertUnit(value, timeUnit, 0.001)) ? CellText::Number : CellText::OutOfRange;
}

PastedBlock splitPastedBlock(std::string_view text)
{
    PastedBlock block;
    if (text.empty())
        return block;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The end of the last line: a line end there closes the last row and adds none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    const bool tabs = text.find('\t') != std::string_view::npos;
    for (const std::string_view line : lines) {
        std::vector<std::string> cells;
        if (tabs) {
            std::size_t from = 0;
            for (;;) {
                const std::size_t tab = line.find('\t', from);
                cells.emplace_back(
                    trimmed(line.substr(from, tab == std::string_view::npos ? tab : tab - from)));
                if (tab == std::string_view::npos)
                    break;
                from = tab + 1;
            }
        } else {
            std::size_t i = 0;
            while (i < line.size()) {
                while (i < line.size() && line[i] == ' ')
                    ++i;
                const std::size_t from = i;
                while (i < line.size() && line[i] != ' ')
                    ++i;
                if (i > from)
                    cells.emplace_back(line.substr(from, i - from));
            }
            if (cells.empty())
                cells.emplace_back();
        }
        block.width = std::max(block.width, static_cast<int>(cells.size()));
        block.rows.push_back(std::move(cells));
    }
    for (auto& row : block.rows)
        row.resize(static_cast<std::size_t>(block.width));
    return block;
}

} // namespace quorvel
