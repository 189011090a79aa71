#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel {

// The data window's observation table as plain cell texts, the way the window hands its list over and takes
// the cells back. Column 0 holds the geophone number (its place in the spread plus the first-geophone
// setting), column 1 the forward time and column revTimeColumn the reverse time; in the five-column layout
// (revTimeColumn 3) column 2 holds the forward error and column 4 the reverse error. Times and errors are in
// the display time unit; an empty text is no observation.
struct ObservationTable {
    std::vector<std::vector<std::string>> rows;
    int revTimeColumn = 2; // 3 while the error columns are shown

    std::size_t rowCount() const { return rows.size(); }

    // The text of a cell, "" for a cell beyond the row's columns or the table's rows.
    const std::string& cell(std::size_t row, int column) const;

    // Writes a cell, widening the row when it has fewer columns. The row must exist.
    void setCell(std::size_t row, int column, std::string text);
};

// For each place p of the spread (1 to count), the row that holds that geophone, found by the number in
// column 0 (number - firstGeophone = p), or -1 when no row does; element 0 is unused. A table in geophone
// order gives row p - 1, and a table the user sorted on a time column still pairs every row with its own
// geophone. When two rows claim one place the first of them is taken.
std::vector<int> rowsOfPlaces(const ObservationTable& table, int firstGeophone, int count);
// The same from the numbers of column 0 already read (textToNumber of each row's first cell), one a row.
std::vector<int> rowsOfPlaceNumbers(const std::vector<double>& numbers, int firstGeophone, int count);

// The text of a time or error cell rescaled from one display time unit to another (seconds per unit, 0.001
// or 1): empty stays empty, a number has its decimal point moved with every digit kept (convertUnitText), so
// a change of unit there and back gives back the number the cell held.
std::string rescaledTimeText(const std::string& text, double oldUnit, double newUnit);

// Rescales every time cell (columns 1 and revTimeColumn) and, when useErrorBars is true, every error cell
// (columns 2 and 4 of the five-column layout) for a change of the display time unit; column 0 is never
// touched.
void rescaleTimes(ObservationTable& table, bool useErrorBars, double oldUnit, double newUnit);

} // namespace quorvel
