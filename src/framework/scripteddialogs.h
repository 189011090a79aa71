#pragma once

// The dialog service for tests: answers from a queue, records what was asked, never blocks.
//
//   fw::ScriptedDialogs script;                  // installs itself; uninstalls when destroyed
//   script.answerButton("Don't Save");           // next message dialog / modal dialog
//   script.answerFile("/tmp/model.txt");         // next open or save dialog
//   script.answerFile("/tmp/plot", 1);           // ... a save dialog of several types, the second chosen:
//                                                //     "/tmp/plot" typed, the file of that type given
//   script.answerCancel();                       // next dialog of any kind is cancelled
//   script.answerOk();                           // next message box / page setup confirmed
//   script.answerPrint(300);                     // next print dialog confirmed, printer at 300 dpi
//   script.answerPrint(0);                       // ... a printer that reports no resolution
//   ... run the code under test ...
//   EXPECT_EQ(script.asked().size(), 1u);
//   EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::MessageDialog);
//   EXPECT_TRUE(script.unanswered().empty());    // every dialog had a scripted answer
//
// A dialog with no answer left is cancelled (message boxes just close) and noted in unanswered().
// A modal dialog of our own (showModal) is answered by clicking its button whose text, without
// "&", equals the answer, or by rejecting it on answerCancel(); what was asked records its
// labels' and buttons' texts. Printing confirmed by answerPrint() goes to a PDF file, or, after
// setPrintToImage(true), onto a picture of the printer's page at its own resolution, which a test
// reads back with printedPage():
//
//   script.setPrintToImage(true);
//   script.answerPrint(1200);
//   window->runMenuHandler("FilePrint");
//   const QImage page = script.printedPage();    // the printable area, 1200 dots per inch

#include "framework/dialogs.h"

#include <QImage>

#include <deque>
#include <functional>
#include <memory>

namespace quorvel::fw {

class ScriptedDialogs final : public Dialogs {
  public:
    enum class Kind { MessageBox, MessageDialog, OpenFile, SaveFile, PageSetup, Print, Modal };

    struct Asked {
        Kind kind;
        QString text;        // message box text, dialog message, default file name, modal labels
        QString explanation; // message dialog explanation
        QStringList buttons; // message dialog / modal dialog buttons, in their order
        QStringList fileTypes;
        QString answeredWith;
        // A popup (an open menu) had the mouse and keys when the dialog was asked: a modal dialog
        // there runs inside the popup, which the program never does.
        bool insidePopup = false;
        // Asked inside a handler of Qt's own that may open none (NoDialogsHere).
        bool insideHandler = false;
        // A question whose answer can discard work: it takes no key typed before it could be read.
        bool refusesTypeAhead = false;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerButton(const QString& caption);
    void answerFile(const QString& path, int fileType = 0);
    void answerCancel();
    void answerOk();
    // A confirmed print dialog; the printer reports this horizontal resolution.
    void answerPrint(int horizontalResolution = 300);
    // Where confirmed print jobs go (a PDF file); by default a file in the temporary folder.
    void setPrintOutput(const QString& pdfPath) { m_printOutput = pdfPath; }
    // Later print jobs draw on a picture of the printer's page (its printable area, in its dots,
    // at its resolution) instead of the PDF file.
    void setPrintToImage(bool on) { m_printToImage = on; }
    // The page of the last job printed to a picture; null before one.
    QImage printedPage() const { return m_printedPage ? *m_printedPage : QImage(); }

    // Runs as each dialog is asked, before it is answered: what the user might do meanwhile (a file
    // replaced while a question is up) happens there, at a known moment.
    void whileAsking(std::function<void(const Asked&)> action) { m_whileAsking = std::move(action); }

    const std::vector<Asked>& asked() const { return m_asked; }
    const std::vector<Asked>& unanswered() const { return m_unanswered; }
    int beeps() const { return m_beeps; }
    bool pendingAnswers() const { return !m_answers.empty(); }
    void clear();

    void messageBox(const QString& text) override;
    MessageDialog::Button messageDialog(const MessageDialog& dialog) override;
    std::optional<QString> getOpenFile(const std::vector<FileType>& types) override;
    std::optional<QString> getSaveFile(const std::vector<FileType>& types,
                                       const QString& defaultName) override;
    std::optional<SaveFileChoice> getSaveFileOfType(const std::vector<FileType>& types,
                                                    const QString& defaultName) override;
    bool pageSetup(PrinterSetup& setup) override;
    bool printDialog(PrinterSetup& setup) override;
    int showModal(QDialog& dialog, TypeAhead typeAhead) override;
    void beep() override { ++m_beeps; }

  private:
    struct Answer {
        enum class Type { Button, File, Cancel, Ok, Print } type;
        QString value;
        int resolution = 0;
        int fileType = 0;
    };
    std::optional<Answer> next(Asked& asked);
    // A file dialog: notes the offered file types and takes a File answer; nullopt otherwise.
    std::optional<QString> nextFile(Asked& asked, const std::vector<FileType>& types,
                                    int* fileType = nullptr);

    std::deque<Answer> m_answers;
    std::vector<Asked> m_asked;
    std::vector<Asked> m_unanswered;
    QString m_printOutput;
    bool m_printToImage = false;
    std::shared_ptr<QImage> m_printedPage;
    int m_beeps = 0;
    std::function<void(const Asked&)> m_whileAsking;
};

} // namespace quorvel::fw
