#pragma once

#include <QDialog>

class QLabel;

namespace quorvel {

// The about box: the program's version and a credits paragraph. Shown modally by
// the About command; a click anywhere in it closes it. When it closes it lets the
// model window decide whether the program ends, since it may have been the last
// window on screen.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    AboutWindow();

    QLabel* StaticText1() const { return m_credits; }
    QLabel* StaticText2() const { return m_version; }

    // Closes the box; returns False.
    bool Event_MouseDown(int x, int y);

    // The version text: the program's name and its version from the build.
    static QString longVersion();
    static QString credits();

    // The box has been closed (it goes once its loop is over).
    bool hasFinished() const { return m_finished; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void Layout();
    void CreateControls();
    void StaticText2_Open();
    // The front-most model window decides whether the program ends; with none it ends.
    void Event_Close();

    QLabel* m_credits = nullptr;
    QLabel* m_version = nullptr;
    bool m_finished = false;
};

// The about box's accessor: the open about box, or a new one.
AboutWindow& aboutWindow();

// The application's About command: shows the about box modally; returns True.
bool showAboutBox();

} // namespace quorvel
