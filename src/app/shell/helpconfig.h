#pragma once

#include <QString>

namespace quorvel {

// The address of the updates page, opened by Help > Updates.
inline constexpr const char* kUpdatesAddress = "https://quorvel.example.org/web/geophysics";

// The title of the help window and the page that Help > Guide opens.
inline constexpr const char* kHelpTitle = "Quorvel (JMXV) Help";
inline constexpr const char* kGuideFolder = "004-Quorvel";
inline constexpr const char* kGuidePage = "001-Introduction.htm";

// The folder against which the help folder's name is resolved: the program's data
// folder beside the executable ("<exe dir>/resources").
QString helpBaseFolder();

// The help folder: "Help" in the base folder, or else "Help" in the folder above it (beside
// the program), or else "Help" in the folder above that (above the program's folder; that last
// one whether it exists or not).
QString findHelpFolder(const QString& baseFolder);

// Whether the help folder exists: Help > Guide is enabled exactly then.
bool helpFolderExists(const QString& baseFolder = helpBaseFolder());

// Creates the program's help engine with its settings and sets the help window's
// geometry (600 x 350, top 80, left 50). Called by the application's Open event.
void createHelpEngine(const QString& baseFolder = helpBaseFolder());

// Help > Guide: opens the help viewer on the guide's first page, or shows
// "Help files not found in help folder with Quorvel". Returns False.
bool runHelpGuide();

// Help > Updates: opens the updates page in the system web browser. Returns False.
bool openUpdatesPage();

} // namespace quorvel
