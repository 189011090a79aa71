#include "core/files/datafile.h"

#include "core/data/celltext.h"
#include "core/files/modelfile.h"
#include "core/files/spreadlines.h"
#include "core/files/textlines.h"
#include "core/model/constants.h"
#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"
#include "core/text/unitconversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace quorvel {

namespace {

// The file's times are milliseconds: a factor of 0.001 s.
constexpr double fileTimeUnit = 0.001;

} // namespace

std::string dataTableRefusal(const ObservationTable& table, bool useErrorBars, double timeUnit)
{
    static const char* const plain[] = {"", "forward time", "reverse time"};
    static const char* const withErrors[] = {"", "forward time", "forward error", "reverse time",
                                             "reverse error"};
    const int lastColumn = useErrorBars ? 4 : 2;
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        for (int column = 1; column <= lastColumn; ++column) {
            const std::string& text = table.cell(r, column);
            const CellText kind = classifyCellText(text, timeUnit);
            if (kind == CellText::Empty || kind == CellText::Number)
                continue;
            return std::string("the ") + (useErrorBars ? withErrors : plain)[column] + " of geophone " +
                   table.cell(r, 0) + " (\"" + text + "\") " +
                   (kind == CellText::NotANumber ? "is not a number." : "is out of range.");
        }
    return {};
}

bool writeDataFile(std::ostream& out, const ModelDocument& model, int firstGeophone, bool useErrorBars,
                   double timeUnit, const ObservationTable& table)
{
    // No cell that is not a time is written as one: no "inf", no 0 read from "-".
    if (!dataTableRefusal(table, useErrorBars, timeUnit).empty())
        return false;
    writeSpreadLines(out, model);
    out << "FirstGeophone," << firstGeophone << '\n';
    const int lastColumn = useErrorBars ? 4 : 2;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        out << "Time," << numberToText(textToNumber(table.cell(r, 0)) - firstGeophone);
        for (int column = 1; column <= lastColumn; ++column) {
            const std::string& text = table.cell(r, column);
            if (classifyCellText(text, timeUnit) == CellText::Empty)
                out << ", ";
            else
                out << ',' << numberToText(convertUnit(textToNumber(text), timeUnit, fileTimeUnit));
        }
        out << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

const DataFilePlace* DataFile::place(int p) const
{
    return p >= 1 && static_cast<std::size_t>(p) < places.size() ? &places[static_cast<std::size_t>(p)]
                                                                 : nullptr;
}

std::vector<std::string> DataFileRead::noticesFor(int firstGeophone, int rowsFilled) const
{
    std::vector<std::string> texts;
    texts.reserve(noticeParts.size() + 1);
    for (const DataFileNotice& n : noticeParts)
        texts.push_back(n.place == 0
                            ? n.text
                            : n.text + std::to_string(n.place + firstGeophone) +
                                  (n.place > rowsFilled && !n.endNotRead.empty() ? n.endNotRead : n.end));
    if (unlistedNotices > 0)
        texts.push_back(unlistedNoticesText(unlistedNotices));
    return texts;
}

bool DataFileRead::namesGeophones() const
{
    return std::any_of(noticeParts.begin(), noticeParts.end(),
                       [](const DataFileNotice& n) { return n.place != 0; });
}

namespace {

// A notice about a "Time" line that names a geophone. The geophone is named by its number, as the data
// window numbers its row: the place plus the first geophone, known only once the whole file is read (its
// "FirstGeophone" line may come last) and the count question is answered.
struct GeophoneNotice {
    int line;          // the line the notice is about
    std::string start; // the text before the geophone's number, after "Line <line>: "
    int place;
    std::string end;        // the text after it
    std::string endNotRead; // when not empty, the text after it when the place's times are not read
};

} // namespace

DataFileRead readDataFile(std::istream& in, OtherKindLines modelLines)
{
    DataFileRead result;
    DataFile& file = result.file;
    BoundedNotices<LineNotice> notices;
    BoundedNotices<GeophoneNotice> geophoneNotices;
    const auto notice = [&](int lineNumber, const std::string& what) {
        notices.add(lineNumber, [&] { return lineNotice(lineNumber, what); });
    };

    const auto readDataLine = [&](int lineNumber,
                                  const std::vector<std::string_view>& fields) -> std::string {
        const std::string_view key = field(fields, 1);
        // A model file's short layer lines are named when no model is read from the file, as the model
        // reader names them.
        if (modelLines == OtherKindLines::NotRead && keyEquals(key, "Layer") && fields.size() < 5)
            notice(lineNumber, shortLayerLineMessage);
        if (keyEquals(key, "FirstGeophone")) {
            if (std::string refusal = notAWholeNumberRefusal("the first geophone number", field(fields, 2));
                !refusal.empty())
                return refusal;
            const int first = toInteger(textToNumber(field(fields, 2)));
            // Named as the file has it: "1e400" is no integer to show.
            if (std::abs(static_cast<long long>(first)) > maxFirstGeophone)
                return "the first geophone number " + quotedText(field(fields, 2)) + " is out of range.";
            file.firstGeophone = first;
        } else if (keyEquals(key, "Time")) {
            if (fields.size() < 4) {
                notice(lineNumber, shortTimeLineMessage);
                return {};
            }
            // A place that is not one whole number ("3x", "3 4", "2.9") never puts its times at the place it
            // starts with.
            if (const std::string refusal = notAWholeNumberRefusal("the geophone place", fields[1]);
                !refusal.empty()) {
                notice(lineNumber, refusal.substr(0, refusal.size() - 1) + "; the line was ignored.");
                return {};
            }
            const int p = toInteger(textToNumber(fields[1]));
            if (p < 1) { // the program's own files start at 1; such a line could never be shown
                notice(lineNumber,
                       "the geophone place " + quotedText(fields[1]) + " is below 1; the line was ignored.");
                return {};
            }
            if (p > maxGeophoneCount)
                return "the geophone place " + quotedText(fields[1]) + " is out of range; at most " +
                       std::to_string(maxGeophoneCount) + " geophones are allowed.";
            // A field of blanks, or an empty one (an editor may strip the blank at the end of a line), is no
            // observation. Any other field that is not a time (no number, or a number out of range) is left
            // out and named, and the line's other values are read: no pick is made up, and none is lost
            // unsaid.
            const auto empty = [](std::string_view text) {
                return text.find_first_not_of(" \t") == std::string_view::npos;
            };
            static const char* const twoNames[] = {"forward time", "reverse time"};
            static const char* const fourNames[] = {"forward time", "forward error", "reverse time",
                                                    "reverse error"};
            const std::size_t valueFields = fields.size() >= 6 ? 4 : 2;
            DataFileValue values[4];
            // The fields left out, named only then: most lines of a large file name nothing.
            struct LeftOut {
                const char* name;
                std::string_view text;
                const char* why;
            };
            std::vector<LeftOut> leftOut;
            for (std::size_t i = 0; i < valueFields; ++i) {
                const std::string_view text = fields[2 + i];
                if (empty(text))
                    continue;
                const char* const name = (valueFields == 4 ? fourNames : twoNames)[i];
                double ms = 0;
                if (!readNumberText(text, ms))
                    leftOut.push_back({name, text, "is not a number"});
                // Too small to tell from 0, it would be read as a pick nobody made.
                else if (classifyReadNumber(text, ms, fileTimeUnit) == CellText::OutOfRange ||
                         !timeInRange(ms))
                    leftOut.push_back({name, text, "is out of range"});
                else
                    values[i] = {false, ms};
            }
            if (!leftOut.empty())
                geophoneNotices.add(lineNumber, [&] {
                    // "the forward time of geophone <n> ("x") is not a number and its reverse time ("y") ..."
                    std::string end;
                    for (std::size_t i = 0; i < leftOut.size(); ++i)
                        end += (i == 0                    ? std::string()
                                : i + 1 == leftOut.size() ? " and its " + std::string(leftOut[i].name)
                                                          : ", its " + std::string(leftOut[i].name)) +
                               " (" + quotedText(leftOut[i].text) + ") " + leftOut[i].why;
                    end += leftOut.size() == 1 ? "; it was left out." : "; they were left out.";
                    return GeophoneNotice{lineNumber,
                                          "the " + std::string(leftOut[0].name) + " of geophone ",
                                          p,
                                          std::move(end),
                                          {}};
                });
            DataFilePlace entry = file.place(p) ? file.places[static_cast<std::size_t>(p)] : DataFilePlace{};
            // The later line wins, field by field: each notice names the line whose times or errors are not
            // used, and the line used in their place, as no pick is lost unsaid. A line without errors
            // leaves those of an earlier line in use. Of a place whose times are not read (beyond the rows
            // filled, or of a file refused) neither line is used: the notice then only names them.
            const bool withErrors = fields.size() >= 6;
            // Named only for a place given again: most lines of a large file give theirs once.
            const auto again = [&] { return " are given again on line " + std::to_string(lineNumber); };
            if (withErrors && entry.errorLine != 0 && entry.errorLine != entry.line)
                geophoneNotices.add(entry.errorLine, [&] {
                    return GeophoneNotice{entry.errorLine, "the errors of geophone ", p,
                                          again() + ", which is used in their place.", again() + "."};
                });
            if (entry.given) {
                const bool sameLineErrors = entry.errorLine == entry.line;
                geophoneNotices.add(entry.line, [&] {
                    return GeophoneNotice{entry.line,
                                          sameLineErrors && withErrors ? "the times and errors of geophone "
                                                                       : "the times of geophone ",
                                          p,
                                          !sameLineErrors || withErrors
                                              ? again() + ", which is used in their place."
                                              : again() +
                                                    ", which is used in their place; this line's errors "
                                                    "are still used.",
                                          again() + "."};
                });
            }
            entry.given = true;
            entry.line = lineNumber;
            if (withErrors) {
                entry.errorLine = lineNumber;
                entry.forwardTime = values[0];
                entry.forwardError = values[1];
                entry.reverseTime = values[2];
                entry.reverseError = values[3];
                file.hasErrors = true;
            } else {
                entry.forwardTime = values[0];
                entry.reverseTime = values[1];
            }
            if (file.places.size() <= static_cast<std::size_t>(p)) {
                // The places of the spread the file gives are made room for at once, not grown line by line
                // (each growth a copy of all before it, into memory written for the first time).
                if (p <= file.numGeophone)
                    file.places.reserve(static_cast<std::size_t>(file.numGeophone) + 1);
                file.places.resize(static_cast<std::size_t>(p) + 1);
            }
            file.places[static_cast<std::size_t>(p)] = entry;
        }
        return {};
    };
    const std::string refusal =
        readSpreadFileLines(in, {file.numGeophone, file.shotOffset, file.spacing}, notices, readDataLine);
    // The notices of both kinds, in the order of their lines (those about one line in the order they were
    // found), and no more of them than either kind keeps alone.
    std::size_t unlisted = 0, unlistedGeophones = 0;
    std::vector<DataFileNotice> parts;
    for (LineNotice& n : std::move(notices).inLineOrder(unlisted))
        parts.push_back({n.line, std::move(n.text), 0, {}, {}});
    for (GeophoneNotice& n : std::move(geophoneNotices).inLineOrder(unlistedGeophones))
        parts.push_back(
            {n.line, lineMessage(n.line, n.start), n.place, std::move(n.end), std::move(n.endNotRead)});
    std::stable_sort(parts.begin(), parts.end(),
                     [](const DataFileNotice& a, const DataFileNotice& b) { return a.line < b.line; });
    result.unlistedNotices = unlisted + unlistedGeophones;
    if (parts.size() > maxListedNotices) {
        result.unlistedNotices += parts.size() - maxListedNotices;
        parts.resize(maxListedNotices);
    }
    result.noticeParts = std::move(parts);
    // Told with a refusal too: it does not hide why the lines read before it were not used. Of a refused file
    // no place is read; of one read, every place (the window tells which it fills: noticesFor).
    result.notices =
        result.noticesFor(file.firstGeophone, refusal.empty() ? std::numeric_limits<int>::max() : 0);
    if (!refusal.empty())
        return refusedRead(result, refusal);
    result.ok = true;
    return result;
}

DataSpreadQuestions dataSpreadQuestions(const ModelDocument& current, const DataFile& file,
                                        double distanceUnit)
{
    return fileSpreadQuestions(current, file.numGeophone, file.shotOffset, file.spacing, distanceUnit,
                               {"data file", "data?", "data?"});
}

DataFileCountPlan planDataFileCount(const DataFile& file, int modelCount, int currentFirstGeophone,
                                    bool countYes)
{
    DataFileCountPlan plan;
    plan.fillCount = file.numGeophone;
    plan.firstGeophone = file.firstGeophone;
    if (file.numGeophone == modelCount) {
        plan.callStart = true;
    } else if (countYes) {
        plan.writeCountField = true;
        plan.countFieldText = std::to_string(file.numGeophone);
        plan.callStart = true;
    } else {
        // The model keeps its spread, so the file's numbering is not taken either.
        plan.firstGeophone = currentFirstGeophone;
        plan.fillCount = std::min(plan.fillCount, modelCount);
    }
    plan.renumber = plan.firstGeophone != currentFirstGeophone;
    return plan;
}

void fillObservations(ObservationTable& table, const DataFile& file, int fillCount, int firstGeophone,
                      bool useErrorBars, double timeUnit)
{
    const auto display = [&](const DataFileValue& v) {
        return v.blank ? std::string() : numberToText(convertUnit(v.ms, fileTimeUnit, timeUnit));
    };
    // The errors stand in columns 2 and 4 of the five-column layout only.
    const bool errorColumns = useErrorBars && table.revTimeColumn != 2;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        table.setCell(r, 1, {});
        table.setCell(r, table.revTimeColumn, {});
        if (errorColumns) {
            table.setCell(r, 2, {});
            table.setCell(r, 4, {});
        }
    }
    const std::size_t bound = std::min(table.rowCount(), static_cast<std::size_t>(std::max(fillCount, 0)));
    for (std::size_t r = 0; r < bound; ++r) {
        const int p = static_cast<int>(r) + 1;
        table.setCell(r, 0, std::to_string(p + firstGeophone));
        const DataFilePlace* entry = file.place(p);
        if (!entry)
            continue;
        table.setCell(r, 1, display(entry->forwardTime));
        table.setCell(r, table.revTimeColumn, display(entry->reverseTime));
        if (errorColumns) {
            table.setCell(r, 2, display(entry->forwardError));
            table.setCell(r, 4, display(entry->reverseError));
        }
    }
}

int placesBeyond(const DataFile& file, int bound)
{
    int count = 0;
    for (std::size_t p = static_cast<std::size_t>(std::max(bound, 0)) + 1; p < file.places.size(); ++p)
        if (file.places[p].given)
            ++count;
    return count;
}

std::string placesBeyondMessage(int count, int bound)
{
    return "The file holds times for " + std::to_string(count) + (count == 1 ? " geophone" : " geophones") +
           " beyond the " + std::to_string(bound) + " of the spread; they were not read.";
}

} // namespace quorvel
