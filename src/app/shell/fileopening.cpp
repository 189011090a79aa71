#include "app/shell/fileopening.h"

#include "core/files/filetype.h"
#include "framework/dialogs.h"
#include "framework/regularfile.h"

#include <QFileInfo>

namespace quorvel {

bool acceptedForOpening(const QString& path)
{
    const std::string what = notARegularFile(path.toStdString());
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) // a folder's path ending in a slash
        name = path;
    if (what.empty()) {
        // Refused before a byte is read: the kind check would otherwise read all of it.
        const qint64 size = QFileInfo(path).size();
        if (size <= qint64(maxOpenedFileBytes))
            return true;
        fw::dialogs().messageBox(
            QStringLiteral("\"") + name + QStringLiteral("\" is ") + fw::fileSizeText(size) +
            QStringLiteral(", larger than any model or data file (at most ") +
            fw::fileSizeText(qint64(maxOpenedFileBytes)) + QStringLiteral("), and cannot be opened."));
        return false;
    }
    fw::dialogs().messageBox(QStringLiteral("\"") + name + QStringLiteral("\" is ") +
                             QString::fromStdString(what) +
                             QStringLiteral(", not a file, and cannot be opened."));
    return false;
}

} // namespace quorvel
