#pragma once

#include "framework/application.h"

#include <QString>

namespace quorvel {

// The application object: the application-wide menu commands and the program's start.
class App : public fw::Application {
    Q_OBJECT
  public:
    App();
    ~App() override;

    // The application object of the run.
    static App* app();

    // Starts the program: menu bar, menu handlers, the application's Open event and the first
    // model window.
    void start();

    // The page setup kept for the run (never saved); empty until the first page setup.
    QString PageSettings;

    // Menu commands.
    bool _FilePageSetup_Action();
    bool _FileOpenModel_Action();
    bool _AppleQuorvelModelII_Action();
    bool _EditPreferences_Action();
    bool _WindowModel_Action();
    bool _HelpGuide_Action();
    bool _HelpUpdatesweb_Action();

    // The help folder "Help" beside the program, else beside its folder; empty when neither exists.
    static QString helpFolder();

    // A help viewer that closes leaves the decision to the model window, as every other window's
    // close does: a hidden model window left alone ends the program.
    void Event_WindowClosed(fw::Window& window) override;

  protected:
    void Event_Open() override;
    void Event_EnableMenuItems() override;

  private:
    void addMenuHandlers();
};

} // namespace quorvel
