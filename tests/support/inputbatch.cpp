#include "support/inputbatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvel::test {

void InputBatch::post(QWidget* w, QEvent* event) const
{
    // To the window, as the window system gives it: the window hands it on to whatever has the keys or lies
    // under the pointer when it comes to be handled.
    QCoreApplication::postEvent(w->window()->windowHandle(), event);
    if (m_slowly)
        run();
}

void InputBatch::postKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                         const QString& text) const
{
    post(w, new QKeyEvent(type, key, modifiers, text));
}

void InputBatch::postMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                           Qt::MouseButtons buttons) const
{
    const QPointF local = w->mapTo(w->window(), pos);
    const QPointF global = w->mapToGlobal(pos);
    post(w, new QMouseEvent(type, local, local, global, button, buttons, Qt::NoModifier));
}

void InputBatch::keyEvent(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                          const QString& text)
{
    postKey(w, type, key, modifiers, text);
}

void InputBatch::call(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
    if (m_slowly)
        run();
}

void InputBatch::type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        int code = c.toUpper().unicode();
        QString typed(c);
        if (c == QLatin1Char('\t')) {
            code = Qt::Key_Tab;
        } else if (c == QLatin1Char('\n')) {
            code = Qt::Key_Return;
            typed = QStringLiteral("\r");
        } else if (c == QLatin1Char('\x1b')) {
            code = Qt::Key_Escape;
        } else if (c == QLatin1Char('.')) {
            code = Qt::Key_Period;
        }
        key(w, code, Qt::NoModifier, typed);
    }
}

void InputBatch::key(QWidget* w, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    postKey(w, QEvent::KeyPress, key, modifiers, text);
    postKey(w, QEvent::KeyRelease, key, modifiers, text);
}

void InputBatch::backtab(QWidget* w)
{
    key(w, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
}

void InputBatch::click(QWidget* w, QPoint pos, Qt::MouseButton button)
{
    press(w, pos, button);
    release(w, pos, button);
}

void InputBatch::press(QWidget* w, QPoint pos, Qt::MouseButton button)
{
    postMouse(w, QEvent::MouseButtonPress, pos, button, button);
}

void InputBatch::release(QWidget* w, QPoint pos, Qt::MouseButton button)
{
    postMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void InputBatch::close(QWidget* w)
{
    // As Qt hands on the window system's close: the window's widget gets a spontaneous close event.
    post(w, new QCloseEvent);
}

void InputBatch::run()
{
    // Every turn the road's events lead to (work put off, the input held for it), until a turn finds nothing
    // to do. (Bounded, so that a road that never settles fails its test rather than hanging it.)
    QEventLoop loop;
    for (int turns = 0; turns < 100000 && loop.processEvents(QEventLoop::AllEvents); ++turns) {
    }
}

} // namespace quorvel::test
