// Help pages shown through the real help viewer, as its contents entry opens them: read, checked, laid
// out and drawn. Each page of the help viewer's table (at and past every bound, the pages built against
// Qt's HTML engine, ordinary large pages) and each page the help page fuzzer found (fuzz/corpus/helppage)
// must be shown or refused within the one second a window may be held. The time is the processor time of
// the thread that shows the page; a page past the second ends its benchmark with an error, and the
// benchmark program with a failure. Processor time still grows with a busy machine's load: under
// --each_once (benchrun.h), as the tests run it, a page past the second is only counted.
#include <benchmark/benchmark.h>

#include "app/help/helppagecases.h"
#include "benchrun.h"
#include "framework/application.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"
#include "framework/scripteddialogs.h"
#include "helppagebuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A help folder of a home page and the page shown, in a viewer of its own.
struct HelpFolder {
    fw::Application program;
    fw::ScriptedDialogs dialogs;
    QTemporaryDir folder;
    QString help = folder.path() + QStringLiteral("/Help");
    fw::UniHelpViewer* viewer = nullptr;

    HelpFolder()
    {
        fuzz::writeHelpFolder(help);
        auto* engine = new fw::UniHelpEngine(help, &program);
        engine->HomePage = QStringLiteral("home.htm");
        viewer = engine->Run(help + QStringLiteral("/home.htm"));
        if (viewer == nullptr)
            throw std::runtime_error("no help viewer");
        viewer->resize(900, 600);
    }
    ~HelpFolder()
    {
        for (fw::Window* w : std::vector<fw::Window*>(program.windows()))
            delete w;
    }
};

void showPage(benchmark::State& state, const QByteArray& page, const QByteArray& picture)
{
    HelpFolder folder;
    fuzz::writeFile(folder.help + QStringLiteral("/page.htm"), page);
    if (!picture.isEmpty())
        fuzz::writeFile(folder.help + QStringLiteral("/pic.png"), picture);
    double slowest = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        folder.viewer->goHome();
        if (!folder.viewer->openSource(QStringLiteral("page.htm")))
            state.SkipWithError("the page did not open");
        benchmark::DoNotOptimize(folder.viewer->page()->grab());
        slowest = std::max(slowest, threadSeconds() - start);
    }
    state.counters["slowest_ms"] = slowest * 1000;
    // Shown or refused: the start of what the window shows.
    state.SetLabel(folder.viewer->page()->toPlainText().left(100).simplified().toStdString());
    state.counters["over_a_second"] = slowest > 1.0 ? 1 : 0;
    if (slowest > 1.0 && bench::timeBoundsKept())
        state.SkipWithError(("took " + std::to_string(int(slowest * 1000)) +
                             " ms of processor time, more than the one second a window may be held")
                                .c_str());
}

// Registered before main runs its benchmarks: one benchmark per page. The pages (tens of MB in all) are
// made again when one of them runs, not held by the program from its start: the other benchmarks report
// the memory the program they drive holds.
const bool registered = [] {
    const std::vector<test::HelpPageCase> cases = test::helpPageCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        benchmark::RegisterBenchmark(("HelpPage/" + cases[i].what.toStdString()).c_str(),
                                     [i](benchmark::State& state) {
                                         static const std::vector<test::HelpPageCase> pages =
                                             test::helpPageCases();
                                         showPage(state, pages[i].page, pages[i].picture);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    QDirIterator corpus(QStringLiteral(QUORVEL_FUZZ_CORPUS_DIR "/helppage"), QDir::Files);
    while (corpus.hasNext()) {
        const QString path = corpus.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        const QByteArray input = file.readAll();
        const QByteArray page = fuzz::buildHelpPage(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                                    std::size_t(input.size()));
        benchmark::RegisterBenchmark(
            ("HelpPage/found by the fuzzer/" + QFileInfo(path).fileName().toStdString()).c_str(),
            [page](benchmark::State& state) { showPage(state, page, {}); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    return true;
}();

} // namespace
