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

// What an element is to the text: where Qt's reader puts it in the tree (as the shape follows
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
            // Taken as the character it is: a zero-width no-break space stays on the page as Qt keeps
            // it, where reading it as UTF-32 would drop it for a byte-order mark.
            *resolved = QStringView(QChar::fromUcs4(char32_t(code))).toString();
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
// no number past a thousand pixels (a hundred levels of a thousand stay within the bound). Qt's own
// properties ("-qt-paragraph-type: empty" hides a paragraph's words, "-qt-table-type: root" joins a
// table's to the words after it) are refused whole, as is an escape, which may spell one.
bool plainStyle(QStringView css)
{
    static const char* const refused[] = {
        "display", "white-space", "background-image", "url(", "@import", "&", "-qt-", "\\"};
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

// What the reading knows of an element's name: its lower-case spelling, where Qt's reader puts it and
// what it is to the text.
struct ElementName {
    QString name;
    Kind kind = Kind::Other;
    bool pre = false;
    bool html = false;
    bool body = false;
    bool head = false;
    bool style = false;
    bool division = false;
    bool list = false; // ul, ol
    bool link = false;
    bool picture = false;
    bool lineBreak = false;
    bool rule = false; // hr
    bool meta = false;
    bool caption = false;
};

// The names of a page's elements, each kept once: an element on the stack is its name's number.
class ElementNames {
  public:
    // The number of `name`, or -1 when no element of the page has had it.
    int find(QStringView name) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t s = hashOf(name) & mask;; s = (s + 1) & mask) {
            const int i = m_slots[s];
            if (i < 0 || m_names[std::size_t(i)].name == name)
                return i;
        }
    }
    int add(QStringView name)
    {
        const int known = find(name);
        if (known >= 0)
            return known;
        if ((m_names.size() + 1) * 2 > m_slots.size())
            grow();
        ElementName e;
        e.name = name.toString();
        // A name written with an entity (kept behind a 0 that no name has) is some element not known here.
        e.kind = name.startsWith(QChar(0)) ? Kind::Other : kindOf(e.name);
        e.pre = name == u"pre";
        e.html = name == u"html";
        e.body = name == u"body";
        e.head = name == u"head";
        e.style = name == u"style";
        e.division = name == u"div";
        e.list = name == u"ul" || name == u"ol";
        e.link = name == u"link";
        e.picture = name == u"img";
        e.lineBreak = name == u"br";
        e.rule = name == u"hr";
        e.meta = name == u"meta";
        e.caption = name == u"caption";
        m_names.push_back(std::move(e));
        place(int(m_names.size()) - 1);
        return int(m_names.size()) - 1;
    }
    const ElementName& operator[](int i) const { return m_names[std::size_t(i)]; }

  private:
    static std::size_t hashOf(QStringView s)
    {
        std::size_t h = 1469598103934665603ull;
        for (QChar c : s)
            h = (h ^ c.unicode()) * 1099511628211ull;
        return h;
    }
    void place(int i)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t s = hashOf(m_names[std::size_t(i)].name) & mask;
        while (m_slots[s] >= 0)
            s = (s + 1) & mask;
        m_slots[s] = i;
    }
    void grow()
    {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), -1);
        for (int i = 0; i < int(m_names.size()); ++i)
            place(i);
    }

    std::vector<ElementName> m_names;
    std::vector<int> m_slots; // numbers of names by their hash, -1 where free
};

// `raw` in lower case, as QString::toLower gives it, written into `buffer` (which keeps its block).
QStringView lowered(QStringView raw, QString& buffer)
{
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        buffer = raw.toString().toLower();
        return buffer;
    }
    if (buffer.size() < raw.size())
        buffer.resize(std::max<qsizetype>(raw.size(), 32));
    char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    return QStringView(out, raw.size());
}

// Whether `s` holds `c` (for the short words of a tag, without a search's setting up).
bool holds(QStringView s, char16_t c)
{
    return std::any_of(s.begin(), s.end(), [c](QChar x) { return x.unicode() == c; });
}

bool isSpace(char16_t c)
{
    return QChar::isSpace(c);
}

// One pass over a page's HTML, following Qt's tokenizer and the tree its reader builds. It bounds the tree
// (the shape: every count stops the reading once it passes its bound) and, when asked, reads the page's
// text. The text is read only while the reading is sure of it: the page written the plain way, and
// nothing on it that Qt reads by rules not followed here.
class HtmlReader {
  public:
    HtmlReader(QStringView html, HelpHtmlText* text, const QString& helpFolder, const QString& pagePath,
               bool simplified)
        : m_html(html), m_len(html.size()), m_out(text), m_simplified(simplified), m_sure(text != nullptr),
          m_helpFolder(helpFolder)
    {
        if (text) {
            m_base = QUrl::fromLocalFile(pagePath);
            // The text is written into the block the text has, grown when it is full.
            text->text.resize(std::max(text->text.capacity(), html.size() + 16));
            m_to = reinterpret_cast<char16_t*>(text->text.data());
            m_room = text->text.size();
            // Qt's own rich text keeps its blanks by other rules.
            m_sure = !richText(m_html);
        }
    }

    HtmlShape run()
    {
        const auto plain = [](char16_t u) { return u > 0x20 && u < 0x7f && u != u'<' && u != u'&'; };
        while (m_pos < m_len && !m_over) {
            const char16_t c = m_html[m_pos++].unicode();
            if (c == u'<') {
                m_dropBlanks = false;
                tag();
                continue;
            }
            if (c == u'&') {
                m_dropBlanks = false;
                count(m_shape.markup); // an entity
                if (m_sure && !m_over)
                    entity();
                continue;
            }
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                ((c == u'\n' || c == u'\r') && m_openPre > 0))
                count(m_shape.markup); // a paragraph of its own, a line of preformatted text
            else if (c == u'{')
                count(m_shape.styleRules);
            if (!m_sure || m_over)
                continue;
            if (m_dropBlanks) {
                if (isSpace(c) && c != QChar::ParagraphSeparator)
                    continue;
                m_dropBlanks = false;
            }
            character(QChar(c));
            if (plain(c) && m_sure && !hidden() && m_openPre == 0)
                words();
        }
        popTo(-1);
        if (m_out) {
            m_out->text.truncate(m_sure ? m_length : 0);
            if (m_sure)
                finish();
            m_out->sure = m_sure && !over() && !m_rawNeeded;
            if (!m_out->sure)
                m_out->text.truncate(0);
        }
        return m_shape;
    }

    // Whether the simplified text could not be read: a line of the text is too long to be measured
    // without the text as the document has it.
    bool rawNeeded() const { return m_rawNeeded; }

  private:
    struct Node {
        int name = -1; // in m_names
        Kind kind = Kind::Other;
        bool frame = false; // the page's own html or body element around everything
        int table = -1;     // index into m_tables of a table
    };
    // A table's grid, as the shape counts it (columns taken by spans) and as the text counts it (cells).
    struct Table {
        qint64 rows = 0;
        qint64 rowColumns = 0;  // columns of the row being read
        qint64 columns = 0;     // widest row
        qint64 spanRows = 0;    // deepest row span
        qint64 spanColumns = 0; // columns taken by cells that span rows, pushed into later rows
        qint64 rowCells = 0;    // cell elements of the row being read
        qint64 cellColumns = 0; // most cell elements of a row
        qint64 cells = 0;       // cell elements
        int depth = 1;
        qint64 grid() const
        {
            const qint64 width = std::max(columns, rowColumns) + spanColumns;
            const qint64 height = std::max<qint64>(rows, 1) + spanRows;
            return width == 0 ? 0 : width * height;
        }
    };

    // Room for `n` more characters of the text.
    void makeRoom(qsizetype n)
    {
        if (m_length + n <= m_room)
            return;
        m_out->text.resize(std::max(m_length + n, 2 * m_room));
        m_to = reinterpret_cast<char16_t*>(m_out->text.data());
        m_room = m_out->text.size();
    }
    // Adds a character of the text as the document has it: to the simplified text, a blank as the one
    // blank of its run, where a character follows it.
    void add(char16_t c)
    {
        ++m_rawLength;
        m_rawLast = c;
        m_lineLength = c == u'\n' ? 0 : m_lineLength + 1;
        m_longLine = m_longLine || m_lineLength > kMaxHelpWordLength;
        if (m_simplified && isSpace(c)) {
            m_blank = m_length > 0;
            return;
        }
        makeRoom(2);
        if (m_blank) {
            m_to[m_length++] = u' ';
            m_blank = false;
        }
        m_to[m_length++] = c;
    }

    // Whether a page holds "qrichtext" in any letter case (no letter of it is the folded case of a
    // letter past ASCII, so only ASCII letters are compared), looked for a window at a time.
    static bool richText(QStringView html)
    {
        static constexpr char16_t mark[] = u"qrichtext";
        constexpr qsizetype length = std::size(mark) - 1;
        const auto folded = [](char16_t c) { return c < 0x80 ? char16_t(c | 0x20) : c; };
        // How far the window moves when its last character is `c`: to the last place of `c` in the mark
        // before its own last character.
        const auto step = [&](char16_t c) {
            for (qsizetype i = length - 2; i >= 0; --i)
                if (mark[i] == c)
                    return length - 1 - i;
            return length;
        };
        qsizetype steps[128];
        for (char16_t c = 0; c < 128; ++c)
            steps[c] = step(c);
        for (qsizetype end = length - 1; end < html.size();) {
            const char16_t last = folded(html[end].unicode());
            if (last == mark[length - 1]) {
                qsizetype i = 0;
                while (i < length - 1 && folded(html[end - length + 1 + i].unicode()) == mark[i])
                    ++i;
                if (i == length - 1)
                    return true;
            }
            end += last < 128 ? steps[last] : length;
        }
        return false;
    }

    // The shape --------------------------------------------------------------------------------------

    bool over() const
    {
        return m_shape.markup > kMaxHelpMarkup || m_shape.styleRules > kMaxHelpStyleRules ||
               m_shape.styleAttribute > kMaxHelpStyleAttribute || m_shape.pictures > kMaxHelpPictures ||
               m_shape.depth > kMaxHelpElementNesting || m_shape.tableDepth > kMaxHelpTableNesting ||
               m_shape.tableCells > kMaxHelpParagraphs;
    }
    template <typename T> void count(T& n)
    {
        ++n;
        m_over = m_over || over();
    }

    bool at(QChar c) const { return m_pos < m_len && m_html[m_pos] == c; }
    void eatSpace()
    {
        while (m_pos < m_len && isSpace(m_html[m_pos].unicode()) &&
               m_html[m_pos] != QChar::ParagraphSeparator)
            ++m_pos;
    }
    void skipPast(QChar c)
    {
        while (m_pos < m_len && m_html[m_pos++] != c) {
        }
    }
    bool hidden() const { return m_hidden > 0; }
    // Whether the open elements are all html elements, and nothing of the body has been read yet: the
    // place of the head.
    bool atTop() const
    {
        return !m_bodySeen && m_rawLength == 0 && m_blocks == 0 &&
               std::all_of(m_stack.begin(), m_stack.end(),
                           [this](const Node& n) { return m_names[n.name].html; });
    }
    // Whether the innermost open element is the head, at its place.
    bool inHead() const { return !m_stack.empty() && m_names[m_stack.back().name].head && m_hidden == 1; }
    bool isLink(const Node& n) const { return m_names[n.name].link; }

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
            // Text of the head's own Qt puts where the reading does not follow.
            m_sure = m_sure && !(inHead() && !c.isSpace());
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
        if (!m_stack.empty() && inTableBetweenCells()) {
            m_sure = false; // text in a table between its cells: Qt puts it where the reading does not
            return;
        }
        put(c);
    }

    // Plain words and the blanks between them, after a letter of them that character() added: added at
    // once, each run of blanks as one. (Nothing preformatted is open, so no line end is markup.)
    void words()
    {
        makeRoom(m_len - m_pos);
        char16_t* to = m_to;
        qsizetype n = m_length;
        const char16_t* from = m_html.utf16();
        qsizetype at = m_pos;
        qsizetype space = 0;
        while (at < m_len) {
            const char16_t u = from[at];
            if (u > 0x20 && u < 0x7f) {
                if (u == u'<' || u == u'&')
                    break;
                to[n] = u' ';
                n += space;
                space = 0;
                to[n++] = u;
                ++at;
                if (u == u'{') {
                    count(m_shape.styleRules);
                    if (m_over)
                        break;
                }
            } else if (u == u' ' || u == u'\n' || u == u'\t' || u == u'\r') {
                space = 1;
                ++at;
            } else {
                break;
            }
        }
        m_pos = at;
        // Plain letters and single blanks between them: the same in the text as the document has it.
        if (n > m_length) {
            m_rawLength += n - m_length;
            m_rawLast = to[n - 1];
            m_lineLength += n - m_length;
            m_longLine = m_longLine || m_lineLength > kMaxHelpWordLength;
        }
        m_length = n;
        m_space = space != 0;
    }

    bool inTableBetweenCells() const
    {
        const Kind k = m_stack.back().kind;
        return k == Kind::Table || k == Kind::Tr || k == Kind::Section;
    }

    // Adds a shown character.
    void put(QChar c)
    {
        // A blank that does not run together with others, right after a block that ended, Qt leaves out;
        // text after a head of some content, before a block begins, it hides.
        m_sure = m_sure && !(m_blockEnded && c.isSpace()) && !m_afterHead;
        if (m_state != State::InBlock) {
            // Text in a list but in none of its items Qt puts where the reading does not follow.
            for (auto n = m_stack.rbegin(); n != m_stack.rend(); ++n)
                if (beginsBlock(n->kind)) {
                    m_sure = m_sure && !m_names[n->name].list && n->kind != Kind::Dl;
                    break;
                }
            if (m_state == State::AfterBlock) {
                ++m_blocks; // text after a block that ended, inside the one around it: a block of its own
                // Qt goes on with the block of a division that ended, by rules of blanks of its own.
                m_sure = m_sure && !m_closedDivision;
            }
            if (m_rawLength > 0 && m_rawLast != u'\n') {
                add(u'\n');
                ++m_separators;
            }
            m_state = State::InBlock;
            m_spacesDropped += m_space ? 1 : 0;
            m_space = false;
        }
        if (m_space) {
            add(u' ');
            m_space = false;
        }
        add(c.unicode());
        m_blockEnded = false;
    }

    // A line break (a br element, or a line end of preformatted text, which begins a block).
    void lineEnd(bool block)
    {
        if (hidden())
            return;
        m_sure = m_sure && !m_afterHead;
        if (m_state == State::AfterBlock) {
            ++m_blocks;
            m_sure = m_sure && !m_closedDivision;
        }
        m_blocks += block ? 1 : 0;
        m_spacesDropped += m_space ? 1 : 0;
        // A line break stays in its block, as Qt keeps it: where a line may break depends on it.
        add(block ? u'\n' : char16_t(QChar::LineSeparator));
        m_state = State::InBlock;
        m_space = false;
        m_blockEnded = false;
    }

    void blockBoundary(bool begins)
    {
        if (hidden())
            return;
        m_blockEnded = !begins;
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
        // is text. What an entity is read as holds no markup the shape counts.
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
            m_pos = recover;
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
    // left as written.
    QStringView word()
    {
        const auto until = [this](auto ends) {
            const qsizetype start = m_pos;
            while (m_pos < m_len && !ends(m_html[m_pos]))
                ++m_pos;
            return m_html.mid(start, m_pos - start);
        };
        if (at(u'"')) {
            ++m_pos;
            const QStringView w = until([](QChar c) { return c == u'"'; });
            m_pos = std::min(m_pos + 1, m_len);
            return w;
        }
        if (at(u'\'')) {
            ++m_pos;
            const QStringView w = until([this](QChar c) { return c == u'\'' && m_html[m_pos - 1] != u'\\'; });
            m_pos = std::min(m_pos + 1, m_len);
            return w;
        }
        return until([this](QChar c) {
            return c == u'>' || (c == u'/' && m_pos + 1 < m_len && m_html[m_pos + 1] == u'>') || c == u'<' ||
                   c == u'=' || isSpace(c.unicode());
        });
    }

    struct Attributes {
        QStringView src;
        QStringView href;
        QStringView width;
        QStringView height;
        bool hasWidth = false;
        bool hasHeight = false;
        bool spans = false;
        bool title = false; // a picture's title is text of its own to Qt
    };

    // The attributes of a start tag; the spans of a cell come back through `colSpan` and `rowSpan`.
    Attributes attributes(qint64& colSpan, qint64& rowSpan)
    {
        const auto span = [](QStringView value) {
            qint64 n = 0;
            for (QChar c : value) {
                if (c < u'0' || c > u'9')
                    break;
                n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), 1000000);
            }
            return std::max<qint64>(n, 1);
        };
        Attributes a;
        while (m_pos < m_len) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            const QStringView key = lowered(word(), m_key);
            if (key.isEmpty())
                break;
            eatSpace();
            QStringView value = u"1";
            if (at(u'=')) {
                ++m_pos;
                eatSpace();
                value = word();
                if (key == u"style")
                    m_shape.styleAttribute = std::max<qsizetype>(m_shape.styleAttribute, value.size());
                else if (key == u"colspan")
                    colSpan = span(value);
                else if (key == u"rowspan")
                    rowSpan = span(value);
            }
            if (!m_sure || value.isEmpty())
                continue;
            if (key == u"style") {
                m_sure = plainStyle(value);
            } else if (key == u"background") {
                m_sure = false; // a picture behind the element
            } else if (key == u"href") {
                a.href = value;
            } else if (key == u"src" || key == u"source") {
                a.src = value;
            } else if (key == u"title") {
                a.title = true;
            } else if (key == u"width" || key == u"height") {
                (key == u"width" ? a.width : a.height) = value;
                (key == u"width" ? a.hasWidth : a.hasHeight) = true;
                m_sure = !largeNumber(value.toString());
            } else if (key == u"border" || key == u"cellpadding" || key == u"cellspacing" || key == u"size") {
                m_sure = !largeNumber(value.toString());
            } else if (key == u"colspan" || key == u"rowspan") {
                a.spans = a.spans || value.trimmed() != u"1";
            }
        }
        return a;
    }

    // Only pages written in the plain way are read for their text; what Qt reads by rules of its own for
    // markup written otherwise (tags with blanks or odd names, end tags that close nothing or close
    // elements left open, comments never ended, hidden elements inside hidden ones) leaves the page to the
    // document.
    static bool plainName(QStringView name)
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
        count(m_shape.markup);
        if (m_pos < m_len && m_html[m_pos].isSpace())
            m_sure = false;
        eatSpace();
        if (at(u'!')) {
            ++m_pos;
            // A comment runs from "<!--" to the next "-->", or to the end.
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
            m_dropBlanks = m_sure && m_pre == 0;
            return;
        }
        if (at(u'/')) {
            ++m_pos;
            endTag();
            return;
        }
        const QStringView name = lowered(word(), m_name);
        qint64 colSpan = 1;
        qint64 rowSpan = 1;
        Attributes attrs;
        if (m_pos < m_len && isSpace(m_html[m_pos].unicode()))
            attrs = attributes(colSpan, rowSpan);
        bool closed = false;
        const qsizetype start = m_pos;
        while (m_pos < m_len && m_html[m_pos] != u'>') {
            closed = closed || m_html[m_pos] == u'/';
            ++m_pos;
        }
        if (m_sure) {
            const QStringView rest = m_html.mid(start, m_pos - start).trimmed();
            m_sure = m_pos < m_len && plainName(name) && (rest.isEmpty() || rest == u"/");
        }
        m_pos = std::min(m_pos + 1, m_len);
        if (name.isEmpty()) {
            m_sure = false; // Qt reads it as text
            return;
        }
        // A name written with an entity is read as some element not known here: it may nest anywhere and
        // no end tag closes it.
        const int id = holds(name, u'&') ? m_names.add(QString(QChar(0)).append(name)) : m_names.add(name);
        const ElementName& element = m_names[id];
        if (element.picture)
            count(m_shape.pictures);
        if (element.link) {
            // A style sheet of the page's own, in its head; anywhere else Qt hides what follows it.
            if (m_sure) {
                m_sure = hidden();
                styleSheet(attrs.href);
            }
            open(id, Kind::Other, closed, colSpan, rowSpan);
            return;
        }
        if (m_sure && element.picture)
            picture(attrs);
        if (attrs.spans)
            m_spans = true;
        // Taken before the element opens: opening it may add implied elements' names, which moves the
        // names `element` refers to.
        const bool lineBreak = element.lineBreak;
        const bool picture = element.picture;
        const bool rule = element.rule;
        open(id, element.kind, closed, colSpan, rowSpan);
        if (!m_sure)
            return;
        if (lineBreak)
            lineEnd(false);
        else if (picture && !hidden())
            put(QChar::ObjectReplacementCharacter);
        else if (rule)
            emptyBlock();
    }

    // An end tag closes the innermost open element of its name and all inside it; one that names no open
    // element closes nothing.
    void endTag()
    {
        const QStringView name = lowered(word(), m_name);
        qsizetype end = m_pos;
        while (end < m_len && m_html[end] != u'>')
            ++end;
        end = end < m_len ? end : -1;
        m_sure = m_sure && plainName(name) && end >= 0 && m_html.mid(m_pos, end - m_pos).trimmed().isEmpty();
        m_pos = end >= 0 ? end + 1 : m_len;
        const QStringView trimmed = name.trimmed();
        if (trimmed.isEmpty() || holds(trimmed, u'&'))
            return;
        const int id = m_names.find(trimmed);
        // The reading keeps no link element open: a link's end tag closes nothing to it.
        m_sure = m_sure && !(id >= 0 && m_names[id].link);
        for (int i = int(m_stack.size()) - 1; i >= 0; --i) {
            const Node& node = m_stack[std::size_t(i)];
            if (node.name == id) {
                popTo(i - 1);
                return;
            }
            m_sure = m_sure && (closesByItself(node.kind) || isLink(node));
        }
        m_sure = false; // closes nothing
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
        if (attrs.hasWidth && attrs.hasHeight && plainNumber(attrs.width.toString(), &w) &&
            plainNumber(attrs.height.toString(), &h))
            place = std::max<qint64>(place, qint64(std::ceil(std::abs(w))) * qint64(std::ceil(std::abs(h))));
        const qint64 own = picturePixels(attrs.src.toString());
        m_pixels += std::max(place, own);
    }

    // A style sheet the page links to, as the page's document loads it: a few small sheets of the help
    // folder.
    void styleSheet(QStringView href)
    {
        if (href.isEmpty())
            return;
        if (href.contains(u'&') || ++m_styleSheets > 4) {
            m_sure = false;
            return;
        }
        const QUrl name(href.toString());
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
        if (src == m_lastPicture)
            return m_lastPixels;
        const QUrl name(src);
        const QUrl resolved = name.isRelative() ? m_base.resolved(name) : name;
        auto known = m_pictures.constFind(resolved);
        if (known == m_pictures.cend()) {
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
            known = m_pictures.insert(resolved, pixels);
            m_pixels += pixels;
        }
        m_lastPicture = src;
        m_lastPixels = *known;
        return *known;
    }

    int nearest(int from, Kind kind) const
    {
        for (int i = from; i >= 0; --i)
            if (m_stack[std::size_t(i)].kind == kind)
                return i;
        return -1;
    }

    void push(int id, Kind kind)
    {
        const ElementName& element = m_names[id];
        Node node{id, kind, false, -1};
        if (kind == Kind::Table) {
            node.table = int(m_tables.size());
            m_tables.push_back(Table{});
            m_tables.back().depth = m_tablesOpen + 1;
            m_openTables.push_back(node.table);
        }
        // A head, title, style sheet or script at the top of the page, before anything of its body, and
        // the title, style sheets and scripts right inside the head. Anywhere else Qt hides what follows
        // them, or joins what follows to the block before, by rules of its own.
        const bool inPlace = kind != Kind::Hidden || (m_hidden == 0 ? atTop() : !element.head && inHead());
        // The page's own html and body elements around everything are no level; any further one is.
        node.frame = (element.html && m_htmlOpen == 0) || (element.body && m_bodyOpen == 0);
        m_bodySeen = m_bodySeen || element.body;
        m_htmlOpen += element.html ? 1 : 0;
        m_bodyOpen += element.body ? 1 : 0;
        m_headOpen += element.head ? 1 : 0;
        m_tablesOpen += kind == Kind::Table ? 1 : 0;
        m_levels += node.frame ? 0 : 1;
        m_openPre += element.pre ? 1 : 0;
        m_stack.push_back(node);
        if (m_levels > m_shape.depth || m_tablesOpen > m_shape.tableDepth) {
            m_shape.depth = std::max(m_shape.depth, m_levels);
            m_shape.tableDepth = std::max(m_shape.tableDepth, m_tablesOpen);
            m_over = m_over || over();
        }
        if (!m_sure)
            return;
        if (kind == Kind::Hidden) {
            m_sure = inPlace;
            ++m_hidden;
            // A style sheet in its place, at the top of the page or in the head, styles the whole page:
            // its rules are read as it ends.
            if (element.style && m_sure) {
                m_inStyle = true;
                m_style.clear();
            }
        }
        if (element.pre && !hidden())
            ++m_pre;
        if (beginsBlock(kind)) {
            blockBoundary(true);
            m_afterHead = false;
        }
    }

    // Closes every element above index `keep` (-1 closes all).
    void popTo(int keep)
    {
        while (int(m_stack.size()) > keep + 1) {
            const Node node = m_stack.back();
            const ElementName& element = m_names[node.name];
            if (node.kind == Kind::Table) {
                Table& t = m_tables[std::size_t(node.table)];
                m_shape.tableCells += t.grid();
                m_openTables.pop_back();
                t.cellColumns = std::max(t.cellColumns, t.rowCells);
                // Qt leaves out a table without cells, and the blanks around it, by rules of its own.
                m_sure = m_sure && t.cells > 0;
            }
            m_htmlOpen -= element.html ? 1 : 0;
            m_bodyOpen -= element.body ? 1 : 0;
            m_headOpen -= element.head ? 1 : 0;
            m_afterHead = m_afterHead || element.head;
            m_tablesOpen -= node.kind == Kind::Table ? 1 : 0;
            m_levels -= node.frame ? 0 : 1;
            m_openPre -= element.pre ? 1 : 0;
            m_stack.pop_back();
            if (!m_sure)
                continue;
            if (element.pre && !hidden())
                --m_pre;
            if (node.kind == Kind::Hidden)
                --m_hidden;
            if (element.style && m_inStyle) {
                m_inStyle = false;
                m_sure = plainStyle(m_style);
            }
            if (beginsBlock(node.kind) && !hidden()) {
                blockBoundary(false);
                m_closedDivision = element.division;
            }
        }
    }

    void open(int id, Kind kind, bool closed, qint64 colSpan, qint64 rowSpan)
    {
        if (m_sure) {
            const ElementName& element = m_names[id];
            if (hidden()) {
                // Inside the head only what a head holds; inside a title, style sheet or script nothing.
                m_sure = inHead() && (kind == Kind::Hidden || element.link || element.meta);
            } else if (element.meta || element.caption) {
                // A meta element in the body drops the blanks around it; a caption outside its place in a
                // table Qt joins to the blocks around it.
                m_sure = element.meta && atTop();
            } else if (m_blockEnded && !beginsBlock(kind) && !element.rule) {
                // After a block that ended, Qt begins a block at each element inside another, and goes on
                // with the block before after an element without text.
                m_sure = false;
            }
        }
        int parent = int(m_stack.size()) - 1;
        // Cells and rows outside a table get one (and a row) made for them.
        if (kind == Kind::Cell && nearest(parent, Kind::Tr) < 0) {
            push(m_names.add(u"table"), Kind::Table);
            push(m_names.add(u"tr"), Kind::Tr);
            ++m_tables.back().rows;
            parent = int(m_stack.size()) - 1;
        }
        if (kind == Kind::Tr && nearest(parent, Kind::Table) < 0) {
            push(m_names.add(u"table"), Kind::Table);
            parent = int(m_stack.size()) - 1;
        }
        // A paragraph or list item right inside another goes beside it. (Qt also puts a paragraph beside
        // one further out when only inline elements lie between them; taking it as nested here counts
        // deeper, never shallower.)
        if ((kind == Kind::P || kind == Kind::Li) && parent >= 0) {
            if (m_stack[std::size_t(parent)].kind == kind) {
                --parent;
            } else if (m_sure) {
                // Inside elements that begin no block (a link left open, bold type), inside one of its
                // kind: Qt may put it beside that one, by rules of its own.
                int below = parent;
                while (below >= 0 && !beginsBlock(m_stack[std::size_t(below)].kind))
                    --below;
                m_sure = !(below >= 0 && m_stack[std::size_t(below)].kind == kind);
            }
        }
        while (parent >= 0 && !allowedIn(kind, m_stack[std::size_t(parent)].kind))
            --parent;
        if (m_sure) {
            // Elements that close others by themselves close only their own kind's open neighbours; a
            // table's part outside any table Qt puts where the reading does not follow.
            for (int i = int(m_stack.size()) - 1; i > parent; --i)
                m_sure = m_sure &&
                         (closesByItself(m_stack[std::size_t(i)].kind) || isLink(m_stack[std::size_t(i)]));
            m_sure = m_sure && !(kind == Kind::Section && parent < 0);
        }
        popTo(parent);
        const int table = nearest(parent, Kind::Table);
        if (table >= 0 && (kind == Kind::Tr || kind == Kind::Cell)) {
            Table& t = m_tables[std::size_t(m_stack[std::size_t(table)].table)];
            if (kind == Kind::Tr) {
                t.columns = std::max(t.columns, t.rowColumns);
                t.rowColumns = 0;
                t.cellColumns = std::max(t.cellColumns, t.rowCells);
                t.rowCells = 0;
                ++t.rows;
            } else {
                t.rowColumns += colSpan;
                if (rowSpan > 1) {
                    t.spanRows = std::max(t.spanRows, rowSpan);
                    t.spanColumns += colSpan;
                }
                ++t.rowCells;
                ++t.cells;
                ++m_cellTags;
            }
            qint64 cells = m_shape.tableCells;
            for (int open : m_openTables)
                cells += m_tables[std::size_t(open)].grid();
            if (cells > kMaxHelpParagraphs) {
                m_shape.tableCells = cells;
                m_over = true;
            }
        }
        if (kind == Kind::Void || closed) {
            // An element that holds nothing still begins and ends a block when it is one.
            if (m_sure && kind != Kind::Void && beginsBlock(kind))
                emptyBlock();
            return;
        }
        push(id, kind);
    }

    // Whether a line of the text holds a word that no line break may cut longer than kMaxHelpWordLength,
    // found as the document's check finds it.
    bool longWord()
    {
        if (m_simplified) {
            // The lines are not kept apart: a line that may hold such a word is looked at in the text
            // as the document has it.
            m_rawNeeded = m_longLine;
            return false;
        }
        for (QStringView line : QStringView(m_out->text).tokenize(u'\n')) {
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
        qint64 weighed = 0;
        qint64 cells = 0;
        int deepest = 0;
        for (const Table& t : m_tables) {
            const qint64 grid = std::max<qint64>(t.rows, 1) * std::max(t.cellColumns, t.rowCells);
            cells += grid;
            weighed += grid << std::max(t.depth - 1, 0);
            deepest = std::max(deepest, t.depth);
        }
        // Every table is a frame of its own, with a block before and after it and one a cell.
        const qint64 blocks =
            1 + m_blocks + 2 * qint64(m_tables.size()) + std::max<qint64>(0, cells - m_cellTags);
        const qint64 characters =
            m_rawLength - m_separators + m_spacesDropped + blocks + 2 * qint64(m_tables.size());
        m_sure = m_sure && !(m_spans && deepest > 1) && !longWord() && blocks <= kMaxHelpParagraphs &&
                 characters <= kMaxHelpCharacters && cells <= kMaxHelpParagraphs &&
                 weighed <= kMaxHelpParagraphs && deepest <= kMaxHelpTableNesting &&
                 m_pixels <= kMaxHelpPicturePixels;
    }

    enum class State { BlockBegun, InBlock, AfterBlock };

    QStringView m_html;
    qsizetype m_len;
    qsizetype m_pos = 0;
    HelpHtmlText* m_out;
    const bool m_simplified;  // the text written with every run of blanks as one blank
    char16_t* m_to = nullptr; // the text's block, of m_room characters, m_length of them written
    qsizetype m_room = 0;
    qsizetype m_length = 0;
    bool m_blank = false; // a blank of the simplified text, written when a character follows it
    // The text as the document has it: its length, its last character, the length of its last line, and
    // whether a line of it is longer than the longest word.
    qsizetype m_rawLength = 0;
    char16_t m_rawLast = 0;
    qsizetype m_lineLength = 0;
    bool m_longLine = false;
    bool m_rawNeeded = false;
    // Whether the text is being read, and sure so far.
    bool m_sure;
    const QString& m_helpFolder;
    QUrl m_base;
    QString m_name; // the tag name being read, in lower case
    QString m_key;  // the attribute name being read, in lower case

    ElementNames m_names;
    std::vector<Node> m_stack;
    std::vector<Table> m_tables;   // every table of the page, in the order they begin
    std::vector<int> m_openTables; // the open ones, outermost first

    // The shape.
    HtmlShape m_shape;
    bool m_over = false; // past a bound: the page is not read further
    int m_levels = 0;
    int m_htmlOpen = 0;
    int m_bodyOpen = 0;
    int m_headOpen = 0;
    bool m_bodySeen = false;  // a body element has been opened
    bool m_afterHead = false; // a head ended, and no block has begun since
    int m_tablesOpen = 0;
    int m_openPre = 0; // open pre elements, hidden or not

    // The text.
    State m_state = State::BlockBegun;
    bool m_space = false;
    bool m_dropBlanks = false; // blanks after a comment
    qint64 m_blocks = 0;
    qint64 m_spacesDropped = 0;
    qint64 m_separators = 0; // line ends of the text between blocks
    qint64 m_cellTags = 0;
    bool m_spans = false;
    bool m_closedDivision = false; // the block that ended last is a div element
    bool m_blockEnded = false;     // a block ended, and neither text nor a block followed it
    int m_hidden = 0;
    int m_pre = 0; // open pre elements that are shown
    bool m_inStyle = false;
    QString m_style;

    int m_styleSheets = 0;
    QHash<QUrl, qint64> m_pictures;
    QString m_lastPicture; // the picture asked for last, and its pixels
    qint64 m_lastPixels = 0;
    qint64 m_pixels = 0;
};

} // namespace

HtmlShape readHelpHtml(QStringView html, HelpHtmlText* text, const QString& helpFolder,
                       const QString& pagePath)
{
    const bool simplified = text != nullptr && text->simplified;
    HtmlReader reader(html, text, helpFolder, pagePath, simplified);
    const HtmlShape shape = reader.run();
    if (simplified && reader.rawNeeded()) {
        // A long line is measured in the text as the document has it, read again.
        HtmlReader(html, text, helpFolder, pagePath, false).run();
        if (text->sure)
            text->text = std::move(text->text).simplified();
    }
    return shape;
}

HelpHtmlText readHelpHtmlText(const QString& helpFolder, const QString& pagePath, QStringView html)
{
    HelpHtmlText text;
    readHelpHtml(html, &text, helpFolder, pagePath);
    return text;
}

} // namespace quorvel::fw
