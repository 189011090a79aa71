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

    // True when OKButton ended the last showing, False when cancelButton (or the close box,
    // or Escape) did.
    bool ok = false;

    QLabel* StaticText1() const { return m_text; }
    UnixButton* OKButton() const { return m_ok; }
    UnixButton* cancelButton() const { return m_cancel; }

    // Shows the box modally and returns when it is hidden again. A question whose answer can discard
    // work is Refused: no key typed before it could be read answers it.
    void ShowModal(fw::TypeAhead typeAhead = fw::TypeAhead::Taken);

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

    bool m_showing = false; // inside ShowModal
    QLabel* m_text = nullptr;
    UnixButton* m_ok = nullptr;
    UnixButton* m_cancel = nullptr;
};

} // namespace quorvel
