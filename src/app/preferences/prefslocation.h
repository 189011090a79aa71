#pragma once

#include <QString>

namespace quorvel {

// The preferences file "QuorvelPrefs" lies directly in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config on Linux). Its reader (the model window's opening) and its
// writer (PrefsWindow::SavePrefs) both find it here. Empty when the platform has no such folder.
QString preferencesFolder();
QString preferencesFilePath();

} // namespace quorvel
