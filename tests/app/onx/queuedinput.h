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
#include "framework/dialogs.h"
#include "support/inputqueue.h"
#include "support/programtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

// Answers the program's question boxes as they come up, one step for each box in turn.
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
                QMetaObject::invokeMethod(
                    this,
                    [this, step = m_steps[static_cast<std::size_t>(m_asked.size() - 1)], box] { step(box); },
                    Qt::QueuedConnection);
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

// The program on X, its question boxes the real ones wherever a test puts them in place of the script's:
// the script, and no unsaved work, are put back after each test.
class ProgramOnX : public ProgramTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    void TearDown() override
    {
        fw::setDialogs(&script);
        if (model)
            model->setChanged(false);
        if (model && model->myDataWindow)
            model->myDataWindow->changed = false;
        ProgramTest::TearDown();
    }
};

} // namespace quorvel::test
