#pragma once

#include <algorithm>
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
    // How a notice about a line that a later one replaces ends: whether the later line "is used in its
    // place" depends on whether the file is used at all, known only at the end (both empty for other
    // notices).
    std::string usedEnd;
    std::string unusedEnd;
};

// The most notices a read keeps, like the other limits of the readers: a file of two million bad lines is
// told by its first ones and a count of the rest, and its reading keeps no more than these in memory.
inline constexpr std::size_t maxListedNotices = 100;

// The line that ends a list of notices when more were found than kept ("12 more problems are not listed.").
std::string unlistedNoticesText(std::size_t count);

// The notices of one read, up to maxListedNotices of them: those about the lowest lines, those about one
// line in the order they were found. The others are only counted, and never made: `make` builds a notice
// only when it is kept (for a while at most: twice the bound are held before the highest are let go).
template <class Notice> class BoundedNotices {
  public:
    template <class Make> void add(int line, Make&& make)
    {
        if (m_trimmed && line >= m_highestKept) {
            ++m_unlisted;
            return;
        }
        m_notices.push_back(make());
        if (m_notices.size() >= 2 * maxListedNotices)
            trim();
    }

    // The notices kept, in the order of their lines; `unlisted` becomes how many more there were.
    std::vector<Notice> inLineOrder(std::size_t& unlisted) &&
    {
        trim();
        unlisted = m_unlisted;
        return std::move(m_notices);
    }

  private:
    void trim()
    {
        std::stable_sort(m_notices.begin(), m_notices.end(),
                         [](const Notice& a, const Notice& b) { return a.line < b.line; });
        if (m_notices.size() > maxListedNotices) {
            m_unlisted += m_notices.size() - maxListedNotices;
            m_notices.resize(maxListedNotices);
            m_trimmed = true;
            m_highestKept = m_notices.back().line;
        }
    }

    std::vector<Notice> m_notices;
    std::size_t m_unlisted = 0;
    bool m_trimmed = false;
    int m_highestKept = 0;
};

// The texts of `notices`, and unlistedNoticesText last when `unlisted` more were found. `used`: the file's
// values are used (see LineNotice).
std::vector<std::string> noticeTexts(const std::vector<LineNotice>& notices, std::size_t unlisted, bool used);

// The message boxes to show for a read's notices (one per offending line): up to maxNoticeBoxes one by one,
// more in a single box that lists every one of them, one a line, so that a file of thousands of bad lines
// does not bring thousands of boxes (a read keeps at most maxListedNotices, the last then saying how many
// more there were). partlyRead: the lines noticed may have had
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

// A notice that names its line with lineMessage.
inline LineNotice lineNotice(int lineNumber, const std::string& what)
{
    return {lineNumber, lineMessage(lineNumber, what), {}, {}};
}

// Why a field that should hold one number does not ("<what> "<text>" is not a number."), or "" when it
// does or is blank: such a field is never read as the number it starts with.
std::string notANumberRefusal(const std::string& what, std::string_view text);

// The same for a field that should hold a whole number (a count, a place, a geophone number): a number with
// a fraction ("10.9") is never cut to its whole part ("<what> "<text>" is not a whole number.").
std::string notAWholeNumberRefusal(const std::string& what, std::string_view text);

} // namespace quorvel
