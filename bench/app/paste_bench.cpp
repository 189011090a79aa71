// A paste on the data window's table, through its own paste handling: a block that lands (two columns of
// every geophone) and blocks far beyond the table, which are refused for their size. The refusal should cost
// what reading the clipboard's text costs, not a cell for every tab and line: 20,000 by 20,000 no more than
// about seven times 3,000 by 3,000.
#include <benchmark/benchmark.h>

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"

#include <QApplication>
#include <QString>

#include <stdexcept>
#include <vector>

namespace {

void BM_PasteOnTheDataTable(benchmark::State& state)
{
    using namespace quorvel;
    const int geophones = static_cast<int>(state.range(0));
    const int tabs = static_cast<int>(state.range(1));
    const int lineEnds = static_cast<int>(state.range(2));
    App app;
    app.setTerminateFunction([] {});
    fw::ScriptedDialogs script;
    Utilities::useErrorBars = false;
    auto* model = new ModelTable();
    model->open();
    model->EditNumGeophones()->setText(QString::number(geophones));
    model->EditNumGeophones_LostFocus();
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    if (!data)
        throw std::runtime_error("no data window");
    // Without tabs: one line of a forward and a reverse time per geophone; else the tabs, then the line ends.
    const QString text = tabs == 0 ? QStringLiteral("12.5\t30\n").repeated(lineEnds)
                                   : QString(tabs, QLatin1Char('\t')) + QString(lineEnds, QLatin1Char('\n'));
    for (auto _ : state) {
        script.clear();
        script.answerOk();
        benchmark::DoNotOptimize(data->DataListBox_TablePaste(0, 1, text));
    }
    state.SetLabel(script.asked().empty() ? "pasted" : "refused");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (fw::Window* w : std::vector<fw::Window*>(app.windows()))
        delete w;
}

} // namespace

// Args: geophones, tabs, line ends (tabs 0: that many lines of two times).
BENCHMARK(BM_PasteOnTheDataTable)
    ->Args({10000, 0, 10000})
    ->Args({10000, 3000, 3000})
    ->Args({10000, 20000, 20000})
    ->Unit(benchmark::kMillisecond);
