/*
 * Answers every dialog request as if the user had cancelled, after adding a non-fatal test failure
 * that names the kind of dialog and, where there is one, its message, title or default file name.
 * Because ADD_FAILURE does not stop the test, the code that asked goes on with the cancelled
 * answer: Cancel, no file, false, or a rejected dialog.
 */
#include "support/unscripteddialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace quorvel::test {

namespace {
void unscripted(const char* what, const QString& text = {})
{
    // The text is appended only when present, e.g. "a save-file dialog was shown ...: report.pdf".
    ADD_FAILURE() << "a " << what << " was shown with no scripted answer (install fw::ScriptedDialogs)"
                  << (text.isEmpty() ? std::string() : ": " + text.toStdString());
}
} // namespace

void UnscriptedDialogs::messageBox(const QString& text)
{
    unscripted("message box", text);
}

fw::MessageDialog::Button UnscriptedDialogs::messageDialog(const fw::MessageDialog& dialog)
{
    unscripted("message dialog", dialog.message);
    return fw::MessageDialog::Button::Cancel;
}

std::optional<QString> UnscriptedDialogs::getOpenFile(const std::vector<fw::FileType>&)
{
    unscripted("open-file dialog");
    return std::nullopt;
}

std::optional<QString> UnscriptedDialogs::getSaveFile(const std::vector<fw::FileType>&,
                                                      const QString& defaultName)
{
    unscripted("save-file dialog", defaultName);
    return std::nullopt;
}

std::optional<fw::SaveFileChoice> UnscriptedDialogs::getSaveFileOfType(const std::vector<fw::FileType>&,
                                                                       const QString& defaultName)
{
    unscripted("save-file dialog", defaultName);
    return std::nullopt;
}

bool UnscriptedDialogs::pageSetup(fw::PrinterSetup&)
{
    unscripted("page-setup dialog");
    return false;
}

bool UnscriptedDialogs::printDialog(fw::PrinterSetup&)
{
    unscripted("print dialog");
    return false;
}

int UnscriptedDialogs::showModal(QDialog& dialog, fw::TypeAhead)
{
    unscripted("modal window", dialog.windowTitle());
    // The dialog is rejected without being run, so result() gives QDialog::Rejected to the caller.
    dialog.reject();
    return dialog.result();
}

} // namespace quorvel::test
