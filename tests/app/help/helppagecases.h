#pragma once

// Help pages at and past every bound of what the help viewer shows, pages built to make Qt's HTML engine
// crash or take minutes, and ordinary large pages. The help viewer's tests show each through the real
// window and check what it shows; the help page benchmark times each in a release build against the one
// second a window may be held.
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace quorvel::test {

// A page of `depth` tables, each inside a cell of the one around it.
inline QByteArray nestedTables(int depth, bool closed = true)
{
    QByteArray page = "<html><body><p>Nested</p>";
    for (int i = 0; i < depth; ++i)
        page += "<table><tr><td>";
    page += "innermost";
    if (closed)
        for (int i = 0; i < depth; ++i)
            page += "</td></tr></table>";
    return page + "</body></html>";
}

// A page of `depth` elements named `tag`, each inside the one before it.
inline QByteArray nestedElements(const QByteArray& tag, int depth)
{
    QByteArray page = "<html><body>";
    for (int i = 0; i < depth; ++i)
        page += "<" + tag + ">";
    page += "innermost";
    for (int i = 0; i < depth; ++i)
        page += "</" + tag + ">";
    return page + "</body></html>";
}

// A PNG of one colour.
inline QByteArray pngPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

struct HelpPageCase {
    QString what;
    QByteArray page;
    // Part of the page text shown; "has ..." for a page refused with that reason.
    QString shown;
    // Written beside the page as pic.png when not empty.
    QByteArray picture = {};
};

// A paragraph whose text is `characters` long: "innermost", then words.
inline QByteArray paragraphOfLength(int characters)
{
    QByteArray text = "innermost";
    text += QByteArray(" word").repeated((characters - int(text.size())) / 5);
    return "<p>" + text + QByteArray(characters - int(text.size()), 'x') + "</p>";
}

inline std::vector<HelpPageCase> helpPageCases()
{
    using namespace quorvel::fw;
    const int markup = kMaxHelpMarkup;
    const auto has = [](const char* reason, qint64 bound) { return QString::fromLatin1(reason).arg(bound); };
    return {
        // Tags inside comments and quoted attribute values are no tags.
        {"tables closed only inside comments (overflowed the stack in layout)",
         QByteArray("<table><tr><td>a<!-- </table> -->").repeated(5000),
         has("has tables nested more than %1 deep.", kMaxHelpTableNesting)},
        {"tables closed only inside attribute values",
         QByteArray("<table title=\"</table>\"><tr><td>a").repeated(5000),
         has("has tables nested more than %1 deep.", kMaxHelpTableNesting)},
        // An end tag that closes nothing takes no level off.
        {"blocks under stray end tags", QByteArray("<div></i>").repeated(60000),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        {"blocks closed only inside comments", QByteArray("<div><!--</div>-->").repeated(60000),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        {"blocks after what only looks like a comment",
         QByteArray("<!- ").repeated(256) + QByteArray("<body>").repeated(4100),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        {"blocks closed only inside attribute values", QByteArray("<div title=\"></div>\">").repeated(60000),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        // Elements that Qt nests when they repeat, and those it puts side by side by the hundred thousand.
        {"a body in every body", QByteArray("<body>").repeated(300000),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        {"400000 cells in a row", QByteArray("<td>").repeated(400000),
         has("has tables of more than %1 cells.", kMaxHelpParagraphs)},
        {"tables of 300 cells nested 8 deep (laid out for seconds)",
         [] {
             QByteArray page;
             for (int i = 0; i < 8; ++i)
                 page += "<table><tr>" + QByteArray("<td>x").repeated(300) + "<td>";
             return page + "innermost";
         }(),
         "has nested tables of too many cells."},
        {"a cell spanning a million columns and rows",
         QByteArray("<table><tr><td colspan=1000000 rowspan=1000000>x</td></tr></table>"),
         has("has tables of more than %1 cells.", kMaxHelpParagraphs)},
        {"400000 list items", QByteArray("<li>").repeated(400000),
         has("has more than %1 tags, preformatted line ends and entities.", markup)},
        {"a million lines of preformatted text", "<pre>" + QByteArray("x\n").repeated(1000000),
         has("has more than %1 tags, preformatted line ends and entities.", markup)},
        {"one unbroken word of 2 MB", QByteArray(2 * 1024 * 1024 - 1, 'w'),
         has("has more than %1 characters.", kMaxHelpCharacters)},
        {"one unbroken word of 3000 letters", "<p>" + QByteArray(3000, 'w') + "</p>",
         has("has a word longer than %1 characters.", kMaxHelpWordLength)},
        {"a word joined by no-break spaces", QByteArray("word&nbsp;").repeated(500),
         has("has a word longer than %1 characters.", kMaxHelpWordLength)},
        {"a thousand style rules", "<style>" + QByteArray("p { color: red } ").repeated(1000) + "</style>x",
         has("has more than %1 style rules.", kMaxHelpStyleRules)},
        // Lengths past what Qt's layout counts in fixed point: it runs for ever.
        {"a cell padding of two thousand million pixels",
         QByteArray("<table cellpadding=2000000000><tr><td>x</td></tr></table>"),
         has("has a length of more than %1 pixels.", qint64(kMaxHelpLength))},
        {"a cell spacing of two thousand million pixels",
         QByteArray("<table cellspacing=2000000000><tr><td>x</td></tr></table>"),
         has("has a length of more than %1 pixels.", qint64(kMaxHelpLength))},
        {"a padding in a style",
         QByteArray("<table><tr><td style=\"padding: 2000000000px\">x</td></tr></table>"),
         has("has a length of more than %1 pixels.", qint64(kMaxHelpLength))},
        {"type of twenty million pixels", QByteArray("<p style=\"font-size: 20000000px\">x</p>"),
         has("has a length of more than %1 pixels.", qint64(kMaxHelpLength))},
        // A style attribute never closed, its value comments opened over and over (took seconds to read).
        {"a style of comments never closed", "<p style=\"font-size:" + QByteArray("<!--").repeated(490000),
         has("has a style attribute longer than %1 characters.", kMaxHelpStyleAttribute)},
        // Ordinary pages, however long.
        {"1100 paragraphs of 128 kB",
         QByteArray("<p>The wave travels down to the refractor and back up along the critical path; its "
                    "first arrival at each geophone is picked from the record.</p>\n")
                 .repeated(1100) +
             "<p>innermost</p>",
         "innermost"},
        {"6000 source lines in one paragraph",
         "<p>" + QByteArray("x = forward(x, layer) + reverse(x);\n").repeated(3000) +
             QByteArray("y = 1;\n").repeated(3000) + "innermost</p>",
         "innermost"},
        // At each bound: shown; one past it: refused.
        {"8 nested tables", nestedTables(kMaxHelpTableNesting), "innermost"},
        {"9 nested tables", nestedTables(kMaxHelpTableNesting + 1),
         has("has tables nested more than %1 deep.", kMaxHelpTableNesting)},
        {"100 nested blocks", nestedElements("div", kMaxHelpElementNesting), "innermost"},
        {"101 nested blocks", nestedElements("div", kMaxHelpElementNesting + 1),
         has("has elements nested more than %1 deep.", kMaxHelpElementNesting)},
        {"tags at the bound", QByteArray("<br>").repeated(markup - 1) + "<p>innermost", "innermost"},
        {"tags past the bound", QByteArray("<br>").repeated(markup) + "<p>innermost",
         has("has more than %1 tags, preformatted line ends and entities.", markup)},
        // Each line of preformatted text is a paragraph.
        {"preformatted lines at the bound",
         "<pre>" + QByteArray("x\n").repeated(kMaxHelpParagraphs - 1) + "innermost</pre>", "innermost"},
        {"preformatted lines past the bound of paragraphs",
         "<pre>" + QByteArray("x\n").repeated(kMaxHelpParagraphs) + "innermost</pre>",
         has("has more than %1 paragraphs.", kMaxHelpParagraphs)},
        {"preformatted lines past the bound of markup",
         "<pre>" + QByteArray("x\n").repeated(markup - 1) + "innermost</pre>",
         has("has more than %1 tags, preformatted line ends and entities.", markup)},
        {"style rules at the bound",
         "<style>" + QByteArray("p { color: red } ").repeated(kMaxHelpStyleRules) + "</style>innermost",
         "innermost"},
        {"style rules past the bound",
         "<style>" + QByteArray("p { color: red } ").repeated(kMaxHelpStyleRules + 1) + "</style>innermost",
         has("has more than %1 style rules.", kMaxHelpStyleRules)},
        {"paragraphs at the bound",
         QByteArray("<p>paragraph").repeated(kMaxHelpParagraphs - 1) + "<p>innermost", "innermost"},
        {"paragraphs past the bound",
         QByteArray("<p>paragraph").repeated(kMaxHelpParagraphs) + "<p>innermost",
         has("has more than %1 paragraphs.", kMaxHelpParagraphs)},
        // Each cell is a paragraph, and the page has one before and one after the table.
        {"table cells at the bound of paragraphs",
         "<table><tr>" + QByteArray("<td>x").repeated(kMaxHelpParagraphs - 3) + "<td>innermost</table>",
         "innermost"},
        {"table cells past the bound",
         "<table><tr>" + QByteArray("<td>x").repeated(kMaxHelpParagraphs) + "<td>innermost</table>",
         has("has tables of more than %1 cells.", kMaxHelpParagraphs)},
        {"characters at the bound", paragraphOfLength(kMaxHelpCharacters), "innermost"},
        {"characters past the bound", paragraphOfLength(kMaxHelpCharacters + 1),
         has("has more than %1 characters.", kMaxHelpCharacters)},
        {"a word at the bound", "<p>innermost " + QByteArray(kMaxHelpWordLength, 'w') + " end</p>",
         "innermost"},
        {"a word past the bound", "<p>innermost " + QByteArray(kMaxHelpWordLength + 1, 'w') + " end</p>",
         has("has a word longer than %1 characters.", kMaxHelpWordLength)},
        {"lengths at the bound",
         QByteArray("<table cellpadding=100000 cellspacing=100000 border=100000><tr><td>innermost</td></tr>"
                    "</table><p style=\"margin: 100000px\">x</p>"),
         "innermost"},
        {"pictures at the bound",
         QByteArray("<img src=\"pic.png\">").repeated(kMaxHelpPictures) + "<p>innermost", "innermost",
         pngPicture(8, 8)},
        {"pictures past the bound",
         QByteArray("<img src=\"pic.png\">").repeated(kMaxHelpPictures + 1) + "<p>innermost",
         has("has more than %1 pictures.", kMaxHelpPictures), pngPicture(8, 8)},
        {"picture pixels at the bound", "<img src=\"pic.png\"><p>innermost</p>", "innermost",
         pngPicture(2000, int(kMaxHelpPicturePixels / 2000))},
        // Each picture is bounded on its own: three screenshots of 1600 x 1000 are shown.
        {"three ordinary screenshots", QByteArray("<img src=\"pic.png\">").repeated(3) + "<p>innermost</p>",
         "innermost", pngPicture(1600, 1000)},
        {"a picture shown at each place past the bound of pixels",
         QByteArray("<img src=\"pic.png\">").repeated(int(kMaxHelpPagePicturePixels / 2'000'000) + 1) +
             "<p>innermost</p>",
         has("has pictures of more than %1 pixels in all.", kMaxHelpPagePicturePixels),
         pngPicture(2000, 1000)},
        {"picture pixels past the bound", "<img src=\"pic.png\"><p>innermost</p>",
         has("has a picture of more than %1 pixels.", kMaxHelpPicturePixels),
         pngPicture(2000, int(kMaxHelpPicturePixels / 2000) + 1)},
        {"a picture shown larger than the bound",
         "<img src=\"pic.png\" width=2000 height=2001><p>innermost</p>",
         has("has a picture of more than %1 pixels.", kMaxHelpPicturePixels), pngPicture(8, 8)},
        // Near every bound at once: pictures, their pixels, cells, characters and tags.
        {"near every bound at once",
         QByteArray("<img src=\"pic.png\">").repeated(kMaxHelpPictures) + "<table><tr>" +
             QByteArray("<td><b>the first arrival at each geophone</b>").repeated(kMaxHelpParagraphs - 10) +
             "<td>innermost</table>",
         "innermost", pngPicture(80, 80)},
        {"the searched word nine thousand times", QByteArray("innermost ").repeated(9000), "innermost"},
    };
}

} // namespace quorvel::test
