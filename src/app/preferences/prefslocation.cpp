/*
 * Finds the preferences file: "QuorvelPrefs" directly inside the user's writable generic
 * configuration folder, as Qt reports it.
 */
#include "app/preferences/prefslocation.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel {

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString preferencesFilePath()
{
    const QString folder = preferencesFolder();
    // With no such folder the path is empty, not a bare file name that would resolve against the
    // working directory.
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("QuorvelPrefs"));
}

} // namespace quorvel
