#include "framework/help/helppagetexts.h"

#include "framework/help/helplinks.h"
#include "framework/help/helppage.h"

#include <QFileInfo>

#include <utility>

namespace quorvel::fw {

namespace {

QString readText(const QString& helpFolder, const QString& path)
{
    const HelpFileKind kind = helpFileKind(QFileInfo(path).fileName());
    if (kind == HelpFileKind::Html)
        return helpPagePlainText(helpFolder, path); // read and checked as it is shown
    if (kind != HelpFileKind::Text)
        return {};
    QByteArray bytes;
    if (!readHelpFile(path, &bytes).isEmpty())
        return {};
    return QString::fromUtf8(bytes);
}

} // namespace

HelpPageTexts::HelpPageTexts(QString helpFolder) : m_helpFolder(std::move(helpFolder)) {}

QString HelpPageTexts::text(const QString& path, bool* read)
{
    if (read)
        *read = false;
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto kept = m_kept.constFind(path);
    if (kept != m_kept.cend() && kept->size == size && kept->modified == modified)
        return QString::fromUtf8(qUncompress(kept->text));
    if (read)
        *read = true;
    ++m_filesRead;
    const QString text = readText(m_helpFolder, path).simplified();
    m_kept.insert(path, Kept{size, modified, qCompress(text.toUtf8())});
    return text;
}

} // namespace quorvel::fw
