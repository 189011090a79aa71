// Help > Search over a large Help folder, pages of about 100 KB (2,490 paragraphs each), as the help window
// runs it between other events: the longest turn of the event loop that the search takes, which is how long
// the windows may wait for an answer. A first search reads every page; a second finds their texts kept.
#include <benchmark/benchmark.h>

#include "app/shell/helpconfig.h"
#include "framework/application.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the help folder");
}

// A Help folder of `count` pages, each 2,490 paragraphs of the searched word.
void writeHelpFolder(const QString& base, int count)
{
    const QString help = base + QStringLiteral("/Help/");
    const QByteArray page = "<html><body>" +
                            QByteArray("<p>the wave travels down and back up</p>").repeated(2490) +
                            "</body></html>\n";
    QByteArray toc = "<?xml version=\"1.0\"?>\n<helpbook>\n";
    for (int n = 0; n < count; ++n) {
        toc += "<page name=\"Page " + QByteArray::number(n) + "\" source=\"pages/p" + QByteArray::number(n) +
               ".htm\"/>\n";
        writeFile(help + QStringLiteral("pages/p%1.htm").arg(n), page);
    }
    writeFile(help + QStringLiteral("uhtoc.xml"), toc + "</helpbook>\n");
    writeFile(help + QStringLiteral("uhindex.xml"), "<?xml version=\"1.0\"?>\n<helpindex/>\n");
    writeFile(help + QStringLiteral("introduction.html"), "<p>Welcome</p>");
    writeFile(help + QStringLiteral("004-Quorvel/001-Introduction.htm"), "<p>Introduction</p>");
}

// Runs the viewer's search to its end; the longest turn it took, in seconds.
double longestTurn(quorvel::fw::UniHelpViewer& viewer, int expected)
{
    viewer.search(QStringLiteral("wave"));
    double longest = 0;
    QElapsedTimer timer;
    while (viewer.searching()) {
        timer.start();
        QApplication::processEvents();
        longest = std::max(longest, double(timer.nsecsElapsed()) * 1e-9);
    }
    if (viewer.searchResults()->count() != expected)
        throw std::runtime_error("the search missed pages");
    return longest;
}

// Arg: 0, a first search of the folder; 1, a search of the texts kept from the one before.
void BM_HelpSearchLongestTurn(benchmark::State& state)
{
    using namespace quorvel;
    const bool kept = state.range(0) != 0;
    constexpr int pages = 100;
    QTemporaryDir dir;
    writeHelpFolder(dir.path(), pages);
    fw::Application app;
    app.setTerminateFunction([] {});
    fw::ScriptedDialogs script;
    double longest = 0;
    for (auto _ : state) {
        // A new engine keeps no text; the viewer of the same engine finds them all kept.
        if (!kept || !fw::UniHelpGlobals::UniHelp)
            createHelpEngine(dir.path());
        runHelpGuide();
        fw::UniHelpViewer* viewer = nullptr;
        for (fw::Window* w : app.windows())
            if (auto* v = dynamic_cast<fw::UniHelpViewer*>(w))
                viewer = v;
        if (!viewer)
            throw std::runtime_error("no help window");
        if (kept)
            longestTurn(*viewer, pages);
        const double turn = longestTurn(*viewer, pages);
        longest = std::max(longest, turn);
        state.SetIterationTime(turn);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_turn_ms"] = longest * 1e3;
    for (fw::Window* w : std::vector<fw::Window*>(app.windows()))
        delete w;
    delete fw::UniHelpGlobals::UniHelp.data();
}

} // namespace

BENCHMARK(BM_HelpSearchLongestTurn)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
