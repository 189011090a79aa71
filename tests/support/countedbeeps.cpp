/*
 * Forwards every fw::Dialogs request unchanged to fw::platformDialogs(), so a test that installs
 * CountedBeeps sees the real boxes and gets the real choices back; beep alone does more, adding to
 * the count that beeps() reports before the platform sounds the alert.
 */
#include "support/countedbeeps.h"

namespace quorvel::test {

void CountedBeeps::messageBox(const QString& text)
{
    fw::platformDialogs().messageBox(text);
}

fw::MessageDialog::Button CountedBeeps::messageDialog(const fw::MessageDialog& dialog)
{
    return fw::platformDialogs().messageDialog(dialog);
}

std::optional<QString> CountedBeeps::getOpenFile(const std::vector<fw::FileType>& types)
{
    return fw::platformDialogs().getOpenFile(types);
}

std::optional<QString> CountedBeeps::getSaveFile(const std::vector<fw::FileType>& types,
                                                 const QString& defaultName)
{
    return fw::platformDialogs().getSaveFile(types, defaultName);
}

std::optional<fw::SaveFileChoice> CountedBeeps::getSaveFileOfType(const std::vector<fw::FileType>& types,
                                                                  const QString& defaultName)
{
    return fw::platformDialogs().getSaveFileOfType(types, defaultName);
}

bool CountedBeeps::pageSetup(fw::PrinterSetup& setup)
{
    return fw::platformDialogs().pageSetup(setup);
}

bool CountedBeeps::printDialog(fw::PrinterSetup& setup)
{
    return fw::platformDialogs().printDialog(setup);
}

int CountedBeeps::showModal(QDialog& dialog, fw::TypeAhead typeAhead)
{
    return fw::platformDialogs().showModal(dialog, typeAhead);
}

void CountedBeeps::beep()
{
    // Counted before the platform's beep runs, so beeps() already includes this alert while that
    // call is under way.
    ++m_beeps;
    fw::platformDialogs().beep();
}

} // namespace quorvel::test
