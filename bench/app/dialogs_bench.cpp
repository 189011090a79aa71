// The open dialog of Open File, made anew at every use: one use from the command's call to its return,
// the dialog built, shown, answered at once (cancelled) and torn down, with the turn that follows it.
#include "framework/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenDialogOneUse(benchmark::State& state)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    quorvel::fw::Dialogs& dialogs = quorvel::fw::platformDialogs();
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        benchmark::DoNotOptimize(dialogs.getOpenFile({quorvel::fw::FileType::textPlain()}));
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

} // namespace

BENCHMARK(BM_OpenDialogOneUse)->Unit(benchmark::kMillisecond);
