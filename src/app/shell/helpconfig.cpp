/*
 * Finds the help folder and sets up the one help engine the program uses, and runs the Help >
 * Guide and Help > Updates commands. createHelpEngine must run before runHelpGuide; until then no
 * engine is set and Guide shows its not-found message. The engine is parented to the application
 * object and is kept in UniHelpGlobals::UniHelp, where the viewer's Run finds it. A help page
 * prints through runPrintCommand, so it shares the run's page setup with every other Print
 * command.
 */
#include "app/shell/helpconfig.h"

#include "app/shell/printjob.h"
#include "framework/dialogs.h"
#include "framework/folders.h"
#include "framework/help/systembrowser.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace quorvel {

using fw::UniHelpEngine;
namespace UniHelpGlobals = fw::UniHelpGlobals;

QString helpBaseFolder()
{
    return fw::resourceFolder();
}

QString findHelpFolder(const QString& baseFolder)
{
    // The base folder lies inside the program's folder, so the third place is the folder above
    // the program's folder.
    const QDir base(baseFolder);
    const QString places[] = {base.filePath(QStringLiteral("Help")), base.filePath(QStringLiteral("../Help")),
                              base.filePath(QStringLiteral("../../Help"))};
    for (const QString& place : places)
        if (QFileInfo::exists(place))
            return QDir::cleanPath(place);
    // When no place exists, the last one is returned anyway, so callers always get a path. With
    // the base "/opt/q/resources", the three places are "/opt/q/resources/Help", "/opt/q/Help" and
    // "/opt/Help", and the result is "/opt/Help".
    return QDir::cleanPath(places[std::size(places) - 1]);
}

bool helpFolderExists(const QString& baseFolder)
{
    // The search above accepts any existing path, but isDir here counts a plain file named Help as
    // no help folder.
    return QFileInfo(findHelpFolder(baseFolder)).isDir();
}

void createHelpEngine(const QString& baseFolder)
{
    // With the application object as parent, Qt deletes the engine along with that object if
    // nothing replaces it first.
    auto* engine = new UniHelpEngine(findHelpFolder(baseFolder), QCoreApplication::instance());
    engine->IconCategory = UniHelpEngine::bookblue();
    engine->IconCategoryOpen = UniHelpEngine::bookblueopen();
    engine->IconPage = UniHelpEngine::docwhite();
    engine->FontName = QStringLiteral("Arial");
    engine->AltFont = QStringLiteral("Helvetica");
    engine->HomePage = QStringLiteral("introduction.html");
    engine->HelpTitle = QString::fromLatin1(kHelpTitle);
    engine->UseVirtualVolume = false;
    engine->AutoSet = false;
    engine->UseFullTextSearch = true;
    engine->ShowSearchHighlights = true;
    engine->ShowPrintButton = true;
    // The page shown prints through the print dialog, as every other Print of the program.
    engine->PrintCommand = [](const fw::HelpPrintDrawing& draw) { return runPrintCommand(draw); };
    engine->FontSize = 11;
    // Any engine set before is deleted before the new one takes its place, so calling this a
    // second time leaves a single engine. Deleting a null pointer does nothing.
    delete UniHelpGlobals::UniHelp.data();
    UniHelpGlobals::UniHelp = engine;

    UniHelpGlobals::UHelpWidth = 600;
    UniHelpGlobals::UHelpHeight = 350;
    UniHelpGlobals::UHelpTop = 80;
    UniHelpGlobals::UHelpLeft = 50;
}

bool runHelpGuide()
{
    UniHelpEngine* engine = UniHelpGlobals::UniHelp;
    const QString folder = engine ? engine->HelpFolder : QString();
    const QDir guide(QDir(folder).filePath(QString::fromLatin1(kGuideFolder)));
    const QString page = guide.filePath(QString::fromLatin1(kGuidePage));
    // Each check covers one case: no engine yet (createHelpEngine not run), an empty or non-folder
    // help folder, no guide folder, or a page that is missing or is itself a folder.
    if (!engine || folder.isEmpty() || !QFileInfo(folder).isDir() || !guide.exists() ||
        !QFileInfo::exists(page) || QFileInfo(page).isDir()) {
        fw::dialogs().messageBox(QStringLiteral("Help files not found in help folder with Quorvel"));
        return false;
    }
    // The viewer reports its own failures. Its File > Print (and Ctrl+P) prints the page shown, as its
    // Print button does.
    if (fw::UniHelpViewer* viewer = engine->Run(page))
        viewer->addMenuHandler(QStringLiteral("FilePrint"), [viewer] { return viewer->printPage(); });
    // False is the command's result whether or not the viewer opened.
    return false;
}

bool openUpdatesPage()
{
    // Returns false as the command's result, whatever the browser does.
    fw::openSystemBrowser(QUrl(QString::fromLatin1(kUpdatesAddress)));
    return false;
}

} // namespace quorvel
