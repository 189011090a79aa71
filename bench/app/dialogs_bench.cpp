// The open dialog of Open File, made anew at every use: one use from the command's call to its return,
// the dialog built, shown, answered as soon as it shows (cancelled) and torn down, with the turn that
// follows it.
#include "framework/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <benchmark/benchmark.h>

namespace {

// Cancels each dialog in the first turn of its own loop. (The command gives the event loop a turn before
// the dialog shows, to read the input that came before it: an answer posted before the call could be
// taken there, with no dialog up yet to take it.)
class CancelAsItShows : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

void BM_OpenDialogOneUse(benchmark::State& state)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    CancelAsItShows cancel;
    qApp->installEventFilter(&cancel);
    quorvel::fw::Dialogs& dialogs = quorvel::fw::platformDialogs();
    for (auto _ : state)
        benchmark::DoNotOptimize(dialogs.getOpenFile({quorvel::fw::FileType::textPlain()}));
    qApp->removeEventFilter(&cancel);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

} // namespace

BENCHMARK(BM_OpenDialogOneUse)->Unit(benchmark::kMillisecond);
