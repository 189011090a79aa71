/*
 * Reads and writes the three spread lines that model and data files share, and builds the
 * questions asked when a file's spread differs from the current model's. readSpreadFileLines
 * drives a whole read. It numbers each line, lets readSpreadLine take a spread line, and hands
 * every other line to the caller's otherLine callback. After the last line it checks the stream
 * and the spread's total length. The first refusal, from either source, becomes the result, and
 * later ones are added as notices. An empty result means the file is accepted.
 */
#include "core/files/spreadlines.h"

#include "core/files/modelfile.h"
#include "core/files/textlines.h"
#include "core/model/constants.h"
#include "core/model/spreadedits.h"
#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"

#include <cmath>

namespace quorvel {

SpreadLine readSpreadLine(const std::vector<std::string_view>& fields, SpreadValues values,
                          std::vector<std::string>& notices, std::string& refusal)
{
    const std::string_view key = field(fields, 1);
    // A value that is not one number is never read as the number it starts with, nor as 0.
    // A count with a fraction is not cut to its whole part.
    for (const auto& [name, what] :
         {std::pair{"NumberGeophones", "the number of geophones"}, std::pair{"ShotOffset", "the shot offset"},
          std::pair{"GeophoneSpacing", "the geophone spacing"}})
        if (keyEquals(key, name)) {
            // The text is screened before it is parsed, so "2.5" geophones or an offset of "3x" is
            // refused before anything is stored, and a refused line changes no value.
            refusal = keyEquals(key, "NumberGeophones") ? notAWholeNumberRefusal(what, field(fields, 2))
                                                        : notANumberRefusal(what, field(fields, 2));
            if (!refusal.empty())
                return SpreadLine::Refused;
        }
    if (keyEquals(key, "NumberGeophones")) {
        // A count of 0 or below is stored with a notice rather than refused, so reading goes on;
        // spreadLengthRefusal then skips its length check.
        const int count = toInteger(textToNumber(field(fields, 2)));
        // Named as the file has it: "1e400" is no integer to show.
        if (count > maxGeophoneCount) {
            refusal = "the number of geophones " + quotedText(field(fields, 2)) +
                      " is out of range; at most " + std::to_string(maxGeophoneCount) + " are allowed.";
            return SpreadLine::Refused;
        }
        values.numGeophone = count;
        if (count < 1)
            notices.push_back(illegalGeophoneCountMessage);
        return SpreadLine::Read;
    }
    if (keyEquals(key, "ShotOffset")) {
        const double offset = textToNumber(field(fields, 2));
        // Catches an offset too large to hold as a number, and NaN too.
        if (!std::isfinite(offset)) {
            refusal = "the shot offset " + quotedText(field(fields, 2)) + " is out of range.";
            return SpreadLine::Refused;
        }
        // As the shot offset field: a shot lies off the spread, never on or inside it.
        if (!(offset > 0)) {
            // Also refuses an offset of 0 or below: a shot must lie off the spread.
            refusal = "the shot offset is " + numberToText(offset) + " m; it must be above 0.";
            return SpreadLine::Refused;
        }
        values.shotOffset = offset;
        return SpreadLine::Read;
    }
    if (keyEquals(key, "GeophoneSpacing")) {
        // The absolute value makes "-5" read as 5. Only 0 can then fail the test against 0, which
        // is why that message names 0 m.
        const double spacing = std::fabs(textToNumber(field(fields, 2)));
        if (!std::isfinite(spacing)) {
            refusal = "the geophone spacing " + quotedText(field(fields, 2)) + " is out of range.";
            return SpreadLine::Refused;
        }
        if (!(spacing > 0)) {
            refusal = "the geophone spacing is 0 m; it must be above 0.";
            return SpreadLine::Refused;
        }
        values.spacing = spacing;
        return SpreadLine::Read;
    }
    // Not a spread key: `values`, `notices` and `refusal` are left untouched for the caller's own
    // reader.
    return SpreadLine::Other;
}

std::string spreadLengthRefusal(int numGeophone, double shotOffset, double spacing)
{
    if (numGeophone < 1)
        return {}; // an illegal count is reported and never taken
    // 24 geophones, offset 10 and spacing 5 give 2 * 10 + 23 * 5 = 135 m. Only a sum that
    // overflows, such as an offset of 1e308 doubled, is refused.
    const double length = 2 * shotOffset + (numGeophone - 1) * spacing;
    if (std::isfinite(length))
        return {};
    return "the spread of " + std::to_string(numGeophone) + " geophones, shot offset " +
           numberToText(shotOffset) + " m and spacing " + numberToText(spacing) + " m is too long.";
}

SpreadQuestions fileSpreadQuestions(const ModelDocument& current, std::optional<int> fileCount,
                                    double fileOffset, double fileSpacing, double distanceUnit,
                                    const SpreadQuestionWords& words)
{
    const std::string consistent = ".  Make model consistent with ";
    SpreadQuestions q;
    // No count question when the file's count is unusable (no value) or equals the current one.
    if (fileCount && *fileCount != current.numGeophone)
        q.count = "Currently have " + std::to_string(current.numGeophone) + " geophones but file has " +
                  std::to_string(*fileCount) + consistent + words.countEnd;
    // Doubles are compared exactly, so any difference, however small, raises the question.
    if (fileOffset != current.shotOffset)
        q.offset = "Currently have shots offset by " + spreadLengthText(current.shotOffset, distanceUnit) +
                   " but " + words.lengthFileName + " has " + spreadLengthText(fileOffset, distanceUnit) +
                   consistent + words.lengthEnd;
    if (fileSpacing != current.spacing)
        q.spacing = "Currently have geophones spaced at " + spreadLengthText(current.spacing, distanceUnit) +
                    " but " + words.lengthFileName + " has " + spreadLengthText(fileSpacing, distanceUnit) +
                    consistent + words.lengthEnd;
    return q;
}

void writeSpreadLines(std::ostream& out, const ModelDocument& model)
{
    out << "NumberGeophones," << model.numGeophone << '\n';
    out << "ShotOffset," << numberToText(model.shotOffset) << '\n';
    out << "GeophoneSpacing," << numberToText(model.spacing) << '\n';
}

std::string readSpreadFileLines(std::istream& in, SpreadValues values, BoundedNotices<LineNotice>& notices,
                                const OtherFileLine& otherLine)
{
    std::string line;
    int lineNumber = 0;
    int lastSpreadLine = 0; // the spread line read last, named when the spread as a whole is refused
    // The first refusal refuses the file. The lines after it are still read, for what they would have been
    // told: a refused file names every line it could not have used either, a later refusal among them.
    std::string refused;
    // The first refusal becomes the file's message; each later one is kept as a notice at its own
    // line.
    const auto refuse = [&](const std::string& why) {
        if (refused.empty())
            refused = lineMessage(lineNumber, why);
        else
            notices.add(lineNumber, [&] { return lineNotice(lineNumber, why); });
    };
    while (readTextLine(in, line)) {
        if (++lineNumber == 1)
            stripByteOrderMark(line);
        const auto fields = splitFields(line);
        std::string refusal;
        std::vector<std::string> found;
        // Notices are gathered per line and then filed under that line's number.
        const SpreadLine spread = readSpreadLine(fields, values, found, refusal);
        for (const std::string& notice : found)
            notices.add(lineNumber, [&] { return lineNotice(lineNumber, notice); });
        // A refused spread line is not offered to otherLine.
        if (spread == SpreadLine::Refused) {
            refuse(refusal);
            continue;
        }
        // A spread line that was read is not offered to otherLine either.
        if (spread == SpreadLine::Read) {
            lastSpreadLine = lineNumber;
            continue;
        }
        if (refusal = otherLine(lineNumber, fields); !refusal.empty())
            refuse(refusal);
    }
    // A refusal is reported ahead of a stream failure or a spread that is too long.
    if (!refused.empty())
        return refused;
    if (in.bad())
        return lineMessage(lineNumber + 1, "the file could not be read.");
    if (const std::string tooLong =
            spreadLengthRefusal(values.numGeophone, values.shotOffset, values.spacing);
        !tooLong.empty())
        return lineMessage(lastSpreadLine, tooLong);
    return {};
}

} // namespace quorvel
