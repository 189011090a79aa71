#include "app/shell/app.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/aboutbox.h"
#include "app/shell/helpconfig.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "framework/dialogs.h"
#include "framework/menubar.h"
#include "framework/window.h"

namespace quorvel {

App::App() = default;

App::~App() = default;

App* App::app()
{
    return qobject_cast<App*>(fw::Application::instance());
}

void App::start()
{
    setMenuBar(&Menu::instance());
    addMenuHandlers();
    open();
    ModelTable::defaultWindow();
}

void App::addMenuHandlers()
{
    addMenuHandler(QStringLiteral("FileOpenModel"), [this] { return _FileOpenModel_Action(); });
    addMenuHandler(QStringLiteral("AppleQuorvelModelII"), [this] { return _AppleQuorvelModelII_Action(); });
    addMenuHandler(QStringLiteral("WindowModel"), [this] { return _WindowModel_Action(); });
    addMenuHandler(QStringLiteral("HelpGuide"), [this] { return _HelpGuide_Action(); });
    addMenuHandler(QStringLiteral("HelpUpdatesweb"), [this] { return _HelpUpdatesweb_Action(); });
}

void App::Event_Open()
{
    // Runs before the first model window opens, whose preferences may turn error bars on.
    Utilities::useErrorBars = false;
    createHelpEngine();
    setAutoQuit(true);
    Utilities::SetFonts();
}

QString App::helpFolder()
{
    return helpFolderExists() ? findHelpFolder(helpBaseFolder()) : QString();
}

void App::Event_EnableMenuItems()
{
    const auto enable = [this](const char* name, bool on) {
        if (fw::MenuItem* item = menuItem(QLatin1String(name)))
            item->setEnabled(on);
    };
    enable("HelpGuide", helpFolderExists());
    for (const char* name : {"FilePageSetup", "FileOpenModel", "AppleQuorvelModelII", "EditPreferences",
                             "FileQuit", "WindowModel"})
        enable(name, true);
}

bool App::_FileOpenModel_Action()
{
    const std::optional<QString> path = fw::dialogs().getOpenFile({fw::FileType::textPlain()});
    if (!path)
        return false;
    // The model window farthest back takes the file; with one window or none a new one does.
    ModelTable* target = nullptr;
    if (windowCount() > 1)
        for (fw::Window* w : windows())
            if (auto* m = qobject_cast<ModelTable*>(w))
                target = m;
    if (!target) {
        target = new ModelTable();
        target->open();
        target->show();
    }
    if (target->OpenModel(*path))
        return true;
    target->closeWindow();
    return false;
}

bool App::_AppleQuorvelModelII_Action()
{
    return showAboutBox();
}

bool App::_HelpGuide_Action()
{
    return runHelpGuide();
}

bool App::_HelpUpdatesweb_Action()
{
    return openUpdatesPage();
}

bool App::_WindowModel_Action()
{
    const std::vector<fw::Window*> list = windows();
    for (fw::Window* w : list)
        if (auto* m = qobject_cast<ModelTable*>(w))
            m->bringToFront();
    return false;
}

} // namespace quorvel
