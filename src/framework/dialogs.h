#pragma once

// The one dialog service: every modal question, message box, file dialog, page setup, print
// dialog and modal window of the program goes through fw::dialogs().
//
//   fw::dialogs().messageBox("Illegal number of geophones");
//   auto path = fw::dialogs().getOpenFile({fw::FileType::textPlain()});     // nullopt: cancelled
//   auto path = fw::dialogs().getSaveFile({fw::FileType::applicationText()}, "myQuorvelModel");
//   MessageDialog d; d.message = ...; d.actionButton = "Save"; d.cancelButton = "Cancel Quit";
//   d.alternateButton = "Don't Save";  switch (fw::dialogs().messageDialog(d)) { ... }
//   fw::dialogs().showModal(questionBox);    // a QDialog of our own, shown modally
//   fw::dialogs().showModal(questionBox, fw::TypeAhead::Refused); // ... one whose answer can discard work
//
// Tests install a ScriptedDialogs (scripteddialogs.h), which answers from a queue and records what
// was asked, so no test ever waits on a dialog. setDialogs(nullptr) puts the fallback back: the Qt
// dialogs in the program, a service that fails the test in the test programs.

#include "framework/inputorder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace quorvel::fw {

class PrinterSetup;

// A file type as the program's dialogs name it: a name ("text/plain") and its extensions
// (".txt", and entries without a leading dot such as "readme" for whole file names).
struct FileType {
    QString name;
    QStringList extensions;
    QString macType;

    // The two types of the program, with their extension lists.
    static const FileType& textPlain();
    static const FileType& applicationText();
    // A filter string for Qt's file dialogs: "text/plain (*.asc *.txt readme)".
    QString filter() const;
};

// A file chosen in a save dialog that offers several types, and its type: an index into the types offered.
struct SaveFileChoice {
    QString path;
    int type = 0;
};

// The file that a save dialog of several types writes for the name given, the type `chosen` in the dialog: a
// name that ends in an extension of one of the types is of that type; any other, one with a dot in it
// ("survey.2024") too, gets the chosen type's first extension. Blanks and dots that end a name are not part
// of it ("plot.png " is "plot.png", "plot." gets the extension in place of its dot).
SaveFileChoice fileOfType(const std::vector<FileType>& types, const QString& path, int chosen);

// The three-button message dialog. Empty cancel / alternate captions hide those buttons.
struct MessageDialog {
    enum class Icon { Note, Caution, Stop };
    enum class Button { Action, Cancel, Alternate };
    Icon icon = Icon::Note;
    QString message;
    QString explanation;
    QString actionButton = QStringLiteral("OK");
    QString cancelButton;
    QString alternateButton;

    // The alternate button discards (Don't Save, Overwrite): no key typed before the question could be
    // read answers it.
    TypeAhead typeAhead() const { return alternateButton.isEmpty() ? TypeAhead::Taken : TypeAhead::Refused; }
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A simple message box with an OK button.
    virtual void messageBox(const QString& text) = 0;
    // The three-button dialog; returns the button that ended it (Cancel for a closed box).
    virtual MessageDialog::Button messageDialog(const MessageDialog& dialog) = 0;
    // Open and save dialogs filtered by file types; nullopt when cancelled.
    virtual std::optional<QString> getOpenFile(const std::vector<FileType>& types) = 0;
    virtual std::optional<QString> getSaveFile(const std::vector<FileType>& types,
                                               const QString& defaultName) = 0;
    // A save dialog that offers several types, the first chosen at first. It gives the file that will be
    // written (fileOfType), and asks before replacing a file about that very file.
    virtual std::optional<SaveFileChoice> getSaveFileOfType(const std::vector<FileType>& types,
                                                            const QString& defaultName) = 0;
    // The page-setup dialog on a printer setup; True when confirmed (the setup string then
    // holds the chosen page layout).
    virtual bool pageSetup(PrinterSetup& setup) = 0;
    // The print dialog; True when confirmed (the setup's printer is then ready to paint on and
    // its horizontal resolution is known).
    virtual bool printDialog(PrinterSetup& setup) = 0;
    // Shows one of our own dialogs modally; returns QDialog's result code. A question whose answer can
    // discard work is Refused: no key typed before a person could have read it answers it.
    virtual int showModal(QDialog& dialog, TypeAhead typeAhead = TypeAhead::Taken) = 0;
    // The platform's alert sound (a rejected entry).
    virtual void beep() = 0;
};

// The service in use.
Dialogs& dialogs();

// The save question of a document about to be closed or replaced: asks `question` (action button
// "Save", alternate "Don't Save"); "Save" asks for a file named like `defaultName` and hands it to
// `save`, and a cancelled save dialog asks the question again.
enum class SaveAnswer { Cancelled, DontSave, Saved, SaveFailed };
SaveAnswer askToSave(const MessageDialog& question, const QString& defaultName,
                     const std::function<bool(const QString&)>& save);
// The platform's own dialogs, whatever service is installed: for tests of those dialogs themselves.
Dialogs& platformDialogs();
// Installs a service (not owned); nullptr restores the fallback service.
void setDialogs(Dialogs* service);
// The service used while none is installed (not owned); nullptr means the Qt dialogs. Test
// programs install one that fails the test instead of opening a dialog that nobody will close.
void setFallbackDialogs(Dialogs* service);

// Put around a handler of Qt's own that may end an edit (an event filter, an editor's key handler):
// no modal dialog may open while one lives, since the widgets the handler works on can be deleted in
// the dialog's loop. Such a handler posts what may ask a question, to run from the event loop.
class NoDialogsHere {
  public:
    NoDialogsHere();
    ~NoDialogsHere();
    NoDialogsHere(const NoDialogsHere&) = delete;
    NoDialogsHere& operator=(const NoDialogsHere&) = delete;
};
// True while a NoDialogsHere lives.
bool dialogsRefusedHere();
// Told of each dialog asked of the scripted or the platform's service while dialogsRefusedHere() (nobody
// by default): test programs fail the test that asked it. noteDialogInsideHandler tells it, and says
// whether anybody was told.
void setDialogInsideHandlerObserver(std::function<void(const QString& asked)> observer);
bool noteDialogInsideHandler(const QString& asked);

} // namespace quorvel::fw
