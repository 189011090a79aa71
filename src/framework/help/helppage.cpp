#include "framework/help/helppage.h"

#include "framework/help/helplinks.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

// The elements whose place in the tree Qt's reader decides by itself.
enum class Id { Other, Table, Tr, Td, Th, Thead, Tbody, Tfoot, Dd, Dt, Dl, P, Li, Void };

Id elementId(const QString& name)
{
    static const struct {
        const char* name;
        Id id;
    } known[] = {{"table", Id::Table},
                 {"tr", Id::Tr},
                 {"td", Id::Td},
                 {"th", Id::Th},
                 {"thead", Id::Thead},
                 {"tbody", Id::Tbody},
                 {"tfoot", Id::Tfoot},
                 {"dd", Id::Dd},
                 {"dt", Id::Dt},
                 {"dl", Id::Dl},
                 {"p", Id::P},
                 {"li", Id::Li},
                 // Elements that never hold anything.
                 {"img", Id::Void},
                 {"hr", Id::Void},
                 {"br", Id::Void},
                 {"meta", Id::Void}};
    for (const auto& k : known)
        if (name == QLatin1String(k.name))
            return k.id;
    return Id::Other;
}

// Whether an element may be a child of one with id `parent` (Qt moves it up the tree until it may).
bool allowedIn(Id id, Id parent)
{
    switch (id) {
    case Id::Dd:
        return parent == Id::Dt || parent == Id::Dl;
    case Id::Dt:
        return parent == Id::Dl;
    case Id::Tr:
        return parent == Id::Table || parent == Id::Thead || parent == Id::Tbody || parent == Id::Tfoot;
    case Id::Td:
    case Id::Th:
        return parent == Id::Tr;
    case Id::Thead:
    case Id::Tbody:
    case Id::Tfoot:
        return parent == Id::Table;
    default:
        return true;
    }
}

// The grid of one table, counted as its rows and cells arrive.
struct TableGrid {
    qint64 rows = 0;
    qint64 rowColumns = 0;  // columns of the row being read
    qint64 columns = 0;     // widest row
    qint64 spanRows = 0;    // deepest row span
    qint64 spanColumns = 0; // columns taken by cells that span rows, pushed into later rows
    qint64 cells() const
    {
        const qint64 width = std::max(columns, rowColumns) + spanColumns;
        const qint64 height = std::max<qint64>(rows, 1) + spanRows;
        return width == 0 ? 0 : width * height;
    }
};

class HtmlScanner {
  public:
    explicit HtmlScanner(QStringView text) : m_text(text), m_len(text.size()) {}

    HtmlShape run()
    {
        while (m_pos < m_len && !over()) {
            const QChar c = m_text[m_pos++];
            if (c == u'<') {
                tag();
            } else if (c == u'&' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                ++m_shape.markup; // an entity, or a paragraph of its own
            } else if ((c == u'\n' || c == u'\r') && m_openPre > 0) {
                ++m_shape.markup; // a line of preformatted text; elsewhere a line end is a blank
            } else if (c == u'{') {
                ++m_shape.styleRules;
            }
        }
        for (const TableGrid& t : m_open)
            m_shape.tableCells += t.cells();
        return m_shape;
    }

  private:
    struct Node {
        QString name;
        Id id = Id::Other;
        int grid = -1; // index into m_open of a table
    };

    bool over() const
    {
        return m_shape.markup > kMaxHelpMarkup || m_shape.styleRules > kMaxHelpStyleRules ||
               m_shape.styleAttribute > kMaxHelpStyleAttribute || m_shape.pictures > kMaxHelpPictures ||
               m_shape.depth > kMaxHelpElementNesting || m_shape.tableDepth > kMaxHelpTableNesting ||
               m_shape.tableCells > kMaxHelpParagraphs;
    }
    bool at(QChar c) const { return m_pos < m_len && m_text[m_pos] == c; }
    void eatSpace()
    {
        while (m_pos < m_len && m_text[m_pos].isSpace() && m_text[m_pos] != QChar::ParagraphSeparator)
            ++m_pos;
    }

    // One word as Qt's reader reads it: quoted, or up to a blank, "<", ">", "=" or "/>". An entity
    // is left as it is written (a name with one matches no other name, as below).
    QString word()
    {
        QString w;
        if (at(u'"')) {
            ++m_pos;
            while (m_pos < m_len) {
                const QChar c = m_text[m_pos++];
                if (c == u'"')
                    break;
                w += c;
            }
        } else if (at(u'\'')) {
            ++m_pos;
            while (m_pos < m_len) {
                const QChar c = m_text[m_pos++];
                if (c == u'\'' && m_text[m_pos - 2] != u'\\')
                    break;
                w += c;
            }
        } else {
            while (m_pos < m_len) {
                const QChar c = m_text[m_pos++];
                if (c == u'>' || (c == u'/' && at(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                    --m_pos;
                    break;
                }
                w += c;
            }
        }
        return w;
    }

    // The attributes of a start tag; the spans of a cell come back through `colSpan` and `rowSpan`.
    void attributes(qint64& colSpan, qint64& rowSpan)
    {
        const auto span = [](const QString& value) {
            qint64 n = 0;
            for (QChar c : value) {
                if (c < u'0' || c > u'9')
                    break;
                n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), 1000000);
            }
            return std::max<qint64>(n, 1);
        };
        while (m_pos < m_len) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            const QString key = word().toLower();
            if (key.isEmpty())
                break;
            eatSpace();
            if (at(u'=')) {
                ++m_pos;
                eatSpace();
                const QString value = word();
                if (key == QLatin1String("style"))
                    m_shape.styleAttribute = std::max<qsizetype>(m_shape.styleAttribute, value.size());
                else if (key == QLatin1String("colspan"))
                    colSpan = span(value);
                else if (key == QLatin1String("rowspan"))
                    rowSpan = span(value);
            }
        }
    }

    // The innermost open element with this id, or -1 (the root).
    int nearest(int from, Id id) const
    {
        for (int i = from; i >= 0; --i)
            if (m_stack[std::size_t(i)].id == id)
                return i;
        return -1;
    }
    TableGrid* gridOf(int from)
    {
        const int t = nearest(from, Id::Table);
        return t < 0 ? nullptr : &m_open[std::size_t(m_stack[std::size_t(t)].grid)];
    }

    void push(const QString& name, Id id)
    {
        Node node{name, id, -1};
        if (id == Id::Table) {
            node.grid = int(m_open.size());
            m_open.emplace_back();
        }
        m_openPre += name == QLatin1String("pre") ? 1 : 0;
        m_stack.push_back(std::move(node));
        // The page's own html and body elements around everything are no level; any further one is.
        int tables = 0;
        bool html = false;
        bool body = false;
        int levels = 0;
        for (const Node& n : m_stack) {
            tables += n.id == Id::Table ? 1 : 0;
            const bool frame = (n.name == QLatin1String("html") && !std::exchange(html, true)) ||
                               (n.name == QLatin1String("body") && !std::exchange(body, true));
            levels += frame ? 0 : 1;
        }
        m_shape.depth = std::max(m_shape.depth, levels);
        m_shape.tableDepth = std::max(m_shape.tableDepth, tables);
    }
    // Closes every element above index `keep` (-1 closes all).
    void popTo(int keep)
    {
        while (int(m_stack.size()) > keep + 1) {
            if (m_stack.back().id == Id::Table) {
                m_shape.tableCells += m_open.back().cells();
                m_open.pop_back();
            }
            m_openPre -= m_stack.back().name == QLatin1String("pre") ? 1 : 0;
            m_stack.pop_back();
        }
    }

    void tag()
    {
        ++m_shape.markup;
        eatSpace();
        if (at(u'!')) {
            ++m_pos;
            // A comment runs from "<!--" to the next "-->", or to the end.
            if (at(u'-') && m_pos + 1 < m_len && m_text[m_pos + 1] == u'-') {
                m_pos += 2;
                const qsizetype end = m_text.indexOf(u"-->", m_pos);
                m_pos = end >= 0 ? end + 3 : m_len;
            } else {
                skipPast(u'>');
            }
            return;
        }
        if (at(u'/')) {
            ++m_pos;
            const QString name = word().toLower().trimmed();
            skipPast(u'>');
            // An end tag closes the innermost open element of its name and all inside it; one that
            // names no open element closes nothing.
            if (name.isEmpty() || name.contains(u'&'))
                return;
            for (int i = int(m_stack.size()) - 1; i >= 0; --i)
                if (m_stack[std::size_t(i)].name == name) {
                    popTo(i - 1);
                    return;
                }
            return;
        }
        QString name = word().toLower();
        qint64 colSpan = 1;
        qint64 rowSpan = 1;
        if (m_pos < m_len && m_text[m_pos].isSpace())
            attributes(colSpan, rowSpan);
        bool closed = false;
        while (m_pos < m_len && m_text[m_pos] != u'>') {
            closed = closed || m_text[m_pos] == u'/';
            ++m_pos;
        }
        ++m_pos;
        if (name.isEmpty())
            return; // Qt reads it as text
        // A name written with an entity is read as some element this scan does not know: it may
        // nest anywhere and no end tag closes it here.
        const Id id = name.contains(u'&') ? Id::Other : elementId(name);
        m_shape.pictures += name == QLatin1String("img") ? 1 : 0;
        if (id == Id::Other && name.contains(u'&'))
            name.prepend(QChar(0));
        open(name, id, closed, colSpan, rowSpan);
    }

    void open(const QString& name, Id id, bool closed, qint64 colSpan, qint64 rowSpan)
    {
        int parent = int(m_stack.size()) - 1;
        // Cells and rows outside a table get one (and a row) made for them.
        if ((id == Id::Td || id == Id::Th) && nearest(parent, Id::Tr) < 0) {
            push(QStringLiteral("table"), Id::Table);
            push(QStringLiteral("tr"), Id::Tr);
            ++m_open.back().rows;
            parent = int(m_stack.size()) - 1;
        }
        if (id == Id::Tr && nearest(parent, Id::Table) < 0) {
            push(QStringLiteral("table"), Id::Table);
            parent = int(m_stack.size()) - 1;
        }
        // A paragraph or list item right inside another goes beside it. (Qt also puts a paragraph
        // beside one further out when only inline elements lie between them; taking it as nested
        // here counts deeper, never shallower.)
        if ((id == Id::P || id == Id::Li) && parent >= 0 && m_stack[std::size_t(parent)].id == id)
            --parent;
        while (parent >= 0 && !allowedIn(id, m_stack[std::size_t(parent)].id))
            --parent;
        popTo(parent);
        if (TableGrid* grid = gridOf(parent)) {
            if (id == Id::Tr) {
                grid->columns = std::max(grid->columns, grid->rowColumns);
                grid->rowColumns = 0;
                ++grid->rows;
            } else if (id == Id::Td || id == Id::Th) {
                grid->rowColumns += colSpan;
                if (rowSpan > 1) {
                    grid->spanRows = std::max(grid->spanRows, rowSpan);
                    grid->spanColumns += colSpan;
                }
            }
            qint64 cells = m_shape.tableCells;
            for (const TableGrid& t : m_open)
                cells += t.cells();
            if (cells > kMaxHelpParagraphs)
                m_shape.tableCells = cells;
        }
        if (id != Id::Void && !closed)
            push(name, id);
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_len && m_text[m_pos++] != c) {
        }
    }

    QStringView m_text;
    qsizetype m_len;
    qsizetype m_pos = 0;
    HtmlShape m_shape;
    std::vector<Node> m_stack;
    std::vector<TableGrid> m_open; // the grids of the open tables, outermost first
    int m_openPre = 0;             // open pre elements
};

} // namespace

HtmlShape scanHelpHtml(QStringView html)
{
    return HtmlScanner(html).run();
}

QString helpShapeRefusal(const QString& name, const HtmlShape& shape)
{
    if (shape.tableDepth > kMaxHelpTableNesting)
        return QStringLiteral("%1 has tables nested more than %2 deep.").arg(name).arg(kMaxHelpTableNesting);
    if (shape.depth > kMaxHelpElementNesting)
        return QStringLiteral("%1 has elements nested more than %2 deep.")
            .arg(name)
            .arg(kMaxHelpElementNesting);
    if (shape.tableCells > kMaxHelpParagraphs)
        return QStringLiteral("%1 has tables of more than %2 cells.").arg(name).arg(kMaxHelpParagraphs);
    if (shape.styleRules > kMaxHelpStyleRules)
        return QStringLiteral("%1 has more than %2 style rules.").arg(name).arg(kMaxHelpStyleRules);
    if (shape.pictures > kMaxHelpPictures)
        return QStringLiteral("%1 has more than %2 pictures.").arg(name).arg(kMaxHelpPictures);
    if (shape.styleAttribute > kMaxHelpStyleAttribute)
        return QStringLiteral("%1 has a style attribute longer than %2 characters.")
            .arg(name)
            .arg(kMaxHelpStyleAttribute);
    if (shape.markup > kMaxHelpMarkup)
        return QStringLiteral("%1 has more than %2 tags, preformatted line ends and entities.")
            .arg(name)
            .arg(kMaxHelpMarkup);
    return {};
}

QString decodeHelpPage(const QString& path, const QByteArray& bytes, QString* html)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
    const QString refusal = helpShapeRefusal(quotedHelpFileName(path), scanHelpHtml(text));
    if (!refusal.isEmpty())
        return refusal;
    *html = std::move(text);
    return {};
}

QString readHelpPage(const QString& path, QString* html)
{
    QByteArray bytes;
    const QString refusal = readHelpFile(path, &bytes);
    if (!refusal.isEmpty())
        return refusal;
    return decodeHelpPage(path, bytes, html);
}

HelpPageDocument::HelpPageDocument(QString helpFolder, const QString& pagePath, QObject* parent)
    : QTextDocument(parent), m_helpFolder(std::move(helpFolder))
{
    setBaseUrl(QUrl::fromLocalFile(pagePath));
}

QImage HelpPageDocument::loadPicture(const QString& path)
{
    // Not loaded: a picture of one clear pixel. Qt reads the file named on the page itself when it is
    // handed nothing, or bytes it cannot decode, and does so again at each place the page shows it.
    const auto nothing = [] {
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        return clear;
    };
    QByteArray bytes;
    if (path.isEmpty() || !readHelpFile(path, &bytes).isEmpty())
        return nothing();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return nothing();
    const qint64 pixels = qint64(size.width()) * size.height();
    m_largestPicturePixels = std::max(m_largestPicturePixels, pixels);
    if (pixels > kMaxHelpPicturePixels)
        return nothing();
    m_picturePixels += pixels;
    if (m_picturePixels > kMaxHelpPagePicturePixels)
        return nothing();
    QImage picture = reader.read();
    if (picture.isNull())
        return nothing();
    // In the form the screen draws, so that no place the page shows it converts it again.
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

QVariant HelpPageDocument::loadResource(int type, const QUrl& name)
{
    // A refusal must not be a null value: the document would then read the file itself.
    const QUrl resolved = name.isRelative() ? baseUrl().resolved(name) : name;
    const QString inside =
        resolved.isLocalFile() ? insideHelpFolder(m_helpFolder, resolved.toLocalFile()) : QString();
    if (type == QTextDocument::ImageResource) {
        auto found = m_pictures.constFind(resolved);
        if (found == m_pictures.cend())
            found = m_pictures.insert(resolved, loadPicture(inside));
        return *found;
    }
    if (inside.isEmpty() || type == QTextDocument::HtmlResource)
        return QVariant(QByteArray());
    // Every rule of a style sheet is matched against every element of the page: a few small sheets.
    if (type == QTextDocument::StyleSheetResource && ++m_styleSheets > 4)
        return QVariant(QByteArray());
    QByteArray bytes;
    if (!readHelpFile(inside, &bytes).isEmpty())
        return QVariant(QByteArray());
    if (type == QTextDocument::StyleSheetResource &&
        (bytes.count('{') > kMaxHelpStyleRules || bytes.contains("@import") || bytes.contains("@IMPORT")))
        return QVariant(QByteArray());
    return bytes;
}

namespace {

// Whether every length a format gives (any number of it, a QTextLength or a list of them) is within
// kMaxHelpLength, and its indents within a thousand levels.
bool lengthsWithinBounds(const QTextFormat& format)
{
    const auto fits = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxHelpLength; };
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant& value = it.value();
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            if (!fits(value.toDouble()))
                return false;
            break;
        case QMetaType::Int:
            if ((it.key() == QTextFormat::FontPixelSize && !fits(value.toInt())) ||
                ((it.key() == QTextFormat::BlockIndent || it.key() == QTextFormat::ListIndent) &&
                 std::abs(value.toInt()) > 1000))
                return false;
            break;
        default:
            if (value.userType() == qMetaTypeId<QTextLength>()) {
                if (!fits(value.value<QTextLength>().rawValue()))
                    return false;
            } else if (value.userType() == qMetaTypeId<QList<QTextLength>>()) {
                for (const QTextLength& length : value.value<QList<QTextLength>>())
                    if (!fits(length.rawValue()))
                        return false;
            }
            break;
        }
    }
    return true;
}

} // namespace

QString checkHelpDocument(const QString& name, const QTextDocument& document)
{
    if (document.blockCount() > kMaxHelpParagraphs)
        return QStringLiteral("%1 has more than %2 paragraphs.").arg(name).arg(kMaxHelpParagraphs);
    // The document counts one character more than its text: the end of its last paragraph.
    if (document.characterCount() - 1 > kMaxHelpCharacters)
        return QStringLiteral("%1 has more than %2 characters.").arg(name).arg(kMaxHelpCharacters);
    // Tables as Qt built them: how deep they nest and how many cells their grids have. The layout of a table
    // lays out the tables inside it more than once: a cell counts twice for every table around its own.
    qint64 cells = 0;
    qint64 weighed = 0;
    int deepest = 0;
    std::vector<std::pair<QTextFrame*, int>> frames{{document.rootFrame(), 0}};
    while (!frames.empty()) {
        const auto [frame, depth] = frames.back();
        frames.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > kMaxHelpTableNesting)
            return QStringLiteral("%1 has tables nested more than %2 deep.")
                .arg(name)
                .arg(kMaxHelpTableNesting);
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            const qint64 grid = qint64(table->rows()) * table->columns();
            cells += grid;
            weighed += grid << std::max(depth - 1, 0);
        }
        for (QTextFrame* child : frame->childFrames())
            frames.emplace_back(child, depth + 1);
    }
    if (cells > kMaxHelpParagraphs)
        return QStringLiteral("%1 has tables of more than %2 cells.").arg(name).arg(kMaxHelpParagraphs);
    if (weighed > kMaxHelpParagraphs)
        return QStringLiteral("%1 has nested tables of too many cells.").arg(name);
    // Every format of the document: those of its characters, paragraphs, lists, frames, tables and cells.
    for (const QTextFormat& format : document.allFormats())
        if (!lengthsWithinBounds(format))
            return QStringLiteral("%1 has a length of more than %2 pixels.").arg(name).arg(kMaxHelpLength);
    // Pictures: each picture is decoded once, before the layout, which then lays out each place the page
    // shows one, at its size: the pixels are counted at every place (a picture not loaded is one pixel).
    int pictures = 0;
    QHash<QString, int> shownAt; // each picture, and the number of places that show it at its own size
    qint64 pixels = 0;
    const auto tooLarge = [&] {
        return QStringLiteral("%1 has a picture of more than %2 pixels.")
            .arg(name)
            .arg(kMaxHelpPicturePixels);
    };
    const auto tooManyPixels = [&] {
        return QStringLiteral("%1 has pictures of more than %2 pixels in all.")
            .arg(name)
            .arg(kMaxHelpPagePicturePixels);
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            pictures += fragment.length();
            if (pictures > kMaxHelpPictures)
                return QStringLiteral("%1 has more than %2 pictures.").arg(name).arg(kMaxHelpPictures);
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (format.hasProperty(QTextFormat::ImageWidth) && format.hasProperty(QTextFormat::ImageHeight)) {
                const qint64 place = qint64(std::ceil(format.width())) * qint64(std::ceil(format.height()));
                if (place > kMaxHelpPicturePixels)
                    return tooLarge();
                pixels += place * fragment.length();
            } else {
                shownAt[format.name()] += fragment.length();
            }
            if (pixels > kMaxHelpPagePicturePixels)
                return tooManyPixels();
        }
    const auto* page = qobject_cast<const HelpPageDocument*>(&document);
    for (auto it = shownAt.cbegin(); it != shownAt.cend(); ++it) {
        const QSize size =
            document.resource(QTextDocument::ImageResource, QUrl(it.key())).value<QImage>().size();
        const qint64 place = qint64(size.width()) * size.height();
        if (place > kMaxHelpPicturePixels)
            return tooLarge();
        pixels += place * it.value();
        if (pixels > kMaxHelpPagePicturePixels || (page && page->picturePixels() > kMaxHelpPagePicturePixels))
            return tooManyPixels();
    }
    // A picture too large to decode is shown as one clear pixel: the page says why instead.
    if (page && page->largestPicturePixels() > kMaxHelpPicturePixels)
        return tooLarge();
    // Lines are broken only where the text allows it; the layout of one long word takes time that
    // grows with the square of its length.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= kMaxHelpWordLength)
            continue;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            // A line may break after the blanks that follow a word: they are no part of it.
            qsizetype end = at;
            while (end > last && text.at(end - 1).isSpace())
                --end;
            if (end - last > kMaxHelpWordLength)
                return QStringLiteral("%1 has a word longer than %2 characters.")
                    .arg(name)
                    .arg(kMaxHelpWordLength);
            last = at;
        }
    }
    return {};
}

QString parseHelpPage(const QString& path, const QString& html, QTextDocument& document)
{
    document.setHtml(html);
    const QString refusal = checkHelpDocument(quotedHelpFileName(path), document);
    if (!refusal.isEmpty())
        document.clear();
    return refusal;
}

QString helpPagePlainText(const QString& helpFolder, const QString& path)
{
    QString html;
    if (!readHelpPage(path, &html).isEmpty())
        return {};
    HelpPageDocument document(helpFolder, path);
    if (!parseHelpPage(path, html, document).isEmpty())
        return {};
    return document.toPlainText();
}

} // namespace quorvel::fw
