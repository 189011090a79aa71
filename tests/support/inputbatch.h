#pragma once

// Input as a busy program receives it: every key, click and paste of a road is queued for the windows
// before the event loop runs, and only then are they handled, one after the other, as the window system
// hands over what came in while the program was busy.
//
//   test::InputBatch batch;
//   batch.type(table, "7\t3100\n");                 // keys to the window of `table`
//   batch.click(table->viewport(), cellCenter);       // a press and its release
//   batch.key(table, Qt::Key_V, Qt::ControlModifier); // a chord
//   batch.close(window);                               // the close box, after all the above
//   batch.run();                                       // only now does the program see them

#include <QEvent>
#include <QPoint>
#include <QString>

#include <functional>

class QEvent;
class QWidget;

namespace quorvel::test {

class InputBatch {
  public:
    // Slowly: each event handled, with all it leads to, before the next comes (as typed by a user who
    // waits for the program): what a batch must come to as well.
    explicit InputBatch(bool slowly = false) : m_slowly(slowly) {}

    // Each character typed, with its release; "\t" is Tab, "\n" Return, "\x1b" Escape.
    void type(QWidget* w, const QString& text);
    void key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
    // One key event, as given (a press or a release alone).
    void keyEvent(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                  const QString& text);
    // `call` runs in its turn, behind what was queued before it (a window the program destroys meanwhile).
    void call(std::function<void()> call);
    // Shift+Tab as the keyboard gives it.
    void backtab(QWidget* w);
    // A press and its release at `pos` (in w's coordinates).
    void click(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
    // The window system's close of w's window (its close box clicked), behind what was queued before it.
    void close(QWidget* w);
    // Handles everything queued, and whatever it leads to, until the program is idle again.
    static void run();

  private:
    void post(QWidget* w, QEvent* event) const;
    void postKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                 const QString& text) const;
    void postMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons) const;

    bool m_slowly;
};

} // namespace quorvel::test
