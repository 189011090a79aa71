#pragma once

// The application object: window list, menu routing, enabling step, quitting.
//
// One Application exists per run (tests make one per test); it is not the QApplication, which
// must exist first. Subclass it for the program's own application object:
//
//   class App : public fw::Application {
//       void Event_Open() override;              // raised once by open()
//       void Event_EnableMenuItems() override;   // the application's enabling step
//   };
//   App app;  app.setMenuBar(&Menu::instance());
//   app.addMenuHandler("FileOpenModel", [&] { return app._FileOpenModel_Action(); });
//   app.open();                                 // Event_Open, before the first window opens
//
// Window list: windows() holds every open document window and help viewer, front-most first,
// hidden ones included (Window::Kind::Helper windows such as the question box are not in it and
// never keep the program alive). windowCount() and window(i) index that list.
//
// Menu routing: handleMenuItem(name) runs the command window's handler registered under the name,
// else the application's; the quit item without a handler quits. The command window is the window
// whose menu bar or keyboard chose the command (a menu opened in a window acts on that window even
// where activation does not follow the click), else the front window. Before a command runs, and
// before a window's menu opens, the pending edits of the windows are entered (commitPendingEdits);
// a refused edit stops the command or keeps the menu shut, so that no refusal message opens inside
// a menu. After every command, when a window becomes active and before a menu shows, updateMenus()
// runs the enabling step: every bar in use is reset to its AutoEnable flags, then
// Event_EnableMenuItems of the application, then that of the command window.
//
// Quitting: quit() asks every window Event_CancelClose(true), front-most first; any True stops the
// quit, and nothing is closed. Once every window agreed, each closes (Event_Close, with isQuitting()
// still True). A quit asked for while one runs asks nobody again. With autoQuit() on, the program
// quits when the last counted window has closed. Qt's own quit-on-last-window-closed is switched off.
//
// Event_WindowClosed(window) follows every window's own Event_Close, for the program's rules about
// windows that have no close handling of their own (the help viewer).

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QMenu;
class QMenuBar;

namespace quorvel::fw {

// A process-wide choice, made once at start-up by main() (and by the test and benchmark mains, so
// that they paint as the program does): Qt's global thread pool keeps a single worker.
void paintOnOneThread();

class MenuBar;
class MenuItem;
class Window;

class Application : public QObject {
    Q_OBJECT
  public:
    using MenuHandler = std::function<bool()>;

    Application();
    ~Application() override;

    static Application* instance();

    // Raises Event_Open once. Call it before creating the first window.
    void open();

    // The application's menu bar: shown by windows that take none of their own.
    void setMenuBar(MenuBar* bar) { m_menuBar = bar; }
    MenuBar* menuBar() const { return m_menuBar; }
    // The item of that name in the application's bar, or nullptr.
    MenuItem* menuItem(const QString& name) const;

    void addMenuHandler(const QString& name, MenuHandler handler);
    bool hasMenuHandler(const QString& name) const;
    // The names handlers are registered under, in name order.
    std::vector<QString> menuHandlerNames() const;

    // Routes a chosen menu item (see above). Returns the handler's result; False when none ran.
    bool handleMenuItem(const QString& name);
    // The enabling step (see above).
    void updateMenus();

    // Open windows, front-most first, hidden ones included.
    const std::vector<Window*>& windows() const { return m_windows; }
    int windowCount() const { return static_cast<int>(m_windows.size()); }
    Window* window(int index) const;
    // The front-most shown window that is not minimised (other than `besides`), or nullptr.
    Window* frontWindow(const Window* besides = nullptr) const;
    // The window menu commands go to and whose enabling the menus show: the window whose menu is
    // open or whose keys chose the command, else the front window.
    Window* commandWindow() const;
    // Enters every window's pending edit, the given window's first; false when one was refused.
    bool commitPendingEdits(Window* first = nullptr);
    // A menu command's key meant for `w` (typed as a question went, and given to the window after it):
    // the command runs as the key typed in the window would run it. False when no enabled entry of the
    // window's menus has that key.
    bool runCommandKey(Window* w, const QKeySequence& key);

    bool autoQuit() const { return m_autoQuit; }
    void setAutoQuit(bool on) { m_autoQuit = on; }

    // The standard quit: every window may cancel it (Event_CancelClose(true)); else all close.
    // Returns True when the program is quitting.
    bool quit();
    // True once the program has decided to quit.
    bool hasQuit() const { return m_hasQuit; }
    // What ending the program does; by default QCoreApplication::exit(0). Tests replace it.
    void setTerminateFunction(std::function<void()> fn) { m_terminate = std::move(fn); }

    // Window bookkeeping, called by Window.
    void addWindow(Window* w);
    void removeWindow(Window* w);
    void bringToFront(Window* w);
    bool isQuitting() const { return m_quitting; }
    // Raised by Window once the window has closed, left the list and hidden (see above).
    virtual void Event_WindowClosed(Window& /*window*/) {}

  protected:
    virtual void Event_Open() {}
    virtual void Event_EnableMenuItems() {}

  private:
    friend class MenuBar;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The press or shortcut `event` on `bar` of `w` waits while the pending edits are entered from the
    // event loop; it is carried out then if they were accepted.
    void enterEditsBeforeMenu(Window* w, QMenuBar* bar, const QEvent& event);
    void terminate();
    void noteWindowGone();
    // The window of ours that shows this widget (its menu bar, a field), or nullptr.
    Window* windowOf(QObject* object) const;
    // The user works in this window's menu bar or keyboard until the menu closes or the key is done.
    void noteCommandWindow(Window* w);
    void forgetCommandWindowLater();
    // A menu of a bar is about to show: the window whose menu bar opened it becomes the command window.
    void menuAboutToShow(QMenu* menu);

    MenuBar* m_menuBar = nullptr;
    std::map<QString, MenuHandler> m_handlers;
    std::vector<Window*> m_windows;
    bool m_opened = false;
    bool m_autoQuit = false;
    bool m_quitting = false;
    bool m_closingAll = false; // the quit's windows are closing: it can no longer be cancelled
    bool m_hasQuit = false;
    bool m_updating = false;
    QPointer<Window> m_commandWindow;
    int m_commandSerial = 0;
    std::function<void()> m_terminate;
};

} // namespace quorvel::fw
