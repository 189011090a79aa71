/*
 * Reads and writes the cell texts of the observation table and pairs each spread place with the
 * row that holds it, by the geophone number in column 0. It also rescales time and error texts
 * when the display time unit changes. Lookups never fail, writes need an existing row, and
 * rescaleTimes goes through cell and setCell.
 */
#include "core/data/observationtable.h"

#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <cmath>

namespace quorvel {

// Out-of-range rows, negative columns and columns past a short row all return one static empty
// string, whose reference stays valid for the whole program.
const std::string& ObservationTable::cell(std::size_t row, int column) const
{
    static const std::string none;
    if (row >= rows.size() || column < 0 || static_cast<std::size_t>(column) >= rows[row].size())
        return none;
    return rows[row][static_cast<std::size_t>(column)];
}

void ObservationTable::setCell(std::size_t row, int column, std::string text)
{
    // at throws std::out_of_range for a missing row; a short row is padded with empty texts up to
    // the column.
    std::vector<std::string>& cells = rows.at(row);
    const auto c = static_cast<std::size_t>(column);
    if (cells.size() <= c)
        cells.resize(c + 1);
    cells[c] = std::move(text);
}

namespace {

// numberOfRow(r) gives row r's geophone number. The result has count + 1 slots, all -1 at first,
// and a count of 0 or less leaves only slot 0.
template <typename NumberOfRow>
std::vector<int> rowsOfNumbers(std::size_t rowCount, int firstGeophone, int count, NumberOfRow numberOfRow)
{
    std::vector<int> rowOf(static_cast<std::size_t>(count > 0 ? count : 0) + 1, -1);
    for (std::size_t r = 0; r < rowCount; ++r) {
        // Computed in double: a number far outside the int range must not wrap into the spread.
        const double place = numberOfRow(r) - firstGeophone;
        // NaN, fractional and out-of-spread numbers are skipped: with firstGeophone 100 and count
        // 24, number 103 fills place 3, while 103.5 and 125 fill nothing.
        if (!(place >= 1 && place <= count) || place != std::floor(place))
            continue;
        int& slot = rowOf[static_cast<std::size_t>(place)];
        // Only the first row for a place is kept; later duplicates leave it alone.
        if (slot < 0)
            slot = static_cast<int>(r);
    }
    return rowOf;
}

} // namespace

std::vector<int> rowsOfPlaces(const ObservationTable& table, int firstGeophone, int count)
{
    return rowsOfNumbers(table.rowCount(), firstGeophone, count,
                         [&table](std::size_t r) { return textToNumber(table.cell(r, 0)); });
}

std::vector<int> rowsOfPlaceNumbers(const std::vector<double>& numbers, int firstGeophone, int count)
{
    return rowsOfNumbers(numbers.size(), firstGeophone, count,
                         [&numbers](std::size_t r) { return numbers[r]; });
}

std::string rescaledTimeText(const std::string& text, double oldUnit, double newUnit)
{
    return convertUnitText(text, oldUnit, newUnit);
}

void rescaleTimes(ObservationTable& table, bool useErrorBars, double oldUnit, double newUnit)
{
    // With revTimeColumn 2, column 2 holds the reverse time, so the error columns are added only
    // in the five-column layout and no column is rescaled twice.
    std::vector<int> columns{1, table.revTimeColumn};
    // The errors stand in columns 2 and 4 of the five-column layout only; a column is rescaled once.
    if (useErrorBars && table.revTimeColumn != 2)
        columns.insert(columns.end(), {2, 4});
    // Empty cells are left as they are; every other cell in these columns is rewritten through
    // rescaledTimeText.
    for (const int column : columns)
        for (std::size_t r = 0; r < table.rowCount(); ++r)
            if (!table.cell(r, column).empty())
                table.setCell(r, column, rescaledTimeText(table.cell(r, column), oldUnit, newUnit));
}

} // namespace quorvel
