#pragma once

// One reading of a help page's HTML: the shape of the tree Qt's reader would build of it (the bounds that
// keep Qt's HTML engine quick, framework/help/helppage.h) and, for the search, the page's words.
//
// Qt's HTML engine takes tens of milliseconds to build the document of a page of some thousands of
// elements (about ten microseconds an element, whatever the page says); following the page's text takes
// about a millisecond. The reading follows Qt's tokenizer and tree building (comments, quoted attribute
// values, end tags that close nothing, the elements it closes or nests by itself when they repeat) and,
// where the text is concerned, the elements whose content is not shown (head, title, script, style),
// entities as Qt resolves them, blanks run together, a line end between blocks and at each line break, a
// picture as one object character. Whatever it cannot follow as surely (style sheets that hide, space or
// size the text, lengths near Qt's bounds, text in a table between its cells, a head, title, style sheet,
// script or meta element out of its place, an element after a block that ended, which Qt may join to
// that block or begin a block at), and every page near a bound of what the viewer shows, it leaves to the
// document: then the text is not `sure`. Its words are compared with the document's over the program's
// pages and large generated ones (tests/app/help/helphtmltext_test.cpp).
#include "framework/help/helppage.h"

#include <QString>
#include <QStringView>

namespace quorvel::fw {

struct HelpHtmlText {
    // The page's text: "\n" between blocks, U+2028 at a line break, a blank for every run of blanks,
    // U+FFFC for a picture. Empty when not sure.
    QString text;
    // True when the page is surely shown as it is (within every bound the scan and checkHelpDocument
    // check) and its text is the one above.
    bool sure = false;
    // Asked for by the reader of the text: the text with every run of blanks as one blank and none at
    // either end, as QString::simplified gives it (written so at once, not made of the text above).
    bool simplified = false;
};

// Reads `html` (a page decoded as the text browser decodes it) once: returns its shape (following Qt's
// tokenizer and tree building; it stops early when a bound is passed, so it takes time in proportion to
// the page's length) and, when `text` is given, reads the words of the page at `pagePath` (inside
// `helpFolder`) into it. The pictures the page shows are looked at (their size only), as the page's document
// would load them. `text->text` keeps its block, so that one text may be read page after page without a new
// one.
HtmlShape readHelpHtml(QStringView html, HelpHtmlText* text = nullptr, const QString& helpFolder = {},
                       const QString& pagePath = {});

// The words of the page at `pagePath` (inside `helpFolder`), from `html`.
HelpHtmlText readHelpHtmlText(const QString& helpFolder, const QString& pagePath, QStringView html);

} // namespace quorvel::fw
