#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// The conventions that every text file reader of the program shares: one record per line, fields separated
// by single commas (no quoting, no trimming), the key in field 1 compared without regard to letter case.

// Longest line kept; the rest of a longer line is skipped (the program's own lines are far shorter).
inline constexpr std::size_t maxLineLength = 1 << 20;

// Reads the next line into `line` without its ending; "\n", "\r\n" and a lone "\r" all end a line.
// Returns false at the end of the stream when nothing was read.
bool readTextLine(std::istream& in, std::string& line);

// Removes a UTF-8 byte-order mark from the start of a file's first line; other text editors write one.
void stripByteOrderMark(std::string& firstLine);

// A line's fields: the texts between its commas (one more than the commas). Views into `line`.
std::vector<std::string_view> splitFields(std::string_view line);

// Field number n (1-based) of `fields`, or "" beyond the last.
std::string_view field(const std::vector<std::string_view>& fields, std::size_t n);

// ASCII letters compared without regard to case; nothing is trimmed.
bool keyEquals(std::string_view a, std::string_view b);

// The text before the first comma (the whole line without one).
std::string_view lineKey(std::string_view line);

// A reader's refusal: `result` (a read result with ok, error, file and notices) becomes not ok with
// `error`, keeping nothing it read but its notices: the lines that were not used are told with the refusal,
// not hidden by it. The reader returns the copy this gives.
template <class Read> Read refusedRead(Read& result, std::string error)
{
    result.ok = false;
    result.error = std::move(error);
    result.file = {};
    return result;
}

// A notice found while reading, with the number of the line it is about. A line that a later line replaces
// is found out only on that later line, so the notices are put in line order once the file is read.
struct LineNotice {
    int line = 0;
    std::string text;
};

// The notices' texts in the order of their lines; those about one line in the order they were found.
std::vector<std::string> inLineOrder(std::vector<LineNotice> notices);

// The message boxes to show for a read's notices (one per offending line): up to maxNoticeBoxes one by one,
// more in a single box that lists every one of them, one a line, so that a file of thousands of bad lines
// does not bring thousands of boxes and none of them goes unsaid. partlyRead: the lines noticed may have had
// only some of their fields left out (the data file), rather than being left out whole.
inline constexpr std::size_t maxNoticeBoxes = 5;
std::vector<std::string> noticeBoxes(const std::vector<std::string>& notices, bool partlyRead = false);

// The one message box of a refused read: `cannot` ("This model file cannot be used."), the refusal on the
// next line (none when `error` is empty: `cannot` says it all), then, when the read had notices, each of them
// one a line under the heading that noticeBoxes lists them with. The refusal comes first: it is what the user
// must know.
std::string refusalBox(const std::string& cannot, const std::string& error,
                       const std::vector<std::string>& notices, bool partlyRead = false);

// The message of a refusal that names its line: "Line <lineNumber>: <what>".
inline std::string lineMessage(int lineNumber, const std::string& what)
{
    return "Line " + std::to_string(lineNumber) + ": " + what;
}

// Why a field that should hold one number does not ("<what> "<text>" is not a number."), or "" when it
// does or is blank: such a field is never read as the number it starts with.
std::string notANumberRefusal(const std::string& what, std::string_view text);

// The same for a field that should hold a whole number (a count, a place, a geophone number): a number with
// a fraction ("10.9") is never cut to its whole part ("<what> "<text>" is not a whole number.").
std::string notAWholeNumberRefusal(const std::string& what, std::string_view text);

} // namespace quorvel
