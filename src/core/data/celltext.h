#pragma once

#include <limits>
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

// A block of cells as a spreadsheet puts it on the clipboard: one line per row, cells separated by tabs.
// Blanks around a cell are dropped; an empty line or an empty cell is an empty text; one line end at the very
// end adds no row. Rows shorter than the widest one hold empty texts for the missing cells at their end.
//
// A text without a tab is split on runs of blanks, as a text editor or a terminal shows aligned columns. No
// column is ever guessed there: such a block is refused (see `refusal`) when a line holds some values but
// fewer than the widest line, when the values of a column do not stand under each other (share no character
// position), or when one blank between two groups of digits may be a thousands separator ("1 234").
// A line of blanks only is a row of missing values.
//
// The block's size is counted in one pass over the text; its cells are built only when it fits within
// maxWidth columns and maxHeight rows (the cells that can land), so that no text sizes the work or the memory
// of a paste beyond what the table can take.
struct PastedBlock {
    std::vector<std::vector<std::string>> rows; // empty when the block does not fit
    int width = 0;                              // cells in the widest row
    int rowCount = 0;                           // lines, counted whether or not the cells were built
    bool fits = false;                          // within the bounds: rows holds rowCount rows of width cells
    std::string refusal; // a text without tabs that cannot be placed: why (a sentence), else empty

    int height() const { return rowCount; }
};
PastedBlock splitPastedBlock(std::string_view text, int maxWidth = std::numeric_limits<int>::max(),
                             int maxHeight = std::numeric_limits<int>::max());

} // namespace quorvel
