#pragma once

// The three spread lines that the model file and the data file both begin with:
//   NumberGeophones,<count>
//   ShotOffset,<m>
//   GeophoneSpacing,<m>
// and the questions asked when the spread a file gives differs from the model's.

#include "core/files/textlines.h"
#include "core/model/modeldocument.h"

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The spread values a reader fills in from its file.
struct SpreadValues {
    int& numGeophone;
    double& shotOffset;
    double& spacing; // kept as its absolute value
};

enum class SpreadLine {
    Other,   // not a spread line: the reader deals with it
    Read,    // taken into the values (a count below 1 also adds illegalGeophoneCountMessage to notices)
    Refused, // a count above maxGeophoneCount, an offset or spacing that is not finite or not above 0 (the
             // spread fields refuse them too); `refusal` says why, a value out of range quoted as the file
             // has it
};

// Reads the line split into `fields` when its key is one of the spread lines.
SpreadLine readSpreadLine(const std::vector<std::string_view>& fields, SpreadValues values,
                          std::vector<std::string>& notices, std::string& refusal);

// Why a spread read from a file cannot be taken as a whole: its length between the shots,
// 2 * shotOffset + (numGeophone - 1) * spacing, is not finite; "" when it can (or when the count is below 1,
// which is reported on its own and never taken). With the offset and spacing lines refused unless above 0,
// a length that is finite is also above 0.
std::string spreadLengthRefusal(int numGeophone, double shotOffset, double spacing);

// The line loop of a reader of a file that begins with the spread lines: reads `in` line by line (a
// byte-order mark dropped from the first), takes the spread lines into `values` (their notices, naming their
// line, into `notices`) and hands every other line, split into fields, to `otherLine` with its number.
// `otherLine` returns why the file is refused ("" to read on). The first refusal refuses the file; the lines
// after it are read on for their notices, a later refusal becoming one. After the last line a read error, or
// a spread that cannot be taken as a whole (see spreadLengthRefusal), refuses the file too. Returns the
// refusal with its line number, "" when none.
using OtherFileLine = std::function<std::string(int lineNumber, const std::vector<std::string_view>& fields)>;
std::string readSpreadFileLines(std::istream& in, SpreadValues values, BoundedNotices<LineNotice>& notices,
                                const OtherFileLine& otherLine);

// What a reader does with the lines that only the other kind of file uses (a data file's "Time" and
// "FirstGeophone" lines for the model reader, "Layer" lines for the data reader).
enum class OtherKindLines {
    ReadElsewhere, // the other reader reads the same file: they are its to tell about
    NotRead,       // nothing else reads them: each one that is not used is named, as that reader names it
};

// The questions to ask when a file's spread differs from the window's model (each absent when it does
// not), in the order they are asked: each is answered "Yes" (take the file's value) or "No" (keep the
// model's). The offset and spacing are compared exactly and quoted with their unit in the display
// distance unit (distanceUnit metres each), as the window's fields show them.
struct SpreadQuestions {
    std::optional<std::string> count;
    std::optional<std::string> offset;
    std::optional<std::string> spacing;
};

// How the questions about one kind of file are worded: what the offset and spacing questions call the
// file, and what the count question and the two length questions end with after "Make model
// consistent with ".
struct SpreadQuestionWords {
    const char* lengthFileName;
    const char* countEnd;
    const char* lengthEnd;
};

// The questions about a file's spread: `fileCount` absent when the count is not to be asked about.
SpreadQuestions fileSpreadQuestions(const ModelDocument& current, std::optional<int> fileCount,
                                    double fileOffset, double fileSpacing, double distanceUnit,
                                    const SpreadQuestionWords& words);

// Writes the spread lines of `model`.
void writeSpreadLines(std::ostream& out, const ModelDocument& model);

} // namespace quorvel
