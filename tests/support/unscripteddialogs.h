#pragma once

// The dialog service of the test programs while no ScriptedDialogs is installed: every dialog
// fails the running test and is answered as cancelled, so a forgotten script shows as a failure
// naming the dialog rather than a test run that never ends. The alert sound is harmless and passes.

#include "framework/dialogs.h"

namespace quorvel::test {

class UnscriptedDialogs final : public fw::Dialogs {
  public:
    void messageBox(const QString& text) override;
    fw::MessageDialog::Button messageDialog(const fw::MessageDialog& dialog) override;
    std::optional<QString> getOpenFile(const std::vector<fw::FileType>& types) override;
    std::optional<QString> getSaveFile(const std::vector<fw::FileType>& types,
                                       const QString& defaultName) override;
    std::optional<fw::SaveFileChoice> getSaveFileOfType(const std::vector<fw::FileType>& types,
                                                        const QString& defaultName) override;
    bool pageSetup(fw::PrinterSetup& setup) override;
    bool printDialog(fw::PrinterSetup& setup) override;
    int showModal(QDialog& dialog, fw::TypeAhead typeAhead) override;
    void beep() override {}
};

} // namespace quorvel::test
