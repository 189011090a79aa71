/*
 * Implements the shared text-file conventions: readTextLine takes bytes straight from the stream
 * buffer so that any of the three line endings ends a line, splitFields and field cut a line into
 * comma-separated views, and keyEquals matches keys without regard to ASCII case. The notice
 * helpers turn a read's LineNotices into texts and then into message boxes, and the two refusal
 * helpers word why a field is not a number or not a whole number.
 */
#include "core/files/textlines.h"

#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

bool readTextLine(std::istream& in, std::string& line)
{
    line.clear();
    std::streambuf* buf = in.rdbuf();
    // A stream already failed or at its end reads nothing, and the failbit ends a caller's loop on
    // the return value.
    if (!buf || !in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line with no ending is still returned; only a read that found nothing sets
            // failbit, and the next call then stops at the good() check.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (c == '\n')
            return true;
        // When "\n" follows the "\r" it is taken too, so "\r\n" gives one ending rather than an
        // extra empty line.
        if (c == '\r') {
            if (buf->sgetc() == '\n')
                buf->sbumpc();
            return true;
        }
        // Characters past maxLineLength are still consumed, so the rest of an overlong line is
        // dropped instead of becoming the next line.
        if (line.size() < maxLineLength)
            line.push_back(static_cast<char>(c));
    }
}

void stripByteOrderMark(std::string& firstLine)
{
    if (firstLine.starts_with("\xEF\xBB\xBF"))
        firstLine.erase(0, 3);
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    fields.reserve(8);
    std::size_t start = 0;
    for (;;) {
        // Each comma ends one field: "a,,b" gives three fields with an empty middle one, a
        // trailing comma gives an empty last field, and an empty line gives one empty field.
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string_view field(const std::vector<std::string_view>& fields, std::size_t n)
{
    // n == 0 also gives the empty view.
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string_view{};
}

bool keyEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only A-Z are folded; bytes outside ASCII must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string unlistedNoticesText(std::size_t count)
{
    // For example, 1 gives "1 more problem is not listed.".
    return std::to_string(count) + (count == 1 ? " more problem is" : " more problems are") + " not listed.";
}

std::vector<std::string> noticeTexts(const std::vector<LineNotice>& notices, std::size_t unlisted, bool used)
{
    std::vector<std::string> texts;
    texts.reserve(notices.size() + 1);
    for (const LineNotice& notice : notices)
        texts.push_back(notice.text + (used ? notice.usedEnd : notice.unusedEnd));
    if (unlisted > 0)
        texts.push_back(unlistedNoticesText(unlisted));
    return texts;
}

namespace {

// The heading over notices listed in one box, followed by each of them one a line.
std::string noticeList(const std::vector<std::string>& notices, bool partlyRead)
{
    std::string box = partlyRead ? "These lines of the file had problems; what could not be read in them was "
                                   "left out:"
                                 : "These lines of the file had problems and were not used:";
    for (const std::string& notice : notices)
        box += '\n' + notice;
    return box;
}

} // namespace

std::vector<std::string> noticeBoxes(const std::vector<std::string>& notices, bool partlyRead)
{
    // Up to 5 notices come back as their own boxes; with 6 or more, every one goes into a single
    // listing box.
    if (notices.size() <= maxNoticeBoxes)
        return notices;
    return {noticeList(notices, partlyRead)};
}

std::string refusalBox(const std::string& cannot, const std::string& error,
                       const std::vector<std::string>& notices, bool partlyRead)
{
    std::string box = error.empty() ? cannot : cannot + '\n' + error;
    if (!notices.empty())
        box += "\n\n" + noticeList(notices, partlyRead);
    return box;
}

std::string_view lineKey(std::string_view line)
{
    // Without a comma find gives npos, and substr(0, npos) keeps the whole line.
    return line.substr(0, line.find(','));
}

std::string notANumberRefusal(const std::string& what, std::string_view text)
{
    // A field of only spaces and tabs is not refused here.
    if (text.find_first_not_of(" \t") == std::string_view::npos || isNumberText(text))
        return {};
    return what + ' ' + quotedText(text) + " is not a number.";
}

std::string notAWholeNumberRefusal(const std::string& what, std::string_view text)
{
    if (std::string refusal = notANumberRefusal(what, text); !refusal.empty())
        return refusal;
    double value = 0;
    // "10.9" is refused, while "10.0" passes because it equals its floor; a non-finite value is
    // not refused by this test.
    if (readNumberText(text, value) && std::isfinite(value) && value != std::floor(value))
        return what + ' ' + quotedText(text) + " is not a whole number.";
    return {};
}

} // namespace quorvel
