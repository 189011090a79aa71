#include "framework/commandturn.h"

#include "framework/afterclick.h"
#include "framework/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

std::function<void()>& observer()
{
    static std::function<void()> f;
    return f;
}

// Declines the closes of the program's windows while a turn inside a command, or a modal dialog,
// runs, and closes those windows again once neither is left.
class CloseHold : public QObject {
  public:
    static CloseHold& instance()
    {
        // Lives as long as the QApplication it filters (a parentless one per run of the tests).
        static QPointer<CloseHold> hold;
        if (!hold) {
            hold = new CloseHold;
            hold->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(hold);
        }
        return *hold;
    }

    int turns = 0;   // turns inside commands running (one inside another counts twice)
    int dialogs = 0; // modal dialogs (and other loops of a command) running

    void turnBegins() { holdBegins(turns); }
    void turnOver() { holdOver(turns); }
    void dialogBegins() { holdBegins(dialogs); }
    void dialogOver() { holdOver(dialogs); }

  private:
    bool held() const { return turns > 0 || dialogs > 0; }

    void holdBegins(int& count)
    {
        // The level of the event loop that runs the command: a loop deeper than it (a message box
        // between two turns) is still inside the command.
        if (!held())
            m_commandLevel = QThread::currentThread()->loopLevel();
        ++count;
    }

    void holdOver(int& count)
    {
        if (--count == 0 && !held() && !m_waiting.empty())
            // Not here, where the command still runs: in a later turn, which a second turn of the
            // same command finds still held (the closes then wait for its end).
            runLater(this, [this] { closeWaiting(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (held() && event->type() == QEvent::Close && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // A window's own close (a popup's or a tooltip's closing is none of the command's business,
            // nor, outside a turn, that of the dialog showing: it answers the dialog).
            const Qt::WindowType type = widget->windowType();
            const bool dialogsOwn = turns == 0 && widget == QApplication::activeModalWidget();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && !dialogsOwn) {
                if (!contains(widget))
                    m_waiting.emplace_back(widget);
                // Declined: the window system's window stays, and so does the widget.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool contains(const QWidget* widget) const
    {
        for (const QPointer<QWidget>& w : m_waiting)
            if (w == widget)
                return true;
        return false;
    }

    void closeWaiting()
    {
        if (held())
            return; // made again when the turn or the dialog is over
        if (QThread::currentThread()->loopLevel() > m_commandLevel) {
            // The command still runs, in a loop of its own (a message box): tried again a little later.
            QTimer::singleShot(20, this, [this] { closeWaiting(); });
            return;
        }
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        // A window of ours gets its close posted, as the window system's close reaches it: its question
        // runs from the event loop, not inside QWidget::close(), and a close that comes during the
        // question waits again.
        for (const QPointer<QWidget>& w : waiting) {
            if (!w || !w->isVisible())
                continue;
            if (qobject_cast<Window*>(w))
                QCoreApplication::postEvent(w, new QCloseEvent);
            else
                w->close();
        }
    }

    std::vector<QPointer<QWidget>> m_waiting;
    int m_commandLevel = 0;
};

} // namespace

void answerWindowSystem()
{
    if (!QCoreApplication::instance())
        return;
    if (observer())
        observer()();
    {
        const DeferredWorkHold workWaits;
        CloseHold& closes = CloseHold::instance();
        closes.turnBegins();
        // The window system first: the windows' repaints wait for the passes after the turn.
        repaintAfterAnswering();
        struct Over {
            CloseHold& closes;
            ~Over() { closes.turnOver(); }
        } over{closes};
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (observer())
        observer()();
}

ClosesWait::ClosesWait()
{
    if (QCoreApplication::instance())
        CloseHold::instance().dialogBegins();
}

ClosesWait::~ClosesWait()
{
    if (QCoreApplication::instance())
        CloseHold::instance().dialogOver();
}

void setCommandTurnObserver(std::function<void()> f)
{
    observer() = std::move(f);
}

} // namespace quorvel::fw
