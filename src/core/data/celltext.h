#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// What the text of a time or error cell of the observation table holds.
enum class CellText {
    Empty,      // no observation: no text, or blanks only
    Number,     // a time (or error) the table takes
    NotANumber, // not one plain number ("-", ".", "-.", "12,5", "inf")
    OutOfRange, // a number whose milliseconds are not a value the table keeps (see timeInRange)
};

// A time or error in milliseconds that the table, the data file and both display units can hold: finite,
// and 0 or at least 1e-300 in size. A cell within this range converts between milliseconds and seconds
// (and into the file) without becoming infinite or an invented 0.
bool timeInRange(double ms);

// The kind of a cell's text, its number taken in the display time unit timeUnit (seconds per unit).
CellText classifyCellText(std::string_view text, double timeUnit);
// The same for a text that is not blank and has been read as the number value (readNumberText): a
// whole file of times is classified without reading every number twice.
CellText classifyReadNumber(std::string_view text, double value, double timeUnit);

// A block of cells as a spreadsheet puts it on the clipboard: one line per row, cells separated by tabs
// (in text without a tab, by runs of blanks). Blanks around a cell are dropped; an empty line or an empty
// cell is an empty text; one line end at the very end adds no row. Rows shorter than the widest one hold
// empty texts for the missing cells.
struct PastedBlock {
    std::vector<std::vector<std::string>> rows;
    int width = 0; // cells in the widest row

    int height() const { return static_cast<int>(rows.size()); }
};
PastedBlock splitPastedBlock(std::string_view text);

} // namespace quorvel
