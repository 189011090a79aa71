#pragma once

// The program's folders.
//
//   fw::applicationFolder()   the folder that holds the executable
//   fw::resourceFolder()      the program's data: <applicationFolder>/resources in the build tree,
//                             else <applicationFolder>/../share/quorvel where it is installed, or
//                             what setResourceFolder() set (tests point it at the source tree's
//                             resources/)
//   fw::preferencesFolder()   the user's preferences folder (XDG config home on Linux)

#include <QString>

namespace quorvel::fw {

QString applicationFolder();
QString resourceFolder();
void setResourceFolder(const QString& path);
QString preferencesFolder();

} // namespace quorvel::fw
