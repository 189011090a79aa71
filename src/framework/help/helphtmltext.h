#pragma once

// The words of a help page read straight from its HTML, for the search.
//
// Qt's HTML engine takes tens of milliseconds to build the document of a page of some thousands of
// elements (about ten microseconds an element, whatever the page says); following the page's text takes
// about a millisecond. The reading follows Qt's reader where the text is concerned: the element tree as
// Qt builds it (readHelpPage's scan follows the same rules), the elements whose content is not shown
// (head, title, script, style), entities as Qt resolves them, blanks run together, a line end between
// blocks and at each line break, a picture as one object character. Whatever it cannot follow as surely
// (style sheets that hide, space or size the text, lengths near Qt's bounds, text in a table between its
// cells), and every page near a bound of what the viewer shows, it leaves to the document: then
// `sure` is false.
#include <QString>
#include <QStringView>

namespace quorvel::fw {

struct HelpHtmlText {
    // The page's text: "\n" between blocks, U+2028 at a line break, a blank for every run of blanks,
    // U+FFFC for a picture. Empty when not sure.
    QString text;
    // True when the page is surely shown as it is (within every bound checkHelpDocument checks) and its
    // text is the one above.
    bool sure = false;
};

// Reads the text of the page at `pagePath` (inside `helpFolder`) from `html`, which readHelpPage read,
// decoded and scanned. The pictures the page shows are looked at (their size only), as the page's
// document would load them.
HelpHtmlText readHelpHtmlText(const QString& helpFolder, const QString& pagePath, QStringView html);

} // namespace quorvel::fw
