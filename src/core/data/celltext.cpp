#include "core/data/celltext.h"

#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"
#include "core/text/unitconversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

namespace {

// Hands every line of a pasted text to `each`, without storing them: "\n", "\r\n" and "\r" end a line, and a
// line end at the very end adds no line.
template <class Each> void forEachLine(std::string_view text, Each each)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        each(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        each(text.substr(start));
}

// Where a value stands in its line: its first character and the one after its last.
struct Span {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Hands the values of a line without tabs (runs of characters other than blanks) to `each`.
template <class Each> void forEachWord(std::string_view line, Each each)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > from)
            each(Span{from, i});
    }
}

int clampedCount(std::size_t n)
{
    return static_cast<int>(
        std::min<std::size_t>(n, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "1", "12", "-123": what may stand before a blank that separates thousands.
bool isThousandsHead(std::string_view word)
{
    if (!word.empty() && word.front() == '-')
        word.remove_prefix(1);
    return !word.empty() && word.size() <= 3 && std::all_of(word.begin(), word.end(), isDigit);
}

// "234", "234.5": what may follow it.
bool isThousandsTail(std::string_view word)
{
    if (word.size() < 3 || !std::all_of(word.begin(), word.begin() + 3, isDigit))
        return false;
    const std::string_view rest = word.substr(3);
    return rest.empty() || (rest.front() == '.' && std::all_of(rest.begin() + 1, rest.end(), isDigit));
}

std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

constexpr const char* noColumnGuessed =
    "; without tabs between the cells it cannot be told which column a value belongs to.";

// Why a block without tabs cannot be placed, or "": lines holds each line's text, spans its values.
std::string spaceBlockRefusal(const std::vector<std::string_view>& lines,
                              const std::vector<std::vector<Span>>& spans, std::size_t width)
{
    // A block of one value a line is checked too: values that do not stand under each other may belong to
    // different columns ("  1.5" and "          11", a forward and a reverse time).
    std::size_t widest = 0;
    while (widest < spans.size() && spans[widest].size() != width)
        ++widest;
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (!spans[i].empty() && spans[i].size() < width)
            return "Line " + std::to_string(i + 1) + " of the pasted text holds " +
                   counted(spans[i].size(), "value", "values") + " and line " + std::to_string(widest + 1) +
                   " holds " + std::to_string(width) + noColumnGuessed;
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = 0; j + 1 < spans[i].size(); ++j) {
            const Span a = spans[i][j];
            const Span b = spans[i][j + 1];
            const std::string_view line = lines[i];
            if (b.from == a.to + 1 && isThousandsHead(line.substr(a.from, a.to - a.from)) &&
                isThousandsTail(line.substr(b.from, b.to - b.from)))
                return "In line " + std::to_string(i + 1) + " of the pasted text, " +
                       quotedText(line.substr(a.from, b.to - a.from)) +
                       " may be one number with a blank between its thousands, or two values" +
                       noColumnGuessed;
        }
    // The values of one column share a character position when every two of them overlap: the last first
    // character comes before the first end.
    for (std::size_t j = 0; j < width; ++j) {
        std::size_t lastFrom = 0, firstTo = std::numeric_limits<std::size_t>::max();
        std::size_t lastFromLine = 0, firstToLine = 0;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (spans[i].empty())
                continue;
            if (spans[i][j].from >= lastFrom) {
                lastFrom = spans[i][j].from;
                lastFromLine = i;
            }
            if (spans[i][j].to < firstTo) {
                firstTo = spans[i][j].to;
                firstToLine = i;
            }
        }
        if (lastFrom >= firstTo)
            return "The values in column " + std::to_string(j + 1) + " of the pasted text (lines " +
                   std::to_string(std::min(lastFromLine, firstToLine) + 1) + " and " +
                   std::to_string(std::max(lastFromLine, firstToLine) + 1) +
                   ") do not stand under each other" + noColumnGuessed;
    }
    return {};
}

} // namespace

PastedBlock splitPastedBlock(std::string_view text, int maxWidth, int maxHeight)
{
    PastedBlock block;
    const bool tabs = text.find('\t') != std::string_view::npos;
    // The size first, from the text alone: nothing is built for a block the table cannot take.
    std::size_t lineCount = 0;
    std::size_t widest = 0;
    forEachLine(text, [&](std::string_view line) {
        ++lineCount;
        std::size_t cells = 0;
        if (tabs)
            cells = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
        else
            forEachWord(line, [&](Span) { ++cells; });
        widest = std::max(widest, std::max<std::size_t>(cells, 1));
    });
    block.width = clampedCount(widest);
    block.rowCount = clampedCount(lineCount);
    block.fits = block.width <= maxWidth && block.rowCount <= maxHeight;
    if (!block.fits)
        return block;

    block.rows.reserve(lineCount);
    std::vector<std::string_view> lines;
    std::vector<std::vector<Span>> spans;
    forEachLine(text, [&](std::string_view line) {
        std::vector<std::string> cells;
        cells.reserve(widest);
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
            std::vector<Span> words;
            forEachWord(line, [&](Span s) {
                words.push_back(s);
                cells.emplace_back(line.substr(s.from, s.to - s.from));
            });
            lines.push_back(line);
            spans.push_back(std::move(words));
        }
        cells.resize(widest);
        block.rows.push_back(std::move(cells));
    });
    if (!tabs)
        block.refusal = spaceBlockRefusal(lines, spans, widest);
    return block;
}

} // namespace quorvel
