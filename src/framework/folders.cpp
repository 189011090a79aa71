/*
 * Resolves the program's folders. The executable's folder comes from Qt. The resource folder is an
 * explicit setting when one is made; otherwise it is found by probing beside the program and then
 * under the install data path. The preferences folder is the user's generic configuration
 * location.
 */
#include "framework/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel::fw {

namespace {
QString s_resourceFolder;
}

QString applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString resourceFolder()
{
    // An empty setting counts as none, so setResourceFolder with an empty string returns to
    // probing. When neither probed folder exists, the build-tree path is still returned.
    if (!s_resourceFolder.isEmpty())
        return s_resourceFolder;
    // In the build tree the data sits beside the program; installed, it is under share/quorvel.
    const QDir programFolder(applicationFolder());
    const QString beside = programFolder.filePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed =
        QDir::cleanPath(programFolder.filePath(QStringLiteral(QUORVEL_DATA_FROM_BINDIR)));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

void setResourceFolder(const QString& path)
{
    s_resourceFolder = path;
}

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace quorvel::fw
