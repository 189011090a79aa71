/*
 * Answers dialog requests from a queue that a test fills, taking one answer per request in order.
 * Every request goes through next(), which records what was asked and whether it came inside a
 * popup or a handler, runs the test's hook, and pops the answer. Each dialog then turns that
 * answer into its own result, with an absent or unfitting answer treated as cancel. Confirmed
 * print dialogs redirect the printer to a PDF file or to a white page image the test can read
 * back.
 */
#include "framework/scripteddialogs.h"

#include "framework/printing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPrinter>

#include <cmath>

namespace quorvel::fw {

namespace {
// Compares captions as shown: "Save && &Quit" becomes "Save & Quit". A double ampersand is parked
// as a placeholder so removing single ones leaves it alone.
QString plain(QString caption)
{
    // "&&" is a literal ampersand; a single "&" marks the mnemonic.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    // Hands itself to setDialogs while alive and nullptr on destruction, as the header describes.
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(nullptr);
}

void ScriptedDialogs::answerButton(const QString& caption)
{
    m_answers.push_back({Answer::Type::Button, caption});
}

void ScriptedDialogs::answerFile(const QString& path, int fileType)
{
    m_answers.push_back({Answer::Type::File, path, 0, fileType});
}

void ScriptedDialogs::answerCancel()
{
    m_answers.push_back({Answer::Type::Cancel, {}});
}

void ScriptedDialogs::answerOk()
{
    m_answers.push_back({Answer::Type::Ok, {}});
}

void ScriptedDialogs::answerPrint(int horizontalResolution)
{
    m_answers.push_back({Answer::Type::Print, {}, horizontalResolution});
}

// Resets the answers and records only; the print output, print-to-image setting, last page and
// hook stay.
void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_asked.clear();
    m_unanswered.clear();
    m_beeps = 0;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::next(Asked& asked)
{
    asked.insidePopup = QApplication::activePopupWidget() != nullptr;
    asked.insideHandler = dialogsRefusedHere();
    // A request made inside a handler is noted before it is answered.
    if (asked.insideHandler)
        noteDialogInsideHandler(asked.text);
    // The hook runs before the answer is taken, so it sees the request with answeredWith still
    // empty.
    if (m_whileAsking)
        m_whileAsking(asked);
    if (m_answers.empty()) {
        asked.answeredWith = QStringLiteral("<none>");
        m_unanswered.push_back(asked);
        m_asked.push_back(asked);
        return std::nullopt;
    }
    Answer a = m_answers.front();
    m_answers.pop_front();
    switch (a.type) {
    case Answer::Type::Button:
        asked.answeredWith = a.value;
        break;
    case Answer::Type::File:
        asked.answeredWith = a.value;
        break;
    case Answer::Type::Cancel:
        asked.answeredWith = QStringLiteral("<cancel>");
        break;
    case Answer::Type::Ok:
        asked.answeredWith = QStringLiteral("<ok>");
        break;
    case Answer::Type::Print:
        asked.answeredWith = QStringLiteral("<print>");
        break;
    }
    m_asked.push_back(asked);
    return a;
}

void ScriptedDialogs::messageBox(const QString& text)
{
    Asked asked{Kind::MessageBox, text, {}, {QStringLiteral("OK")}, {}, {}};
    next(asked);
}

MessageDialog::Button ScriptedDialogs::messageDialog(const MessageDialog& d)
{
    Asked asked{Kind::MessageDialog, d.message, d.explanation, {d.actionButton}, {}, {}};
    asked.refusesTypeAhead = d.typeAhead() == TypeAhead::Refused;
    if (!d.cancelButton.isEmpty())
        asked.buttons << d.cancelButton;
    if (!d.alternateButton.isEmpty())
        asked.buttons << d.alternateButton;
    // The buttons were listed in the order action, cancel, alternate. Ok or the action caption
    // gives Action, and the alternate caption gives Alternate only when there is one. Any other
    // answer, including an unknown caption, a File or a Print, gives Cancel.
    const auto a = next(asked);
    if (!a)
        return MessageDialog::Button::Cancel;
    if (a->type == Answer::Type::Ok || (a->type == Answer::Type::Button && a->value == d.actionButton))
        return MessageDialog::Button::Action;
    if (a->type == Answer::Type::Button && !d.alternateButton.isEmpty() && a->value == d.alternateButton)
        return MessageDialog::Button::Alternate;
    return MessageDialog::Button::Cancel;
}

std::optional<QString> ScriptedDialogs::nextFile(Asked& asked, const std::vector<FileType>& types,
                                                 int* fileType)
{
    for (const FileType& t : types)
        asked.fileTypes << t.name;
    const auto a = next(asked);
    // A non-File answer is still used up from the queue.
    if (!a || a->type != Answer::Type::File)
        return std::nullopt;
    if (fileType)
        *fileType = a->fileType;
    return a->value;
}

std::optional<QString> ScriptedDialogs::getOpenFile(const std::vector<FileType>& types)
{
    Asked asked{Kind::OpenFile, {}, {}, {}, {}, {}};
    return nextFile(asked, types);
}

std::optional<QString> ScriptedDialogs::getSaveFile(const std::vector<FileType>& types,
                                                    const QString& defaultName)
{
    Asked asked{Kind::SaveFile, defaultName, {}, {}, {}, {}};
    return nextFile(asked, types);
}

std::optional<SaveFileChoice> ScriptedDialogs::getSaveFileOfType(const std::vector<FileType>& types,
                                                                 const QString& defaultName)
{
    Asked asked{Kind::SaveFile, defaultName, {}, {}, {}, {}};
    int chosen = 0;
    const std::optional<QString> path = nextFile(asked, types, &chosen);
    if (!path)
        return std::nullopt;
    // The scripted name is the one typed: the file written is the one the platform's dialog gives for it.
    return fileOfType(types, *path, chosen);
}

bool ScriptedDialogs::pageSetup(PrinterSetup& setup)
{
    Asked asked{Kind::PageSetup, setup.setupString(), {}, {}, {}, {}};
    const auto a = next(asked);
    // Print counts as confirmation here too; the setup itself is left unchanged.
    return a && (a->type == Answer::Type::Ok || a->type == Answer::Type::Print);
}

bool ScriptedDialogs::printDialog(PrinterSetup& setup)
{
    Asked asked{Kind::Print, setup.setupString(), {}, {}, {}, {}};
    const auto a = next(asked);
    if (!a || !(a->type == Answer::Type::Print || a->type == Answer::Type::Ok))
        return false;
    const QString out = m_printOutput.isEmpty()
                            ? QDir::temp().filePath(QStringLiteral("quorvel-print-test.pdf"))
                            : m_printOutput;
    setup.printer().setOutputFormat(QPrinter::PdfFormat);
    setup.printer().setOutputFileName(out);
    // The printer draws at the resolution it reports, as a real one does.
    if (a->type == Answer::Type::Print && a->resolution > 0)
        setup.printer().setResolution(a->resolution);
    // A Print answer reports its own resolution, even 0, which answerPrint(0) relies on. An Ok
    // answer reports whatever the printer has.
    setup.horizontalResolution =
        a->type == Answer::Type::Print ? a->resolution : setup.printer().resolution();
    if (m_printToImage) {
        // The printer's page as the printer lays it out: its printable area in its own dots. Three
        // bytes a dot keep a page at 1200 dpi within reach, and no drawing takes a screen-only path.
        QPrinter& printer = setup.printer();
        auto page = std::make_shared<QImage>(printer.width(), printer.height(), QImage::Format_RGB888);
        // The image could not be allocated, for example at a huge resolution, so the dialog counts
        // as not confirmed.
        if (page->isNull())
            return false;
        // Dots per inch to dots per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
        const int dotsPerMeter = static_cast<int>(std::lround(printer.resolution() / 0.0254));
        page->setDotsPerMeterX(dotsPerMeter);
        page->setDotsPerMeterY(dotsPerMeter);
        page->fill(Qt::white);
        setup.setPageImage(page);
        // The test and the setup share the same image, so printedPage() shows what the job drew.
        m_printedPage = page;
    }
    return true;
}

int ScriptedDialogs::showModal(QDialog& dialog, TypeAhead typeAhead)
{
    Asked asked{Kind::Modal, {}, {}, {}, {}, {}};
    asked.refusesTypeAhead = typeAhead == TypeAhead::Refused;
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisibleTo(&dialog))
            labels << label->text();
    asked.text = labels.join(QLatin1Char('\n'));
    const QList<QAbstractButton*> buttons = dialog.findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons)
        if (b->isVisibleTo(&dialog))
            asked.buttons << b->text();
    const auto a = next(asked);
    if (a && a->type == Answer::Type::Button) {
        // Only a visible, enabled button can be clicked; the result is whatever the click made the
        // dialog settle on.
        for (QAbstractButton* b : buttons)
            if (b->isVisibleTo(&dialog) && b->isEnabled() && plain(b->text()) == plain(a->value)) {
                b->click();
                return dialog.result();
            }
        // No such button: a broken script; count it as not answered.
        m_unanswered.push_back(m_asked.back());
    }
    // Cancel, File, Print and a missing answer all reject the dialog.
    if (a && a->type == Answer::Type::Ok)
        dialog.accept();
    else
        dialog.reject();
    return dialog.result();
}

} // namespace quorvel::fw
