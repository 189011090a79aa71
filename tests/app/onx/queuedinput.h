#pragma once

// Input queued for the program on X as the window system queues it (through Qt's queue of the window
// system's input, its platform interface), and the program's question boxes
// answered by keys as a user answers them: a busy program finds the input of a whole road waiting at once.
//
//   test::queueKey(window->windowHandle(), Qt::Key_Escape);   // waits for the next turn of the event loop
//   test::Answers answers({[](QWidget* box) { test::queueKey(box->windowHandle(), Qt::Key_Escape); }});
//   EXPECT_TRUE(test::runUntil([&] { return answers.asked().size() == 1; }));
//   EXPECT_TRUE(test::runUntil(test::programIdle));                 // and all it led to is done

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/shell/editnumberfield.h"
#include "framework/dialogs.h"
#include "support/countedbeeps.h"
#include "support/inputqueue.h"
#include "support/programtest.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace quorvel::test {

// A key pressed and released in `window`, queued behind whatever came before it.
inline void queueKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {})
{
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Queue>(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queue>(window, QEvent::KeyRelease, key, modifiers, text);
}

// A key's press, or its release, alone: a key held down over other input.
inline void queueKeyEvent(QWindow* window, QEvent::Type type, int key,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, type, key,
                                                                                         modifiers, text);
}

// The left button pressed (or released: `type`) at `pos` of `w`, as the window system gives it to w's window.
// Each press is stamped long after any press before it: one click, never the second of a double click with
// a click of the test before (Qt compares a press with the last one the application saw).
inline void queueMouse(QWidget* w, QPoint pos, QEvent::Type type,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    static ulong stamp = 1'000'000'000;
    stamp += type == QEvent::MouseButtonPress ? 10'000 : 10;
    const QPointF local = w->mapTo(w->window(), pos);
    const QPointF global = w->mapToGlobal(QPointF(pos));
    const Qt::MouseButtons down = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        w->window()->windowHandle(), stamp, local, global, down, Qt::LeftButton, type, modifiers);
}

// Runs `act` once the question up takes keys (fw::questionTakesKeys(): one that can discard work refuses
// them for a while after it has them), or once `box` is gone; after `ms` it runs anyway, and the key it types
// then shows as refused.
inline void onceQuestionTakesKeys(QWidget* box, std::function<void()> act, int ms = 5000)
{
    auto* look = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    const QPointer<QWidget> asked(box);
    QObject::connect(look, &QTimer::timeout, [look, waited, asked, act = std::move(act), ms] {
        if (!fw::questionTakesKeys() && asked && waited->elapsed() < ms)
            return;
        look->stop();
        look->deleteLater();
        delete waited;
        act();
    });
    look->start(10);
}

// Answers the program's question boxes as they come up, one step for each box in turn. A step runs once the
// box takes keys (onceQuestionTakesKeys): typed before, its keys would be refused.
class Answers : public QObject {
  public:
    using Step = std::function<void(QWidget* box)>;
    explicit Answers(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_look, &QTimer::timeout, this, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box == m_last || !box->isVisible())
                return;
            m_last = box;
            const auto* message = qobject_cast<QMessageBox*>(box);
            m_asked << (message ? message->text() : box->windowTitle());
            // Not inside this timer's own call, which a box opened by the step would keep from firing.
            if (m_asked.size() <= static_cast<qsizetype>(m_steps.size()))
                onceQuestionTakesKeys(box, [self = QPointer<Answers>(this),
                                            step = m_steps[static_cast<std::size_t>(m_asked.size() - 1)],
                                            asked = QPointer<QWidget>(box)] {
                    if (self && asked)
                        step(asked);
                });
        });
        m_look.start(20);
    }
    const QStringList& asked() const { return m_asked; }

  private:
    std::vector<Step> m_steps;
    QTimer m_look;
    QPointer<QWidget> m_last;
    QStringList m_asked;
};

// The event loop runs until `done` holds, or for at most `ms`.
inline bool runUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer waited;
    waited.start();
    // What ended the wait is the answer: `done` may give the event loop a turn itself (programIdle), and
    // asked again it could find input that came since.
    bool met = done();
    while (!met && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        met = done();
    }
    return met;
}

// The event loop runs for `ms` whatever happens.
inline void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

// The program has done all that the input queued so far leads to: the window system's input is handed over,
// none of it waits in the program's own queue, and a turn of the event loop finds nothing to do (no work put
// off, no posted event). A turn is given here to find out.
inline bool programIdle()
{
    if (QWindowSystemInterface::windowSystemEventsQueued() != 0 || fw::inputHeldBack())
        return false;
    QEventLoop turn;
    return !turn.processEvents(QEventLoop::AllEvents);
}

// Calls `shown` for each modal box (not a file dialog) as it shows.
class OnShow : public QObject {
  public:
    explicit OnShow(std::function<void(QWidget*)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal() && !qobject_cast<QFileDialog*>(w))
                m_shown(w);
        }
        return false;
    }

  private:
    std::function<void(QWidget*)> m_shown;
};

// The program on X, its question boxes the real ones wherever a test puts them in place of the script's
// (usePlatformDialogs): the script and no unsaved work are put back after each test. A dialog that nothing
// answers is closed after a while, and the test fails, rather than holding the test in its loop.
class ProgramOnX : public ProgramTest {
  protected:
    // Longer than any test keeps a dialog up.
    static constexpr int kLeftUpMs = 15000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        QObject::connect(&m_leftUp, &QTimer::timeout, [this] {
            QWidget* up = QApplication::activeModalWidget();
            if (up != m_up) {
                m_up = up;
                m_upFor.start();
                return;
            }
            if (auto* dialog = qobject_cast<QDialog*>(up); dialog && m_upFor.elapsed() > kLeftUpMs) {
                ADD_FAILURE() << "a dialog was left up: " << dialog->windowTitle().toStdString();
                m_upFor.start();
                dialog->reject();
            }
        });
        m_leftUp.start(200);
    }

    void TearDown() override
    {
        m_leftUp.stop();
        fw::setDialogs(&script);
        if (model)
            model->setChanged(false);
        if (model && model->myDataWindow)
            model->myDataWindow->changed = false;
        ProgramTest::TearDown();
    }

    // The real boxes and dialogs, answered by the keys a test queues; the beeps are counted.
    void usePlatformDialogs() { fw::setDialogs(&platform); }

    // Brings `window` to the front and waits until it has the keys, as Qt and the window system tell.
    static void giveKeysTo(fw::Window* window)
    {
        ASSERT_NE(window, nullptr);
        window->bringToFront();
        ASSERT_TRUE(runUntil(
            [&] { return QApplication::activeWindow() == window && keyboardWindow() == window->winId(); }));
    }

    // The model window's shot offset field holds 10 and has the window's focus: keys that reach the model
    // window go on its end.
    QLineEdit* offsetHolding10() const
    {
        QLineEdit* offset = model->EditShotOffset();
        offset->setText(QStringLiteral("10"));
        offset->setFocus();
        return offset;
    }

    CountedBeeps platform;

  private:
    QTimer m_leftUp;
    QPointer<QWidget> m_up;
    QElapsedTimer m_upFor;
};

} // namespace quorvel::test
