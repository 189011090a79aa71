#pragma once

// The question box: a message and two buttons whose captions the caller sets. One shared
// instance, hidden (not closed) after each answer; text, captions, the cancel button's visibility
// and ok carry over between questions, so every caller sets them all. While it shows a question,
// instance() gives another box (kept as well), so a question never overwrites the one on screen.
//
//   AlertWindow& a = AlertWindow::instance();
//   a.StaticText1()->setText("Do you want to ...?");
//   a.cancelButton()->setText("No");
//   a.OKButton()->setText("Yes");
//   a.ShowModal();                    // through the dialog service; tests script the answer
//   if (a.ok) ...
//   One-button notice: a.cancelButton()->hide(); a.OKButton()->setText("OK"); ... then show it again.

#include "framework/inputorder.h"

#include <QDialog>

#include <string>

class QLabel;

namespace quorvel {

class UnixButton;

class AlertWindow : public QDialog {
    Q_OBJECT
  public:
    static AlertWindow& instance();

    // Asks `question` with "Yes" on the default button and "No" on the other; true for Yes.
    static bool askYesNo(const std::string& question);

    // True when OKButton ended the last showing, False when cancelButton did. Escape and the window
    // system's close answer as the cancel button, unless the showing says otherwise (KeepWith).
    bool ok = false;

    QLabel* StaticText1() const { return m_text; }
    UnixButton* OKButton() const { return m_ok; }
    UnixButton* cancelButton() const { return m_cancel; }

    // The button whose answer Escape and the window system's close give: a person who backs out of a
    // question means "do nothing", and where the cancel button's answer discards work that is the OK button.
    enum class KeepWith { cancelButton, OKButton };

    // Shows the box modally and returns when it is hidden again; the focus starts on the default button,
    // OKButton. A question whose answer can discard work is Refused: no key typed and no click given before
    // it could be read answers it.
    void ShowModal(fw::TypeAhead typeAhead = fw::TypeAhead::Taken, KeepWith escape = KeepWith::cancelButton);

    void OKButton_Action();
    void cancelButton_Action();

    void reject() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    AlertWindow();
    void Layout();
    void CreateControls();
    void placeControls();

    bool m_showing = false;                     // inside ShowModal
    KeepWith m_escape = KeepWith::cancelButton; // of the showing
    QLabel* m_text = nullptr;
    UnixButton* m_ok = nullptr;
    UnixButton* m_cancel = nullptr;
};

} // namespace quorvel
