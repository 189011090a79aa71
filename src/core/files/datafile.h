#pragma once

#include "core/data/observationtable.h"
#include "core/files/spreadlines.h"
#include "core/model/modeldocument.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// The data file: "NumberGeophones,N", "ShotOffset,m", "GeophoneSpacing,m", "FirstGeophone,k", then one
// "Time,p,..." line per table row, p the geophone's place in the spread (1 nearest the forward shot; its
// number in the table is p + k), followed by forward and reverse time ("Time,p,ft,rt") or, with error
// columns, forward time, forward error, reverse time and reverse error ("Time,p,ft,fe,rt,re"). Times and
// errors are in milliseconds whatever the display unit; a field of blanks (the writer writes one) or an empty
// field is no observation.

inline constexpr const char* shortTimeLineMessage = "A time line was too short and was ignored";

// Largest first-geophone value a file may carry, as the preferences dialog allows: geophone numbers
// (place + first geophone) stay well inside the int range.
inline constexpr int maxFirstGeophone = 1'000'000'000;

// Why the table cannot be written as a data file, or "" when it can: a time or error cell (columns 1 to 4
// with useErrorBars, else 1 and 2) that holds no number ("-", ".") or a number out of range (timeInRange),
// named by its column and the geophone number of its row ("the forward time of geophone 4 ("-") is not a
// number.").
std::string dataTableRefusal(const ObservationTable& table, bool useErrorBars, double timeUnit);

// Writes the spread of `model`, the first-geophone setting and one "Time" line per row of `table` in its row
// order: the place is column 0 minus firstGeophone; with useErrorBars the cells of columns 1 to 4, otherwise
// of columns 1 and 2, each as ", " when empty and otherwise "," and its number in milliseconds (cells are in
// the display unit timeUnit). Returns false, writing nothing, when dataTableRefusal refuses the table, and
// false when the stream failed. The caller writes to a temporary file and
// renames it over the old one, so a failed save never destroys a file.
bool writeDataFile(std::ostream& out, const ModelDocument& model, int firstGeophone, bool useErrorBars,
                   double timeUnit, const ObservationTable& table);

// One value field of a "Time" line.
struct DataFileValue {
    bool blank = true; // no observation: a field of blanks (one, as written), an empty one, or none
    double ms = 0;     // otherwise the field's number
};

// The values stored for one place. A place without a "Time" line of its own holds no value at all; a 4- or
// 5-field line gives no errors and leaves them as an earlier line set them.
struct DataFilePlace {
    bool given = false; // a "Time" line for this place was read
    int line = 0;       // the number of the last such line
    int errorLine = 0;  // the number of the last such line with errors (6 or more fields), 0 when none
    DataFileValue forwardTime;
    DataFileValue forwardError;
    DataFileValue reverseTime;
    DataFileValue reverseError;
};

// What a data file holds.
struct DataFile {
    int numGeophone = 0;               // below 1 only after illegalGeophoneCountMessage
    double shotOffset = 0;             // m, with its sign
    double spacing = 0;                // m, absolute value
    int firstGeophone = 0;             // 0 when the file has no "FirstGeophone" line
    bool hasErrors = false;            // a "Time" line had 6 or more fields
    std::vector<DataFilePlace> places; // places[p] for p = 1 to the highest place read; places[0] unused

    // The values of place p, or nullptr when the file holds no such place.
    const DataFilePlace* place(int p) const;
};

// A notice of the reading. One that names a geophone names it by its number, its place plus a first-geophone
// value: the file's, or the table's own when the table keeps its numbering.
struct DataFileNotice {
    int line = 0;
    std::string text;       // the whole notice; for one that names a geophone, the text before its number
    int place = 0;          // the geophone's place; 0 when the notice names none
    std::string end;        // the text after the geophone's number
    std::string endNotRead; // when not empty, the text after it when the place's times are not read (a line
                            // given again is then not "used in its place")
};

struct DataFileRead {
    bool ok = false;
    std::string error;                       // when refused: what is wrong, naming the line ("Line 5: ...")
    DataFile file;                           // when ok
    std::vector<std::string> notices;        // messages to show, in the order of their lines: illegal counts,
                                             // "Time" lines ignored, fields left out, places given again; a
                                             // refused read keeps them too. Geophones are named as the file
                                             // numbers them; every place counts as read
                                             // but of a refused file, none.
    std::vector<DataFileNotice> noticeParts; // the same notices, in the same order, without the last line
    std::size_t unlistedNotices = 0;         // notices beyond maxListedNotices, only counted

    // The notices with each geophone named as its place plus firstGeophone, when the table's first rowsFilled
    // rows take the file's places (the places beyond are not read), and the count of those not listed last.
    std::vector<std::string> noticesFor(int firstGeophone, int rowsFilled) const;
    // Whether a notice names a geophone.
    bool namesGeophones() const;
};

// Reads a data file into a new value. Lines may come in any order; keys are compared without regard to case;
// unknown keys and empty lines are skipped, and so are "Layer" lines unless `modelLines` says that no model
// is read from the file: then each "Layer" line of fewer than 5 fields is named as the model reader names it.
// A later line overrides an earlier one (of two "Time" lines for one place, each field comes from the later
// line that carries it, with a notice naming the earlier line, what of it is not used, and the later line).
// A "Time" line of fewer than 4 fields gives shortTimeLineMessage and one whose place is below 1 or not a
// whole number a notice, and both are ignored. A time or error field that is neither blank (or empty) nor a
// time (no number: "-", "nan", "12abc"; or out of range: not finite, or too small to tell from 0, see
// timeInRange) is left out, as a blank field is, with a notice that names the geophone and each such field;
// the line's other values are read. A notice names a geophone by its number as the data window numbers the
// file's rows: its place plus the file's first-geophone value, wherever the "FirstGeophone" line stands. A
// count below 1 gives illegalGeophoneCountMessage; reading goes on. Every notice names its line; at most
// maxListedNotices are kept, the others counted. A leading byte-order mark is skipped. Refused, with a
// message naming the line and quoting the value as the file has it: more than 10,000 geophones, a place
// above 10,000, a first-geophone value beyond +-maxFirstGeophone, and a spread the spread fields would
// refuse (see readSpreadLine), a count or first-geophone value that is not a whole number. A refused file
// leaves nothing for the caller to apply but the notices of its lines, before and after the one refused (see
// refusalBox).
DataFileRead readDataFile(std::istream& in, OtherKindLines modelLines = OtherKindLines::ReadElsewhere);

// The questions about the file's spread (see fileSpreadQuestions), an illegal count among them.
using DataSpreadQuestions = SpreadQuestions;
DataSpreadQuestions dataSpreadQuestions(const ModelDocument& current, const DataFile& file,
                                        double distanceUnit);

// What the data window does with the file's count and first geophone once the count question has been
// answered (countYes is ignored when the counts agree and no question was put).
struct DataFileCountPlan {
    bool writeCountField = false; // "Yes": the file's count goes into the model window's geophone field
    std::string countFieldText;   // that text (integer form)
    bool callStart = false;       // the counts agree, or "Yes": start the window with the model window
    int fillCount = 0;            // places to fill, before the table's row count is taken into account
    int firstGeophone = 0;        // the setting afterwards
    bool renumber = false;        // it differs from the current one: set it and renumber the table
};
DataFileCountPlan planDataFileCount(const DataFile& file, int modelCount, int currentFirstGeophone,
                                    bool countYes);

// Fills the table from the file, its rows standing in geophone order (sorted on column 0). Every time and
// error cell of every row is emptied first: a cell that the file does not fill holds no observation, so the
// table shows the file and nothing else. Then for p = 1 up to the smaller of fillCount and the row count:
// column 0 of row p - 1 gets p + firstGeophone; its forward and reverse time cells get the file's values in
// the display unit timeUnit, a blank value or a place without a "Time" line leaving them empty; with
// useErrorBars (the caller turns the error columns on first when the file has errors) its error cells get the
// file's errors the same way. The caller fills nothing when fillCount is below 1.
void fillObservations(ObservationTable& table, const DataFile& file, int fillCount, int firstGeophone,
                      bool useErrorBars, double timeUnit);

// The places above `bound` (the rows filled) for which the file has a "Time" line: read but never shown.
int placesBeyond(const DataFile& file, int bound);

// The message that tells the user once of those places.
std::string placesBeyondMessage(int count, int bound);

} // namespace quorvel
