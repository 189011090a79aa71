#pragma once

// The platform's own dialogs (fw::platformDialogs()), with the alert sounds counted: a test that installs it
// sees the real boxes and dialogs, and how many times the program beeped (a key refused, an entry rejected).
//
//   test::CountedBeeps platform;
//   fw::setDialogs(&platform);
//   ...
//   EXPECT_EQ(platform.beeps(), 2);

#include "framework/dialogs.h"

namespace quorvel::test {

class CountedBeeps final : public fw::Dialogs {
  public:
    int beeps() const { return m_beeps; }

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
    void beep() override;

  private:
    int m_beeps = 0;
};

} // namespace quorvel::test
