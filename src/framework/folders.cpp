#include "framework/folders.h"

#include <QCoreApplication>
#include <QDir>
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
    if (!s_resourceFolder.isEmpty())
        return s_resourceFolder;
    return QDir(applicationFolder()).filePath(QStringLiteral("resources"));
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
