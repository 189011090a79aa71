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
}

QString HelpPageTexts::readText(const QString& path)
{
    const HelpFileKind kind = helpFileKind(QFileInfo(path).fileName());
    if (kind != HelpFileKind::Html && kind != HelpFileKind::Text)
        return {};
    QByteArray bytes;
    if (!readHelpFile(path, &bytes).isEmpty())
        return {};
    if (kind == HelpFileKind::Text)
        return QString::fromUtf8(bytes);
    // Read and checked as it is shown: decoded and scanned, then its words read from the HTML, or, when
    // that reading is not sure of the page, read into a document and checked.
    QString html;
    if (!decodeHelpPage(path, bytes, &html).isEmpty())
        return {};
    bytes = QByteArray();
    HelpHtmlText quick = readHelpHtmlText(m_helpFolder, path, html);
    if (quick.sure)
        return std::move(quick.text);
    ++m_documentsRead;
    HelpPageDocument document(m_helpFolder, path);
    if (!parseHelpPage(path, html, document).isEmpty())
        return {};
    return document.toPlainText();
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
    const QString text = readText(path).simplified();
    // A text is compressed only while there may be room for it, as the texts kept so far compressed (or
    // to a third of its size).
    const qint64 expected = m_textsKept > 0 ? text.size() * m_compressedKept / m_textsKept : text.size() / 3;
    if (m_keptBound - m_keptBytes < expected + path.size() * 2 + 128)
        return text;
    const QByteArray utf8 = text.toUtf8();
    Kept entry{size, modified, qCompress(utf8)};
    // qCompress leaves its result in a block as large as the text it was given.
    entry.text.squeeze();
    const qint64 bytes = cost(path, entry);
    if (m_keptBytes + bytes <= m_keptBound) {
        m_keptBytes += bytes;
        m_textsKept += text.size();
        m_compressedKept += entry.text.size();
        m_kept.insert(path, std::move(entry));
    }
    return text;
}

} // namespace quorvel::fw
