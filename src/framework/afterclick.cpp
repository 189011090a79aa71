#include "framework/afterclick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

// Follows the mouse buttons as the events that reach widgets report them, and keeps the work that
// waits for their release.
class ClickWatcher : public QObject {
  public:
    static ClickWatcher& instance()
    {
        // Lives as long as the QApplication it watches (a parentless one per run of the tests).
        static QPointer<ClickWatcher> watcher;
        if (!watcher) {
            watcher = new ClickWatcher;
            watcher->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watcher);
        }
        return *watcher;
    }

    Qt::MouseButtons held = Qt::NoButton;
    int holds = 0; // DeferredWorkHold objects alive
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    bool mayRun() const { return held == Qt::NoButton && holds == 0; }

    // Runs the waiting work in a later turn (after the release that was waited for, or the end of a hold).
    void runWaitingLater()
    {
        QMetaObject::invokeMethod(
            this, [this] { runWaiting(); }, Qt::QueuedConnection);
    }

    void runWaiting()
    {
        if (!mayRun())
            return;
        auto work = std::move(waiting);
        waiting.clear();
        for (auto& [context, fn] : work)
            if (context)
                fn();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            held = static_cast<QMouseEvent*>(event)->buttons();
            // After the release has been delivered (the button's click has run).
            if (held == Qt::NoButton && !waiting.empty())
                runWaitingLater();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void runAfterClick(QObject* context, std::function<void()> work)
{
    if (!QCoreApplication::instance())
        return;
    ClickWatcher::instance();
    QMetaObject::invokeMethod(
        context,
        [context, work = std::move(work)] {
            ClickWatcher& watcher = ClickWatcher::instance();
            if (watcher.mayRun())
                work();
            else
                watcher.waiting.emplace_back(context, work);
        },
        Qt::QueuedConnection);
}

DeferredWorkHold::DeferredWorkHold()
{
    if (QCoreApplication::instance())
        ++ClickWatcher::instance().holds;
}

DeferredWorkHold::~DeferredWorkHold()
{
    if (!QCoreApplication::instance())
        return;
    ClickWatcher& watcher = ClickWatcher::instance();
    if (watcher.holds > 0 && --watcher.holds == 0 && !watcher.waiting.empty())
        watcher.runWaitingLater();
}

bool mouseButtonHeld()
{
    return QCoreApplication::instance() && ClickWatcher::instance().held != Qt::NoButton;
}

void forgetReleasedButtons()
{
    if (!QCoreApplication::instance())
        return;
    ClickWatcher& watcher = ClickWatcher::instance();
    watcher.held &= QGuiApplication::mouseButtons();
    if (watcher.mayRun() && !watcher.waiting.empty())
        watcher.runWaitingLater();
}

void forgetHeldButtons()
{
    if (QCoreApplication::instance())
        ClickWatcher::instance().held = Qt::NoButton;
}

} // namespace quorvel::fw
