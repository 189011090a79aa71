#include "app/shell/app.h"

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/aboutbox.h"
#include "app/shell/fileopening.h"
#include "app/shell/helpconfig.h"
#include "app/shell/menu.h"
#include "app/shell/printjob.h"
#include "app/shell/utilities.h"
#include "core/files/filetype.h"
#include "framework/dialogs.h"
#include "framework/menubar.h"
#include "framework/window.h"

namespace quorvel {

namespace {

// The three bars and the caution picture live for the whole run, longer than an application
// object: marks, texts and enabling set by the windows of one, and the picture it loaded, are not
// carried into the next, nor left once it has gone. The plot's and the data's bars are built when
// their windows first open; one not built yet is as built.
void startClean()
{
    Menu::instance().restoreAsBuilt();
    if (MenuPlot* bar = MenuPlot::ifBuilt())
        bar->restoreAsBuilt();
    if (MenuData* bar = MenuData::ifBuilt())
        bar->restoreAsBuilt();
    Utilities::forgetCaution();
}

} // namespace

App::App()
{
    startClean();
}

App::~App()
{
    startClean();
}

App* App::app()
{
    return qobject_cast<App*>(fw::Application::instance());
}

void App::start()
{
    setMenuBar(&Menu::instance());
    if (!ModelTable::savePrefs)
        ModelTable::savePrefs = [] { PrefsWindow::SavePrefs(); };
    addMenuHandlers();
    open();
    ModelTable::defaultWindow();
}

void App::addMenuHandlers()
{
    addMenuHandler(QStringLiteral("FilePageSetup"), [this] { return _FilePageSetup_Action(); });
    addMenuHandler(QStringLiteral("FileOpenModel"), [this] { return _FileOpenModel_Action(); });
    addMenuHandler(QStringLiteral("AppleQuorvelModelII"), [this] { return _AppleQuorvelModelII_Action(); });
    addMenuHandler(QStringLiteral("EditPreferences"), [this] { return _EditPreferences_Action(); });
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
    static const char* const programCommands[] = {"FilePageSetup",   "FileOpenModel", "AppleQuorvelModelII",
                                                  "EditPreferences", "FileQuit",      "WindowModel"};
    for (const char* name : programCommands)
        enable(name, true);
    // The program's commands work from every window whose bar holds them (a window without a handler
    // of its own passes them to the program): in a window with a bar of its own they are enabled there
    // too, before that window's own enabling.
    const fw::Window* front = commandWindow();
    // The help window shows the program's bar, whose File > Print prints the page it shows.
    if (front && front->kind() == fw::Window::Kind::HelpViewer)
        enable("FilePrint", front->hasMenuHandler(QStringLiteral("FilePrint")));
    fw::MenuBar* bar = front ? front->menuBarModel() : nullptr;
    if (bar && bar != menuBar())
        for (const char* name : programCommands)
            if (fw::MenuItem* item = bar->item(QLatin1String(name)))
                item->setEnabled(true);
}

void App::Event_WindowClosed(fw::Window& window)
{
    if (window.kind() != fw::Window::Kind::HelpViewer || isQuitting())
        return;
    if (ModelTable* m = Utilities::findModelWindow())
        m->checkClosedWindows();
}

bool App::_FilePageSetup_Action()
{
    return pageSetupCommand(PageSettings);
}

bool App::_FileOpenModel_Action()
{
    const std::optional<QString> path = fw::dialogs().getOpenFile({fw::FileType::textPlain()});
    if (!path)
        return false;
    // Read once: what is checked here is what the model is read from.
    const std::optional<QByteArray> text = readFileForOpening(*path);
    if (!text)
        return false;
    // Only a model file goes on; nothing else reaches a model window.
    OpenedFileStream kindIn(*text);
    const int kind = fileType(kindIn);
    if (kind < 0) {
        fw::dialogs().messageBox(QStringLiteral("Error reading this file.  Sorry."));
        return false;
    }
    if (kind != fileTypeModel && kind != fileTypeBoth) {
        fw::dialogs().messageBox(missingPartsMessage(FileSought::Model, *text));
        return false;
    }
    // The model window farthest back takes the file; with one window or none a new one does.
    ModelTable* target = nullptr;
    if (windowCount() > 1)
        for (fw::Window* w : windows())
            if (auto* m = qobject_cast<ModelTable*>(w))
                target = m;
    const bool created = target == nullptr;
    // A model window that holds an unsaved model offers to save it before the file replaces it.
    if (!created && !target->askToSaveModelBeforeOpening())
        return false;
    if (created) {
        target = new ModelTable();
        target->open();
        target->bringToFront();
    }
    if (target->OpenModel(*path, *text))
        return true;
    // A refused file leaves an existing window as it was; only a window made for it goes away.
    if (created)
        target->closeWindow();
    return false;
}

bool App::_EditPreferences_Action()
{
    PrefsWindow::instance()->bringToFront();
    return true;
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
