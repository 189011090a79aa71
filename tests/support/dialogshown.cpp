/*
 * Makes a watcher that deletes itself and runs a test's answer in a queued turn once a modal
 * dialog is up. If one is already up it queues the answer at once. Otherwise, or when told to wait
 * for the next one, an application-wide filter waits for a modal widget to show.
 */
#include "support/dialogshown.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorvel::test {

namespace {

class DialogShown : public QObject {
  public:
    DialogShown(std::function<void()> answer, bool next) : m_answer(std::move(answer))
    {
        if (!next && QApplication::activeModalWidget())
            answerLater();
        else
            qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isModal()) {
            // Removed at the first modal Show, so a second dialog cannot queue the answer again
            // before this watcher is deleted.
            qApp->removeEventFilter(this);
            answerLater();
        }
        return false;
    }

  private:
    void answerLater()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_answer();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_answer;
};

} // namespace

void whenADialogShows(std::function<void()> answer)
{
    new DialogShown(std::move(answer), false);
}

void whenTheNextDialogShows(std::function<void()> answer)
{
    new DialogShown(std::move(answer), true);
}

} // namespace quorvel::test
