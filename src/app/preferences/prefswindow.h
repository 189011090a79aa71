#pragma once

#include "framework/window.h"

#include <QButtonGroup>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quorvel {

class EditNumberField;
class UnixButton;

// The preferences dialog: significant digits, uncertainties on data, the first geophone number,
// how the layer table shows dips, and the time reduction of the plot. Not modal; nothing is
// applied until OK, which stores the settings in a fixed order, tells the windows each change
// touches, writes the preferences file and closes the dialog. Cancel and the close box change
// nothing. There is at most one: reach it through instance().
class PrefsWindow : public fw::Window {
    Q_OBJECT
  public:
    // The program's one preferences window, created (and filled from the settings) when none
    // exists. Show it with bringToFront().
    static PrefsWindow* instance();
    // The window if one is open, without creating one.
    static PrefsWindow* existingInstance();

    // Writes the preferences file from the shared settings and the default model window, into a
    // temporary file renamed over the old one. A failure is reported in a message box and the
    // previous file stays; returns whether the file was written. Reads nothing of the dialog.
    static bool SavePrefs();
    // The same, to a given file (SavePrefs writes to preferencesFilePath()).
    static bool SavePrefs(const QString& path);

    QLabel* StaticText1() const { return m_staticText1; }
    QComboBox* PopupMenu1() const { return m_popupMenu1; }
    UnixButton* OKButton() const { return m_okButton; }
    UnixButton* CancelButton() const { return m_cancelButton; }
    QCheckBox* UncertaintyCheckbox() const { return m_uncertaintyCheckbox; }
    QLabel* StaticText2() const { return m_staticText2; }
    QLineEdit* FirstGeophEF() const { return m_firstGeophEF; }
    QRadioButton* DipAsAngleRB() const { return m_dipAsAngleRB; }
    QRadioButton* DipAsThickRB() const { return m_dipAsThickRB; }
    QRadioButton* DipAsDepthRB() const { return m_dipAsDepthRB; }
    QCheckBox* ReductionChgeckBox() const { return m_reductionChgeckBox; }
    EditNumberField* ReductionTextField() const { return m_reductionTextField; }
    QLabel* REductionUnitsText() const { return m_reductionUnitsText; }

    void OKButton_Action();
    void CancelButton_Action();

  protected:
    PrefsWindow();
    ~PrefsWindow() override;

    void Event_Open() override;
    void Event_Close() override;
    void Event_Resized() override;
    // Return presses OK, Escape Cancel, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreateControls();
    // The reduction velocity in m/s read from the field in the unit its label shows; false when
    // the text is not a number above 0.
    bool readReductionVelocity(double& metresPerSecond) const;
    void showReductionVelocity();

    QWidget* m_content = nullptr;
    QLabel* m_staticText1 = nullptr;
    QComboBox* m_popupMenu1 = nullptr;
    UnixButton* m_okButton = nullptr;
    UnixButton* m_cancelButton = nullptr;
    QCheckBox* m_uncertaintyCheckbox = nullptr;
    QLabel* m_staticText2 = nullptr;
    QLineEdit* m_firstGeophEF = nullptr;
    QRadioButton* m_dipAsAngleRB = nullptr;
    QRadioButton* m_dipAsThickRB = nullptr;
    QRadioButton* m_dipAsDepthRB = nullptr;
    QButtonGroup* m_dipGroup = nullptr;
    QCheckBox* m_reductionChgeckBox = nullptr;
    EditNumberField* m_reductionTextField = nullptr;
    QLabel* m_reductionUnitsText = nullptr;
};

} // namespace quorvel
