#include "framework/help/helppagetexts.h"

#include "framework/help/helphtmltext.h"
#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"

#include <QFileInfo>

#include <utility>

namespace quorvel::fw {

HelpPageTexts::HelpPageTexts(QString helpFolder, qint64 keptBound)
    : m_helpFolder(std::move(helpFolder)), m_keptBound(keptBound)
{
    m_words.simplified = true;
}

namespace {

// `from` with every run of blanks as one space and none at either end, as QString::simplified gives it,
// into the block `to` has when that is large enough.
void simplifyInto(QStringView from, QString& to)
{
    to.resize(from.size());
    char16_t* out = reinterpret_cast<char16_t*>(to.data());
    qsizetype n = 0;
    bool blank = false;
    const char16_t* end = from.utf16() + from.size();
    for (const char16_t* at = from.utf16(); at != end; ++at) {
        const char16_t c = *at;
        if (c <= 0x20 ? c == 0x20 || (c >= 0x09 && c <= 0x0d) : c >= 0x80 && QChar::isSpace(char32_t(c))) {
            blank = n > 0;
            continue;
        }
        out[n] = u' ';
        n += blank ? 1 : 0;
        blank = false;
        out[n++] = c;
    }
    to.truncate(n);
}

// A buffer kept from one page to the next, unless a large page left it larger than pages usually are.
void release(QString& buffer)
{
    if (buffer.capacity() > 1024 * 1024)
        buffer = QString();
}

} // namespace

bool HelpPageTexts::readText(const QString& path)
{
    release(m_text);
    m_text.truncate(0);
    const HelpFileKind kind = helpFileKind(QFileInfo(path).fileName());
    if (kind != HelpFileKind::Html && kind != HelpFileKind::Text)
        return false;
    QByteArray bytes;
    if (!readHelpFile(path, &bytes).isEmpty())
        return false;
    if (kind == HelpFileKind::Text) {
        simplifyInto(QString::fromUtf8(bytes), m_text);
        return true;
    }
    // Read and checked as it is shown: decoded and scanned, its words read from the HTML in the same pass,
    // or, when that reading is not sure of the page, read into a document and checked.
    if (!decodeHelpPage(path, bytes, &m_html, &m_words, m_helpFolder).isEmpty())
        return false;
    bytes = QByteArray();
    if (m_words.sure) {
        // Read with its blanks run together already; the block given out before is the next one read into.
        std::swap(m_text, m_words.text);
        return true;
    }
    ++m_documentsRead;
    HelpPageDocument document(m_helpFolder, path);
    if (!parseHelpPage(path, m_html, document).isEmpty())
        return false;
    simplifyInto(document.toPlainText(), m_text);
    return true;
}

qint64 HelpPageTexts::cost(const QString& path, const Kept& kept)
{
    // The block of the text, the path's, and the entry with its date and the table's own share.
    return kept.text.capacity() + path.capacity() * 2 + 128;
}

QString HelpPageTexts::text(const QString& path, bool* read)
{
    if (read)
        *read = false;
    keepReadText();
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto kept = m_kept.constFind(path);
    if (kept != m_kept.cend()) {
        if (kept->size == size && kept->modified == modified)
            return QString::fromUtf8(qUncompress(kept->text));
        m_keptBytes -= cost(kept.key(), *kept);
        m_kept.erase(kept);
    }
    if (read)
        *read = true;
    ++m_filesRead;
    readText(path);
    for (QString* buffer : {&m_html, &m_words.text})
        release(*buffer);
    // A text is kept only while there may be room for it, as the texts kept so far compressed (or to a
    // third of its size).
    const qsizetype length = m_text.size();
    const qint64 expected = m_textsKept > 0 ? length * m_compressedKept / m_textsKept : length / 3;
    if (m_keptBound - m_keptBytes >= expected + path.size() * 2 + 128) {
        m_toKeep = ToKeep{path, size, modified, m_text.toUtf8(), length};
        // A short text is compressed at once (in well under a millisecond), a long one when asked.
        if (length <= kHelpTextKeptAtOnce)
            keepReadText();
    }
    return m_text;
}

bool HelpPageTexts::keepReadText()
{
    if (m_toKeep.path.isEmpty())
        return false;
    ToKeep read = std::exchange(m_toKeep, ToKeep{});
    Kept entry{read.size, read.modified, qCompress(read.utf8, kHelpTextCompression)};
    // qCompress leaves its result in a block as large as the text it was given.
    entry.text.squeeze();
    const qint64 bytes = cost(read.path, entry);
    if (m_keptBytes + bytes <= m_keptBound) {
        m_keptBytes += bytes;
        m_textsKept += read.length;
        m_compressedKept += entry.text.size();
        m_kept.insert(read.path, std::move(entry));
    }
    return true;
}

} // namespace quorvel::fw
