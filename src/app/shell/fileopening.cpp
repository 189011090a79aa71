#include "app/shell/fileopening.h"

#include "core/files/filetype.h"
#include "framework/dialogs.h"

#include <QFileInfo>

namespace quorvel {

bool acceptedForOpening(const QString& path)
{
    const std::string what = notARegularFile(path.toStdString());
    if (what.empty())
        return true;
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) // a folder's path ending in a slash
        name = path;
    fw::dialogs().messageBox(QStringLiteral("\"") + name + QStringLiteral("\" is ") +
                             QString::fromStdString(what) +
                             QStringLiteral(", not a file, and cannot be opened."));
    return false;
}

} // namespace quorvel
