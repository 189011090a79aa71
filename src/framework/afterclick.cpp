#include "framework/afterclick.h"

#include <QCoreApplication>
#include <QEvent>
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
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    void runWaiting()
    {
        if (held != Qt::NoButton)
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
                QMetaObject::invokeMethod(
                    this, [this] { runWaiting(); }, Qt::QueuedConnection);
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
            if (watcher.held == Qt::NoButton)
                work();
            else
                watcher.waiting.emplace_back(context, work);
        },
        Qt::QueuedConnection);
}

bool mouseButtonHeld()
{
    return QCoreApplication::instance() && ClickWatcher::instance().held != Qt::NoButton;
}

void forgetHeldButtons()
{
    if (QCoreApplication::instance())
        ClickWatcher::instance().held = Qt::NoButton;
}

} // namespace quorvel::fw
