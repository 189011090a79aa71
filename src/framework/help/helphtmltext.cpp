#include "framework/help/helphtmltext.h"

#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

using namespace Qt::StringLiterals;

// What an element is to the text: where Qt's reader puts it in the tree (as readHelpPage's scan follows
// it), whether it begins a block, and whether its content is shown.
enum class Kind { Other, Table, Tr, Cell, Section, Dd, Dt, Dl, P, Li, Void, Block, Hidden };

Kind kindOf(const QString& name)
{
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        k.insert(QStringLiteral("table"), Kind::Table);
        k.insert(QStringLiteral("tr"), Kind::Tr);
        for (const char* n : {"td", "th"})
            k.insert(QLatin1String(n), Kind::Cell);
        for (const char* n : {"thead", "tbody", "tfoot"})
            k.insert(QLatin1String(n), Kind::Section);
        k.insert(QStringLiteral("dd"), Kind::Dd);
        k.insert(QStringLiteral("dt"), Kind::Dt);
        k.insert(QStringLiteral("dl"), Kind::Dl);
        k.insert(QStringLiteral("p"), Kind::P);
        k.insert(QStringLiteral("li"), Kind::Li);
        for (const char* n : {"img", "br", "meta", "hr"})
            k.insert(QLatin1String(n), Kind::Void);
        for (const char* n : {"blockquote", "body", "caption", "center", "div", "h1", "h2", "h3", "h4", "h5",
                              "h6", "ol", "pre", "qt", "ul"})
            k.insert(QLatin1String(n), Kind::Block);
        for (const char* n : {"head", "title", "script", "style"})
            k.insert(QLatin1String(n), Kind::Hidden);
        return k;
    }();
    return kinds.value(name, Kind::Other);
}

bool beginsBlock(Kind kind)
{
    switch (kind) {
    case Kind::Table:
    case Kind::Tr:
    case Kind::Cell:
    case Kind::Section:
    case Kind::Dd:
    case Kind::Dt:
    case Kind::Dl:
    case Kind::P:
    case Kind::Li:
    case Kind::Block:
        return true;
    default:
        return false;
    }
}

// Whether an element may be a child of one of kind `parent` (Qt moves it up the tree until it may).
bool allowedIn(Kind kind, Kind parent)
{
    switch (kind) {
    case Kind::Dd:
        return parent == Kind::Dt || parent == Kind::Dl;
    case Kind::Dt:
        return parent == Kind::Dl;
    case Kind::Tr:
        return parent == Kind::Table || parent == Kind::Section;
    case Kind::Cell:
        return parent == Kind::Tr;
    case Kind::Section:
        return parent == Kind::Table;
    default:
        return true;
    }
}

// The text of an entity's name as Qt resolves it, or a null text when Qt leaves the "&" as it is. A number
// is read here; a name of letters and digits (and a number Qt reads as a Windows character) is asked of
// Qt once, between two letters so that no blank of it is dropped. A page of thousands of different names
// is left to the document (false).
bool resolveEntity(QStringView name, QString* resolved)
{
    *resolved = QString();
    if (name.startsWith(u'#') && name.size() > 1) {
        QStringView digits = name.mid(1);
        int base = 10;
        if (digits.front().toLower() == u'x') {
            digits = digits.mid(1);
            base = 16;
        }
        bool ok = false;
        const uint code = digits.toUInt(&ok, base);
        if (!ok)
            return true;
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
            return false;
        if (code < 0x80 || code >= 0xa0) {
            *resolved = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            return true;
        }
    } else {
        for (QChar c : name)
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
                return true;
    }
    static QHash<QString, QString> known;
    const QString key = name.toString();
    const auto found = known.constFind(key);
    if (found != known.cend()) {
        *resolved = *found;
        return true;
    }
    if (known.size() >= 4096)
        return false;
    const QString written = QStringLiteral("a&") + key + QStringLiteral(";a");
    QTextDocument document;
    document.setHtml(written);
    QString text = document.toRawText();
    if (text == written || text.size() < 2)
        text = QString(); // not an entity: the "&" stays
    else
        text = text.mid(1, text.size() - 2);
    *resolved = known.insert(key, text).value();
    return true;
}

// Whether a style (an attribute's, or a style element's sheet) leaves the text as the reading sees it
// and every length of it well within kMaxHelpLength however deep the elements nest: no hiding, no
// preformatting, no pictures or sheets of its own, no type sized relative to the type around it, and
// no number past a thousand pixels (a hundred levels of a thousand stay within the bound).
bool plainStyle(QStringView css)
{
    static const char* const refused[] = {"display", "white-space", "background-image",
                                          "url(",    "@import",     "&"};
    for (const char* word : refused)
        if (css.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    qsizetype declaration = 0; // where the declaration being read begins
    for (qsizetype i = 0; i < css.size();) {
        const QChar c = css[i];
        if (c == u';' || c == u'{' || c == u'}') {
            declaration = i + 1;
            ++i;
            continue;
        }
        if (!c.isDigit() && !(c == u'.' && i + 1 < css.size() && css[i + 1].isDigit())) {
            ++i;
            continue;
        }
        // A number inside a name or a colour ("h1", "#00ff99") is no length.
        if (i > 0 &&
            (css[i - 1].isLetter() || css[i - 1] == u'#' || css[i - 1] == u'-' || css[i - 1] == u'_')) {
            while (i < css.size() && css[i].isLetterOrNumber())
                ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < css.size() && (css[i].isDigit() || css[i] == u'.'))
            ++i;
        const double value = css.mid(start, i - start).toDouble();
        qsizetype unitEnd = i;
        while (unitEnd < css.size() && (css[unitEnd].isLetter() || css[unitEnd] == u'%'))
            ++unitEnd;
        const QString unit = css.mid(i, unitEnd - i).toString().toLower();
        i = unitEnd;
        double pixels = value;
        if (unit == "em"_L1 || unit == "ex"_L1 || unit == "%"_L1) {
            const QString property = css.mid(declaration, start - declaration).toString().toLower();
            if (property.contains("font"_L1))
                return false; // type sized relative to its parent's, level after level
            pixels = unit == "%"_L1 ? value : value * 100;
        } else if (unit == "in"_L1) {
            pixels = value * 96;
        } else if (unit == "cm"_L1) {
            pixels = value * 38;
        } else if (unit == "mm"_L1) {
            pixels = value * 4;
        } else if (unit == "pc"_L1) {
            pixels = value * 16;
        } else if (unit == "pt"_L1) {
            pixels = value * 4 / 3;
        } else if (!unit.isEmpty() && unit != "px"_L1) {
            return false; // an exponent, or a unit not followed here
        }
        if (!std::isfinite(pixels) || pixels > 1000)
            return false;
    }
    return true;
}

// A plain number of at most a thousand (a length or size an attribute gives in pixels).
bool plainNumber(const QString& value, double* number = nullptr)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 1000)
        return false;
    if (number)
        *number = v;
    return true;
}

// Whether an attribute's value may be a length past a thousand pixels (or per cent) as Qt reads it.
bool largeNumber(const QString& value)
{
    QString v = value.trimmed();
    if (v.endsWith(u'%'))
        v.chop(1);
    bool ok = false;
    const double number = v.toDouble(&ok);
    return value.contains(u'&') || (ok && (!std::isfinite(number) || std::abs(number) > 1000));
}

class HtmlTextReader {
  public:
    HtmlTextReader(const QString& helpFolder, const QString& pagePath, QStringView html)
        : m_helpFolder(helpFolder), m_base(QUrl::fromLocalFile(pagePath)), m_html(html), m_len(html.size())
    {
        m_text.reserve(html.size() / 2);
    }

    HelpHtmlText run()
    {
        if (m_html.contains("qrichtext"_L1, Qt::CaseInsensitive))
            return {}; // Qt's own rich text keeps its blanks by other rules
        const auto plain = [](char16_t u) { return u > 0x20 && u < 0x7f && u != u'<' && u != u'&'; };
        while (m_pos < m_len && m_sure) {
            const QChar c = m_html[m_pos++];
            if (c == u'<') {
                tag();
            } else if (c == u'&') {
                entity();
            } else if (plain(c.unicode()) && !hidden() && m_pre == 0) {
                // A word of plain letters, added at once.
                const qsizetype start = m_pos - 1;
                while (m_pos < m_len && plain(m_html[m_pos].unicode()))
                    ++m_pos;
                character(c);
                m_text.append(m_html.mid(start + 1, m_pos - start - 1));
            } else {
                character(c);
            }
        }
        finish();
        if (!m_sure)
            return {};
        return {std::move(m_text), true};
    }

  private:
    struct Node {
        QString name;
        Kind kind = Kind::Other;
        int table = -1; // index into m_tables of a table
    };
    struct Table {
        qint64 rows = 0;
        qint64 rowCells = 0;
        qint64 columns = 0;
        qint64 cells = 0; // cell elements
        int depth = 1;
    };

    bool at(QChar c) const { return m_pos < m_len && m_html[m_pos] == c; }
    void eatSpace()
    {
        while (m_pos < m_len && m_html[m_pos].isSpace() && m_html[m_pos] != QChar::ParagraphSeparator)
            ++m_pos;
    }
    bool hidden() const { return m_hidden > 0; }

    // Text -------------------------------------------------------------------------------------------

    // A character of the page's text, as Qt adds it to the innermost element.
    void character(QChar c)
    {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator ||
            u == QChar::ObjectReplacementCharacter || u == 0xfdd0 || u == 0xfdd1 ||
            (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t')) {
            m_sure = false; // characters Qt gives a meaning of their own
            return;
        }
        if (hidden()) {
            if (m_inStyle)
                m_style += c;
            return;
        }
        if (m_pre > 0) {
            if (u == u'\n') {
                lineEnd(true);
                return;
            }
            if (u == u'\r')
                return;
            put(c.isSpace() && c != QChar::Nbsp ? QChar(u' ') : c);
            return;
        }
        if (c.isSpace() && c != QChar::Nbsp) {
            m_space = true;
            return;
        }
        if (m_stack.empty() ? false : inTableBetweenCells()) {
            m_sure = false; // text in a table between its cells: Qt puts it where the reading does not
            return;
        }
        put(c);
    }

    bool inTableBetweenCells() const
    {
        const Kind k = m_stack.back().kind;
        return k == Kind::Table || k == Kind::Tr || k == Kind::Section;
    }

    // Adds a shown character.
    void put(QChar c)
    {
        if (m_state != State::InBlock) {
            // Text in a list but in none of its items Qt puts where the reading does not follow.
            for (auto n = m_stack.rbegin(); n != m_stack.rend(); ++n)
                if (beginsBlock(n->kind)) {
                    m_sure = m_sure && n->name != "ul"_L1 && n->name != "ol"_L1 && n->kind != Kind::Dl;
                    break;
                }
            if (m_state == State::AfterBlock) {
                ++m_blocks; // text after a block that ended, inside the one around it: a block of its own
                // Qt goes on with the block of a division that ended, by rules of blanks of its own.
                m_sure = m_sure && !m_closedDivision;
            }
            if (!m_text.isEmpty() && !m_text.endsWith(u'\n')) {
                m_text += u'\n';
                ++m_separators;
            }
            m_state = State::InBlock;
            m_spacesDropped += m_space ? 1 : 0;
            m_space = false;
        }
        if (m_space) {
            m_text += u' ';
            m_space = false;
        }
        m_text += c;
    }

    // A line break (a br element, or a line end of preformatted text, which begins a block).
    void lineEnd(bool block)
    {
        if (hidden())
            return;
        if (m_state == State::AfterBlock) {
            ++m_blocks;
            m_sure = m_sure && !m_closedDivision;
        }
        m_blocks += block ? 1 : 0;
        m_spacesDropped += m_space ? 1 : 0;
        // A line break stays in its block, as Qt keeps it: where a line may break depends on it.
        m_text += block ? QChar(u'\n') : QChar(QChar::LineSeparator);
        m_state = State::InBlock;
        m_space = false;
    }

    void blockBoundary(bool begins)
    {
        if (hidden())
            return;
        if (begins) {
            ++m_blocks;
            m_state = State::BlockBegun;
        } else if (m_state != State::BlockBegun) {
            m_state = State::AfterBlock;
        }
        if (m_space)
            ++m_spacesDropped;
        m_space = false;
    }

    void emptyBlock()
    {
        blockBoundary(true);
        blockBoundary(false);
    }

    void entity()
    {
        // Qt reads up to eight characters and a ";" (or the end of the page), none a blank; else the "&"
        // is text.
        const qsizetype recover = m_pos;
        qsizetype length = 0;
        bool error = false;
        while (m_pos < m_len) {
            const QChar c = m_html[m_pos++];
            if (c.isSpace() || m_pos - recover > 9) {
                error = true;
                break;
            }
            if (c == u';')
                break;
            ++length;
        }
        QString resolved;
        if (!error && length > 0 && !resolveEntity(m_html.mid(recover, length), &resolved)) {
            m_sure = false;
            return;
        }
        if (resolved.isNull()) {
            m_pos = recover;
            character(u'&');
            return;
        }
        for (QChar c : std::as_const(resolved))
            character(c);
    }

    // Tags -------------------------------------------------------------------------------------------

    // One word as Qt's reader reads it: quoted, or up to a blank, "<", ">", "=" or "/>". Entities are
    // left as written; a word that has one is looked at no further.
    QString word()
    {
        const auto until = [this](auto ends) {
            const qsizetype start = m_pos;
            while (m_pos < m_len && !ends(m_html[m_pos]))
                ++m_pos;
            return m_html.mid(start, m_pos - start).toString();
        };
        if (at(u'"')) {
            ++m_pos;
            QString w = until([](QChar c) { return c == u'"'; });
            m_pos = std::min(m_pos + 1, m_len);
            return w;
        }
        if (at(u'\'')) {
            ++m_pos;
            QString w = until([this](QChar c) { return c == u'\'' && m_html[m_pos - 1] != u'\\'; });
            m_pos = std::min(m_pos + 1, m_len);
            return w;
        }
        return until([this](QChar c) {
            return c == u'>' || (c == u'/' && m_pos + 1 < m_len && m_html[m_pos + 1] == u'>') || c == u'<' ||
                   c == u'=' || c.isSpace();
        });
    }

    struct Attributes {
        QString src;
        QString href;
        QString width;
        QString height;
        bool hasWidth = false;
        bool hasHeight = false;
        bool spans = false;
        bool title = false; // a picture's title is text of its own to Qt
    };

    Attributes attributes()
    {
        Attributes a;
        while (m_pos < m_len) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            const QString key = word().toLower();
            if (key.isEmpty())
                break;
            eatSpace();
            QString value = QStringLiteral("1");
            if (at(u'=')) {
                ++m_pos;
                eatSpace();
                value = word();
            }
            if (value.isEmpty())
                continue;
            if (key == "style"_L1) {
                m_sure = m_sure && plainStyle(value);
            } else if (key == "background"_L1) {
                m_sure = false; // a picture behind the element
            } else if (key == "href"_L1) {
                a.href = value;
            } else if (key == "src"_L1 || key == "source"_L1) {
                a.src = value;
            } else if (key == "title"_L1) {
                a.title = true;
            } else if (key == "width"_L1 || key == "height"_L1) {
                (key == "width"_L1 ? a.width : a.height) = value;
                (key == "width"_L1 ? a.hasWidth : a.hasHeight) = true;
                m_sure = m_sure && !largeNumber(value);
            } else if (key == "border"_L1 || key == "cellpadding"_L1 || key == "cellspacing"_L1 ||
                       key == "size"_L1) {
                m_sure = m_sure && !largeNumber(value);
            } else if (key == "colspan"_L1 || key == "rowspan"_L1) {
                a.spans = a.spans || value.trimmed() != "1"_L1;
            }
        }
        return a;
    }

    // Only pages written in the plain way are read here; what Qt reads by rules of its own for markup
    // written otherwise (tags with blanks or odd names, end tags that close nothing or close elements left
    // open, comments never ended, hidden elements inside hidden ones) leaves the page to the document.
    static bool plainName(const QString& name)
    {
        if (name.isEmpty() || !name.front().isLetter())
            return false;
        return std::all_of(name.begin(), name.end(),
                           [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
    }
    static bool closesByItself(Kind kind)
    {
        return kind == Kind::P || kind == Kind::Li || kind == Kind::Cell || kind == Kind::Tr ||
               kind == Kind::Section || kind == Kind::Dd || kind == Kind::Dt;
    }

    void tag()
    {
        if (m_pos < m_len && m_html[m_pos].isSpace()) {
            m_sure = false;
            return;
        }
        if (at(u'!')) {
            ++m_pos;
            if (at(u'-') && m_pos + 1 < m_len && m_html[m_pos + 1] == u'-') {
                m_pos += 2;
                const qsizetype end = m_html.indexOf(u"-->", m_pos);
                m_sure = m_sure && end >= 0;
                m_pos = end >= 0 ? end + 3 : m_len;
            } else {
                m_sure = m_sure && m_html.mid(m_pos).startsWith("doctype"_L1, Qt::CaseInsensitive);
                skipPast(u'>');
            }
            // Qt drops the blanks after a comment outside preformatted text.
            if (m_pre == 0)
                eatSpace();
            return;
        }
        if (at(u'/')) {
            ++m_pos;
            const QString name = word().toLower();
            const qsizetype end = m_html.indexOf(u'>', m_pos);
            m_sure =
                m_sure && plainName(name) && end >= 0 && m_html.mid(m_pos, end - m_pos).trimmed().isEmpty();
            m_pos = end >= 0 ? end + 1 : m_len;
            if (!m_sure)
                return;
            if (m_inStyle && name == "style"_L1)
                m_sure = m_sure && plainStyle(m_style);
            for (int i = int(m_stack.size()) - 1; i >= 0; --i) {
                const Node& node = m_stack[std::size_t(i)];
                if (node.name == name) {
                    popTo(i - 1);
                    return;
                }
                if (!closesByItself(node.kind)) {
                    m_sure = false;
                    return;
                }
            }
            m_sure = false; // closes nothing
            return;
        }
        const QString name = word().toLower();
        Attributes attrs;
        if (m_pos < m_len && m_html[m_pos].isSpace())
            attrs = attributes();
        bool closed = false;
        const qsizetype start = m_pos;
        while (m_pos < m_len && m_html[m_pos] != u'>') {
            closed = closed || m_html[m_pos] == u'/';
            ++m_pos;
        }
        const QStringView rest = m_html.mid(start, m_pos - start).trimmed();
        m_sure = m_sure && m_pos < m_len && plainName(name) && (rest.isEmpty() || rest == u"/");
        ++m_pos;
        if (!m_sure)
            return;
        if (name == "link"_L1) {
            // A style sheet of the page's own, in its head; anywhere else Qt hides what follows it.
            m_sure = m_sure && hidden();
            styleSheet(attrs.href);
            return;
        }
        const Kind kind = kindOf(name);
        if (name == "img"_L1)
            picture(attrs);
        if (attrs.spans)
            m_spans = true;
        open(name, kind, closed);
        if (name == "br"_L1)
            lineEnd(false);
        else if (name == "img"_L1 && !hidden())
            put(QChar::ObjectReplacementCharacter);
        else if (name == "hr"_L1)
            emptyBlock();
    }

    void picture(const Attributes& attrs)
    {
        if (attrs.src.contains(u'&') || attrs.title || (attrs.hasWidth && attrs.width.contains(u'%')) ||
            (attrs.hasHeight && attrs.height.contains(u'%'))) {
            m_sure = false;
            return;
        }
        // Counted as the document counts them, and more: each place at the size it gives and at the
        // picture's own, and each picture once more for being decoded.
        qint64 place = 1;
        double w = 0;
        double h = 0;
        if (attrs.hasWidth && attrs.hasHeight && plainNumber(attrs.width, &w) &&
            plainNumber(attrs.height, &h))
            place = std::max<qint64>(place, qint64(std::ceil(std::abs(w))) * qint64(std::ceil(std::abs(h))));
        const qint64 own = picturePixels(attrs.src);
        m_pixels += std::max(place, own);
    }

    // A style sheet the page links to, as the page's document loads it: a few small sheets of the help
    // folder.
    void styleSheet(const QString& href)
    {
        if (href.isEmpty())
            return;
        if (href.contains(u'&') || ++m_styleSheets > 4) {
            m_sure = false;
            return;
        }
        const QUrl name(href);
        const QUrl resolved = name.isRelative() ? m_base.resolved(name) : name;
        const QString inside =
            resolved.isLocalFile() ? insideHelpFolder(m_helpFolder, resolved.toLocalFile()) : QString();
        QByteArray bytes;
        if (inside.isEmpty() || !readHelpFile(inside, &bytes).isEmpty())
            return; // not loaded: no style
        m_sure = m_sure && plainStyle(QString::fromUtf8(bytes));
    }

    // The pixels of the picture `src` as the page's document loads it (1 when it is not loaded), counted
    // once more the first time the page shows it.
    qint64 picturePixels(const QString& src)
    {
        const QUrl name(src);
        const QUrl resolved = name.isRelative() ? m_base.resolved(name) : name;
        const auto known = m_pictures.constFind(resolved);
        if (known != m_pictures.cend())
            return *known;
        const QString inside =
            resolved.isLocalFile() ? insideHelpFolder(m_helpFolder, resolved.toLocalFile()) : QString();
        qint64 pixels = 1;
        QByteArray bytes;
        if (!inside.isEmpty() && readHelpFile(inside, &bytes).isEmpty()) {
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            if (size.isValid())
                pixels = std::max<qint64>(1, qint64(size.width()) * size.height());
        }
        m_pictures.insert(resolved, pixels);
        m_pixels += pixels;
        return pixels;
    }

    int nearest(int from, Kind kind) const
    {
        for (int i = from; i >= 0; --i)
            if (m_stack[std::size_t(i)].kind == kind)
                return i;
        return -1;
    }

    void push(const QString& name, Kind kind)
    {
        Node node{name, kind, -1};
        if (kind == Kind::Table) {
            int depth = 1;
            for (const Node& n : m_stack)
                depth += n.kind == Kind::Table ? 1 : 0;
            node.table = int(m_tables.size());
            m_tables.push_back(Table{0, 0, 0, 0, depth});
        }
        m_stack.push_back(std::move(node));
        if (kind == Kind::Hidden) {
            // The title, style sheets and scripts inside the head; any other hidden element inside a
            // hidden one is read by rules of Qt's own.
            const bool head = name == "head"_L1;
            m_sure =
                m_sure && (m_hidden == 0 || (!head && m_hidden == 1 && m_stack.size() >= 2 &&
                                             std::any_of(m_stack.begin(), m_stack.end() - 1,
                                                         [](const Node& n) { return n.name == "head"_L1; })));
            ++m_hidden;
            if (name == "style"_L1 && m_hidden == 1) {
                m_inStyle = true;
                m_style.clear();
            }
        }
        if (name == "pre"_L1 && !hidden())
            ++m_pre;
        if (beginsBlock(kind))
            blockBoundary(true);
    }

    void popTo(int keep)
    {
        while (int(m_stack.size()) > keep + 1) {
            const Node& node = m_stack.back();
            if (node.kind == Kind::Table) {
                Table& t = m_tables[std::size_t(node.table)];
                t.columns = std::max(t.columns, t.rowCells);
                // Qt leaves out a table without cells, and the blanks around it, by rules of its own.
                m_sure = m_sure && t.cells > 0;
            }
            if (node.name == "pre"_L1 && !hidden())
                --m_pre;
            const bool block = beginsBlock(node.kind);
            const bool division = node.name == "div"_L1;
            if (node.kind == Kind::Hidden && --m_hidden == 0)
                m_inStyle = false;
            m_stack.pop_back();
            if (block && !hidden()) {
                blockBoundary(false);
                m_closedDivision = division;
            }
        }
    }

    void open(const QString& name, Kind kind, bool closed)
    {
        int parent = int(m_stack.size()) - 1;
        if (kind == Kind::Cell && nearest(parent, Kind::Tr) < 0) {
            push(QStringLiteral("table"), Kind::Table);
            push(QStringLiteral("tr"), Kind::Tr);
            ++m_tables.back().rows;
            parent = int(m_stack.size()) - 1;
        }
        if (kind == Kind::Tr && nearest(parent, Kind::Table) < 0) {
            push(QStringLiteral("table"), Kind::Table);
            parent = int(m_stack.size()) - 1;
        }
        if ((kind == Kind::P || kind == Kind::Li) && parent >= 0 && m_stack[std::size_t(parent)].kind == kind)
            --parent;
        while (parent >= 0 && !allowedIn(kind, m_stack[std::size_t(parent)].kind))
            --parent;
        // Elements that close others by themselves close only their own kind's open neighbours; a
        // table's part outside any table Qt puts where the reading does not follow.
        for (int i = int(m_stack.size()) - 1; i > parent; --i)
            m_sure = m_sure && closesByItself(m_stack[std::size_t(i)].kind);
        m_sure = m_sure && !(kind == Kind::Section && parent < 0);
        popTo(parent);
        const int table = nearest(parent, Kind::Table);
        if (table >= 0) {
            Table& t = m_tables[std::size_t(m_stack[std::size_t(table)].table)];
            if (kind == Kind::Tr) {
                t.columns = std::max(t.columns, t.rowCells);
                t.rowCells = 0;
                ++t.rows;
            } else if (kind == Kind::Cell) {
                ++t.rowCells;
                ++t.cells;
                ++m_cellTags;
            }
        }
        if (kind == Kind::Void || closed) {
            // An element that holds nothing still begins and ends a block when it is one.
            if (kind != Kind::Void && beginsBlock(kind))
                emptyBlock();
            return;
        }
        push(name, kind);
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_len && m_html[m_pos++] != c) {
        }
    }

    // Whether a line of the text holds a word that no line break may cut longer than kMaxHelpWordLength,
    // found as the document's check finds it.
    bool longWord() const
    {
        for (QStringView line : QStringView(m_text).tokenize(u'\n')) {
            if (line.size() <= kMaxHelpWordLength)
                continue;
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line.toString());
            qsizetype last = 0;
            for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
                qsizetype end = at;
                while (end > last && line.at(end - 1).isSpace())
                    --end;
                if (end - last > kMaxHelpWordLength)
                    return true;
                last = at;
            }
        }
        return false;
    }

    // Whether the page is within every bound the document's check counts, by figures that count as
    // much as Qt's or more.
    void finish()
    {
        popTo(-1);
        qint64 weighed = 0;
        qint64 cells = 0;
        int deepest = 0;
        for (const Table& t : m_tables) {
            const qint64 grid = std::max<qint64>(t.rows, 1) * std::max(t.columns, t.rowCells);
            cells += grid;
            weighed += grid << std::max(t.depth - 1, 0);
            deepest = std::max(deepest, t.depth);
        }
        // Every table is a frame of its own, with a block before and after it and one a cell.
        const qint64 blocks =
            1 + m_blocks + 2 * qint64(m_tables.size()) + std::max<qint64>(0, cells - m_cellTags);
        const qint64 characters =
            m_text.size() - m_separators + m_spacesDropped + blocks + 2 * qint64(m_tables.size());
        m_sure = m_sure && !(m_spans && deepest > 1) && !longWord() && blocks <= kMaxHelpParagraphs &&
                 characters <= kMaxHelpCharacters && cells <= kMaxHelpParagraphs &&
                 weighed <= kMaxHelpParagraphs && deepest <= kMaxHelpTableNesting &&
                 m_pixels <= kMaxHelpPicturePixels;
    }

    enum class State { BlockBegun, InBlock, AfterBlock };

    const QString& m_helpFolder;
    const QUrl m_base;
    QStringView m_html;
    qsizetype m_len;
    qsizetype m_pos = 0;
    bool m_sure = true;

    QString m_text;
    State m_state = State::BlockBegun;
    bool m_space = false;
    qint64 m_blocks = 0;
    qint64 m_spacesDropped = 0;
    qint64 m_separators = 0; // line ends of m_text between blocks
    qint64 m_cellTags = 0;

    std::vector<Node> m_stack;
    std::vector<Table> m_tables;
    bool m_spans = false;
    bool m_closedDivision = false; // the block that ended last is a div element
    int m_hidden = 0;
    int m_pre = 0;
    bool m_inStyle = false;
    QString m_style;

    int m_styleSheets = 0;
    QHash<QUrl, qint64> m_pictures;
    qint64 m_pixels = 0;
};

} // namespace

HelpHtmlText readHelpHtmlText(const QString& helpFolder, const QString& pagePath, QStringView html)
{
    return HtmlTextReader(helpFolder, pagePath, html).run();
}

} // namespace quorvel::fw
