#include "app/shell/helpconfig.h"

#include "framework/dialogs.h"
#include "framework/folders.h"
#include "framework/help/systembrowser.h"
#include "framework/help/unihelpengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvel {

using fw::UniHelpEngine;
namespace UniHelpGlobals = fw::UniHelpGlobals;

QString helpBaseFolder()
{
    return fw::resourceFolder();
}

QString findHelpFolder(const QString& baseFolder)
{
    const QString beside = QDir(baseFolder).filePath(QStringLiteral("Help"));
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(beside);
    return QDir::cleanPath(QDir(baseFolder).filePath(QStringLiteral("../Help")));
}

bool helpFolderExists(const QString& baseFolder)
{
    return QFileInfo(findHelpFolder(baseFolder)).isDir();
}

void createHelpEngine(const QString& baseFolder)
{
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
    engine->FontSize = 11;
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
    if (!engine || folder.isEmpty() || !QFileInfo(folder).isDir() || !guide.exists() ||
        !QFileInfo(page).isFile()) {
        fw::dialogs().messageBox(QStringLiteral("Help files not found in help folder with Quorvel"));
        return false;
    }
    engine->Run(page); // the viewer reports its own failures
    return false;
}

bool openUpdatesPage()
{
    fw::openSystemBrowser(QUrl(QString::fromLatin1(kUpdatesAddress)));
    return false;
}

} // namespace quorvel
