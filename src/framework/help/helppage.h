#pragma once

// A help page as the viewer shows it, read within bounds that keep Qt's HTML engine quick.
//
// Qt's HTML reader spends time that grows with the depth of the element tree for every element it
// reads (pages nested thousands deep take it minutes), its layout recurses once per nested table (and
// overflows the stack on thousands) and takes time that grows with the square of an unbroken word. So a
// page goes through two checks before anything of it is laid out or shown:
//  1. readHelpHtml (framework/help/helphtmltext.h) follows the text the way Qt's reader tokenizes it
//     (comments, quoted attribute values, end tags that close nothing, the elements it closes or nests by
//     itself when they repeat) and bounds the tree it would build, before Qt reads a byte of it; the
//     search reads the page's words in the same pass;
//  2. checkHelpDocument measures the document Qt built (tables, paragraphs, characters, the longest
//     unbroken word, its pictures) before it is laid out.
//
//   QString html;
//   QString refusal = readHelpPage(path, &html);          // the file, decoded, scanned
//   HelpPageDocument* page = new HelpPageDocument(helpFolder, path, parent);
//   if (refusal.isEmpty()) refusal = parseHelpPage(path, html, *page); // read by Qt, measured

#include <QHash>
#include <QImage>
#include <QString>
#include <QTextDocument>

namespace quorvel::fw {

// Each bound is set from what a page at it costs to read, check, lay out and draw in the help window (the
// help page benchmark, processor time on a busy machine): a page at one bound takes at most about a fifth
// of the second a window may be held, and a page near every bound at once about half of it.
//
// Markup that Qt reads node by node: tags, entities and the line ends of preformatted text (a line each;
// elsewhere a line end is laid out as a blank). Qt's reader takes time that grows faster than the number
// of tags past some tens of thousands.
inline constexpr int kMaxHelpMarkup = 20000;
// Rules of the style sheets a page holds or links to, and the characters of one style attribute.
inline constexpr int kMaxHelpStyleRules = 200;
inline constexpr qsizetype kMaxHelpStyleAttribute = 10000;
// Paragraphs (every table cell is one at least) and table cells (a cell of a table nested n deep counting
// 2^(n-1) times: the layout of a table lays out those inside it again).
inline constexpr int kMaxHelpParagraphs = 3000;
// Characters of the text, and of the longest word that no line break can cut (its layout takes time that
// grows with the square of its length).
inline constexpr int kMaxHelpCharacters = 200000;
inline constexpr int kMaxHelpWordLength = 2000;
// Pictures a page shows (Qt's reader takes time that grows with the square of their number, and each one
// is laid out where it stands); the pixels of one picture, as decoded and at each place the page shows it;
// and the pixels of all of them, counted at each place the page shows one (each picture is decoded once,
// however often the page shows it).
inline constexpr int kMaxHelpPictures = 500;
inline constexpr qint64 kMaxHelpPicturePixels = 4'000'000;
inline constexpr qint64 kMaxHelpPagePicturePixels = 24'000'000;
// Every length of the page (margins, paddings, borders, spacings, widths, type sizes, indents), in pixels or
// points: Qt's layout counts in fixed point and runs for ever past some tens of millions.
inline constexpr double kMaxHelpLength = 100000;

// What readHelpHtml found of a page, each count stopped once it is over its bound.
struct HtmlShape {
    int markup = 0;               // tags, preformatted line ends, entities
    int styleRules = 0;           // "{" of the text (style elements)
    qsizetype styleAttribute = 0; // the longest style attribute's value
    int pictures = 0;             // img elements
    int depth = 0;      // deepest element nesting Qt's reader would build, the page's html and body left out
    int tableDepth = 0; // deepest table nesting
    qint64 tableCells = 0; // cells of the tables' grids (at most this many)
};

// Why a page of this shape is not shown (`name` in quotes first), or empty.
QString helpShapeRefusal(const QString& name, const HtmlShape& shape);

struct HelpHtmlText;

// A page's bytes decoded as the text browser decodes a page (its byte order mark or meta charset, else
// UTF-8) into `html` (in the block it has, when that is large enough), and scanned; empty when Qt may read
// it, else why not (`path` names the page). When `text` is given, the page's words are read into it in the
// same pass (readHelpHtml, framework/help/helphtmltext.h), its pictures and style sheets looked for in
// `helpFolder`.
QString decodeHelpPage(const QString& path, const QByteArray& bytes, QString* html,
                       HelpHtmlText* text = nullptr, const QString& helpFolder = {});

// Reads a help page: the file through readHelpFile's rules, decoded as the text browser decodes a
// page (its byte order mark or meta charset, else UTF-8), and scanned. Empty when it may be read
// by Qt, else why not.
QString readHelpPage(const QString& path, QString* html);

// The document a help page is read into: it loads pictures and style sheets only from inside the help
// folder, through the same rules as pages, and only a few small style sheets. Each picture is read and
// decoded once, however often the page shows it; one that is not loaded (outside the folder, unreadable,
// undecodable, too large, past the page's pixels) is an empty picture, never read by Qt itself.
class HelpPageDocument : public QTextDocument {
    Q_OBJECT
  public:
    HelpPageDocument(QString helpFolder, const QString& pagePath, QObject* parent = nullptr);

    // The pixels of the pictures asked for so far, each picture counted once, and of the largest of them;
    // no picture past kMaxHelpPicturePixels is decoded, and decoding stops once the pictures are past
    // kMaxHelpPagePicturePixels.
    qint64 picturePixels() const { return m_picturePixels; }
    qint64 largestPicturePixels() const { return m_largestPicturePixels; }

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    QImage loadPicture(const QString& path);

    QString m_helpFolder;
    int m_styleSheets = 0;
    QHash<QUrl, QImage> m_pictures;
    qint64 m_picturePixels = 0;
    qint64 m_largestPicturePixels = 0;
};

// Why the document Qt built is not shown, or empty.
QString checkHelpDocument(const QString& name, const QTextDocument& document);

// Reads `html` (from readHelpPage) into `document` and checks what Qt built. Empty when it may be shown.
QString parseHelpPage(const QString& path, const QString& html, QTextDocument& document);

} // namespace quorvel::fw
