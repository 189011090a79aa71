#pragma once

// The order of the user's input: one queue, in the order things reached the program, of the work that input
// puts off, the input that comes while work waits or a command runs a loop of its own, and the closes of the
// program's windows that come meanwhile. Every rule of that order is written here, in inputorder.cpp.
//
// A handler of Qt's own (a key, a click, a focus change) opens no modal dialog: what may ask a question (the
// handling of a cell or field that was left, a paste, the entry of a value before a menu opens) it puts off,
// through one of these two and nothing else:
//
//   fw::runAfterClick(this, [this] { runDeferredFieldAction(); });  // once no mouse button is held
//   fw::runLater(this, [this] { pasteNow(); });                      // in the next turn
//
// The rules the queue keeps:
// 1. Entries are handled in the order they came, one at a time. Work put off by the handling of an entry goes
//    before the entries that came after that entry: a key typed after Tab reaches the editor that Tab's walk
//    opens. Work is dropped when its `context` is destroyed first.
// 2. A command that runs a loop of its own holds the queue: no work put off before the loop began and no
//    close of a window runs inside it (the command may count on its windows until it is over). A loop that
//    shows a dialog (DialogLoop) lets input through to the dialog, and the work put off by that input runs in
//    it; a loop of any other kind (CommandLoop, window.h's answerWindowSystem) lets nothing through.
// 3. Input never passes input: keys keep their order. It passes the work and closes that rule 2 holds, to
//    reach the dialog that is up. The mouse passes work that waits for a button's release, and all that came
//    behind such work while the button is down (keys, closes): the release it waits for is the mouse's.
// 4. Keys go to the dialog that is up (the list it has open, if any), also those that reached a window the
//    dialog blocks (typed before it had the keys); keys that reach a dialog as it goes go where keys go once
//    it is gone. A dialog takes the input that reached the program before it showed as if typed once it
//    showed, unless it is a question that can discard work (TypeAhead::Refused): that one takes none of it,
//    and waits for an answer given once it is seen. Keys that come at the window system's level for a window
//    a dialog blocks are kept (keykeeper.h); those kept for a dialog that is closed (by the window system, or
//    a click) before it had them never edit the window under it: they go with a beep.
// 5. Two closes of one window that come before the first is done ask once.
// 6. When a dialog's loop ends, the keys go back to the window that had them before it; the lists it opened
//    go with it; a dialog that has the keys, itself or through a list of its own, hands them back as it
//    leaves the screen, before it goes. A list of a window that a dialog blocks (one filled in late) goes as
//    it shows, and before any key: the keys are the dialog's.
// 7. A question that can discard work takes no key and no click until a person could have read it: for half a
//    second after it shows or has the keys, by the reading clock (questionreading.h). Each key press it
//    refuses beeps, as does each typed before it showed; its buttons are disabled meanwhile, and a click on
//    one does nothing, without a beep.
// 8. A box's button chosen by its letter is pressed at once, as Return and Escape answer the box: the keys
//    typed after it go where keys go once the box is gone.
// Waiting input is handed on with QCoreApplication::sendEvent, as input that is not spontaneous: Qt then
// looks up the program's shortcuts for a key, as it does for one from the window system. A command is never
// carried out inside another's dialog: Qt takes no shortcut of a window that a dialog blocks, and the menu
// bar refuses the rest (menubar.cpp).

#include <QObject>

#include <functional>

class QEvent;
class QWidget;
class QWindow;

namespace quorvel::fw {

void runAfterClick(QObject* context, std::function<void()> work);
void runLater(QObject* context, std::function<void()> work);

// Input that a widget takes back from the window it reached, to be handed on again (rule 1) once `work`,
// put off as with runLater, has run and said yes; when it says no, the input is dropped. A press on a menu
// bar or its menu key waits so for the edit being typed to be entered, and opens no menu if it is refused.
void runLaterThenHandOn(QObject* context, std::function<bool()> work, QWindow* window, const QEvent& input);
// While the input that such work said yes to is handed on (and only then): what waited for the work lets it
// pass this time.
bool handingOnAfterItsWork();

// A close of a window of the program that waits its turn in the queue (asked by the window system, or while
// a command runs): in its turn the window gets a close event that is not spontaneous.
void closeInItsTurn(QWidget* window);
// A command runs a loop of its own: closes of the program's windows wait (see closeInItsTurn).
bool commandLoopRunning();

// Asks for the keys for the window of `top` (shown), as QWidget::activateWindow does; on X the window system
// gives them at once as well, with the time of the last input the program read (keykeeper.h, keysGoTo).
// Every window the program brings up or hands the keys back to gets them through here. Nothing is asked, and
// false is returned, while another program has the keys: the program never takes them from it.
bool giveKeysTo(QWidget& top);
// The keys go to the window of `top`, as Qt last heard or in the window system already: on X, Qt hears of a
// change of the keys only once it reads the window system's news of it.
bool hasTheKeys(const QWidget& top);

// While one lives, a command runs a loop of its own that shows no dialog (rule 2). answerWindowSystem
// (window.h) holds one itself.
class CommandLoop {
  public:
    CommandLoop();
    ~CommandLoop();
    CommandLoop(const CommandLoop&) = delete;
    CommandLoop& operator=(const CommandLoop&) = delete;
};

// What a dialog does with the input that reached the program before it showed (rule 4).
enum class TypeAhead {
    Taken,   // as if typed once it showed: a message, a notice, a file dialog
    Refused, // a question that can discard work (the save question, a question before a file is replaced)
};

// Put around every modal dialog of the program, made before the dialog shows and kept until its loop has
// returned. Making one gives the event loop a full turn (QCoreApplication::processEvents: the window system's
// input, and the posted events and timers that are due) in which nothing of the queue is handed on: the input
// that reached the program before the dialog shows is read into the queue, to be handed to the dialog once
// it shows (or, Refused, dropped). Ending one gives the keys back (rule 6).
class DialogLoop {
  public:
    explicit DialogLoop(TypeAhead typeAhead = TypeAhead::Taken);
    ~DialogLoop();
    DialogLoop(const DialogLoop&) = delete;
    DialogLoop& operator=(const DialogLoop&) = delete;
};

// Starts again from no button held and nothing waiting (a new application object: a press whose release never
// came, or input for windows gone, belongs to what went before).
void clearInputQueue();
// Forgets the buttons that are no longer down as the window system knows them: a modal box that was up when
// one was released took its release from the program's windows.
void forgetReleasedButtons();

} // namespace quorvel::fw
