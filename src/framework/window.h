#pragma once

// The window base class: events, menu handlers, modified mark, menu bar.
//
//   class PlotWindow : public fw::Window {
//   public:
//       PlotWindow() {
//           useMenuBar(&MenuPlot::instance());
//           addMenuHandler("FilePrint", [this] { return _FilePrint_Action(); });
//       }
//   protected:
//       void Event_Open() override;                   // once, after construction (see open())
//       bool Event_CancelClose(bool appQuitting) override;   // True keeps the window open
//       void Event_Close() override;                  // the window is already out of the list
//       void Event_EnableMenuItems() override;        // while this window is in front
//   };
//
// Events: Event_Open is raised by open(), or by the first show() when open() was not called; a
// creator that needs the Open event to have run before it goes on calls open() itself.
// Event_Activate / Event_Deactivate follow Qt's activation; Event_Resized follows resizes.
// Closing: closeWindow() (or the close box, or QWidget::close()) raises Event_CancelClose(false)
// (the close box's from the event loop, after Qt's handling of the close is over)
// (True when the application is quitting); when that returns False the window leaves the
// application's window list, Event_Close runs, and the window is deleted later (deleteLater), so
// hold QPointer references to it. hide() keeps it in the list. A quit asks every window first and
// may still be cancelled by a later one: a window that agreed is closed (Event_Close) only once all
// have agreed, so Event_CancelClose(true) must leave the window as it was.
//
// Kinds: Document windows and the HelpViewer are in the application's window list and count as
// open windows; Helper windows (dialog-like helpers) are not and never keep the program alive.
//
// The modified mark: setWindowModified(bool) (Qt's); set the title with setTitle() so the mark
// shows, read it back with title().

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QTimer;

namespace quorvel::fw {

// The end of a long stretch of work inside one turn of the event loop: the windows' repaints asked
// for so far wait for the next pass, so that the window system is answered before the first of
// them rather than after it.
void repaintAfterAnswering();

// A turn of the event loop given in the middle of a command, so that the program keeps answering the window
// system (its pings, the exposures of what a dialog uncovered) during a long command:
//
//   fw::answerWindowSystem();   // between two halves of the command
//
// The window system is answered before any window repaints; the user's input waits, and so do work put off
// and the closes of the program's windows: the command may count on its windows after the turn.
void answerWindowSystem();
// Called as each such turn begins and again as it ends (nobody by default): a measurement can then time the
// stretches of a command between its turns one by one.
void setCommandTurnObserver(std::function<void()> observer);

// Where a window of content rectangle `client`, drawn with `frame` around it, stands wholly inside
// `available`: moved in by as much as its frame sticks out, and shrunk (not below `minimum`) when the frame
// is larger than the area. A frame that fits gives `client` back unchanged.
QRect fitFrameOnScreen(const QRect& client, const QMargins& frame, const QRect& available,
                       const QSize& minimum);

class MenuBar;
class MenuItem;

class Window : public QMainWindow {
    Q_OBJECT
  public:
    enum class Kind { Document, HelpViewer, Helper };
    using MenuHandler = std::function<bool()>;

    explicit Window(Kind kind = Kind::Document, QWidget* parent = nullptr);
    ~Window() override;

    Kind kind() const { return m_kind; }

    // Raises Event_Open once.
    void open();

    // Asks the window to close (Event_CancelClose, then Event_Close). True when it closed.
    bool closeWindow();
    bool isClosed() const { return m_closed; }

    // Shows the window (restoring it when minimised) and brings it to the front of the window list.
    void bringToFront();
    // Hidden while it has the keys, it hands them to the front-most other window first.
    void setVisible(bool visible) override;

    // The title without the modified-mark placeholder.
    QString title() const;
    void setTitle(const QString& title);

    // Geometry as the window system reports it: content area, pixels.
    int top() const { return geometry().top(); }
    int left() const { return geometry().left(); }
    void setTop(int top);
    void setLeft(int left);
    void setHeight(int height);
    void setWidth(int width);
    // The window has just been given a place remembered from an earlier run or window (a content
    // rectangle fitted on the screen); call it before the window is first shown. A window manager
    // frames a window only once it is shown, and a title bar or border added around one placed at
    // the screen's edge would stand off the screen: the watch follows the window (for up to three
    // seconds) until the manager has framed it at the size it was placed at, then fits the frame onto
    // the screen and follows it to its new place. A manager that has not framed the window by then
    // (a busy one) is looked for again at the window's next move, resize, activation or repaint, one
    // of which its framing brings, and followed as before once it is there. A window resized meanwhile has
    // been given another place, and keeps it.
    void keepFrameOnScreen();
    // Whether that watch is following the window now (it is not once the frame stands on the screen, nor
    // while it waits for a late manager's next move).
    bool isWatchingFrame() const;
    // What the window system reports of a window: its content rectangle and its frame (the same
    // rectangle while the window has no frame), and whether it is shown. The watch of
    // keepFrameOnScreen reads it through the reporter, which a test may set to stand in for a
    // window manager; an empty reporter reads the window itself.
    struct FrameReport {
        QRect client;
        QRect frame;
        bool visible = false;
    };
    using FrameReporter = std::function<FrameReport(const Window&)>;
    static void setFrameReporter(FrameReporter reporter);
    FrameReport reportedFrame() const;

    // The bar this window shows; windows that take none show the application's bar.
    void useMenuBar(MenuBar* bar);
    // A dialog shows no menu bar inside itself; its menu items are still looked up in the
    // application's bar. Call before the window is first shown.
    void showNoMenuBar();
    MenuBar* menuBarModel() const;
    // The item of that name in this window's bar (or the application's), or nullptr.
    MenuItem* menuItem(const QString& name) const;

    void addMenuHandler(const QString& name, MenuHandler handler);
    bool hasMenuHandler(const QString& name) const;
    bool runMenuHandler(const QString& name);
    // The names handlers are registered under, in name order.
    std::vector<QString> menuHandlerNames() const;

    // Raised by the application's enabling step while this window is in front.
    virtual void Event_EnableMenuItems() {}
    // Raised by the application when it quits, and by closeWindow().
    virtual bool Event_CancelClose(bool appQuitting);
    // Enters an edit typed into a field or cell of this window that has not been left yet, as
    // leaving it would. Raised before every menu command and before a menu of the window opens, so
    // that no command reads a value other than the one on screen and no refusal message opens
    // inside a menu. False when the edit was refused (its beep or message has been given): the
    // command, or the menu, does not go on.
    virtual bool commitPendingEdit() { return true; }
    // True while commitPendingEdit() has an edit to enter (which it may refuse with a message).
    virtual bool hasPendingEdit() const { return false; }

    // Called by the application when a quit closes every window.
    void finishClose();

  protected:
    virtual void Event_Open() {}
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual void Event_Resized() {}
    virtual void Event_Close() {}

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void ensureMenuBar();
    void fitFrameWhenKnown();
    void watchFrameAgain();
    void keepRoomToGrow(const QSize& size, bool growing);
    void settleBackingStoreLater();
    void settleBackingStore();

    QTimer* m_storeSettle = nullptr;

    // The size the window's backing store has room for without being made anew.
    QSize m_storeRoom;

    QTimer* m_frameWatch = nullptr;
    int m_frameLooks = 0;
    // Placed, and not yet seen in a frame of the manager's.
    bool m_frameUnseen = false;
    bool m_frameSeen = false;
    QSize m_placedSize;
    QRect m_lastSeen;

    Kind m_kind;
    bool m_opened = false;
    bool m_closed = false;
    // The window had the keys at its last activation change before it was hidden.
    bool m_active = false;
    bool m_inClose = false;
    MenuBar* m_bar = nullptr;
    bool m_barInstalled = false;
    bool m_barShown = true;
    std::map<QString, MenuHandler> m_handlers;
};

} // namespace quorvel::fw
