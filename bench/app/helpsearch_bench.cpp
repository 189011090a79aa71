// Help > Search over a large Help folder, as the help window runs it between other events.
//  - BM_HelpSearchLongestTurn: pages of about 100 KB (2,490 paragraphs each); the longest turn of the event
//    loop that the search takes, which is how long the windows may wait for an answer. A first search reads
//    every page; a second finds their texts kept.
//  - BM_HelpSearchNearBounds: a folder of pages near every bound of what the viewer shows (about 190,000
//    characters, 2,900 cells and 490 pictures each); the processor time of a first search and of a second,
//    the resident memory before and after each, and the longest turn.
#include <benchmark/benchmark.h>

#include "app/help/helppagesnearbounds.h"
#include "app/shell/helpconfig.h"
#include "framework/application.h"
#include "framework/help/helppagetexts.h"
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
#include <ctime>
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

// Help > Guide: the help window it opens.
quorvel::fw::UniHelpViewer* openGuide(const quorvel::fw::Application& app)
{
    quorvel::runHelpGuide();
    for (quorvel::fw::Window* w : app.windows())
        if (auto* v = dynamic_cast<quorvel::fw::UniHelpViewer*>(w))
            return v;
    throw std::runtime_error("no help window");
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The longest turn of a search, in seconds: as the clock goes, and in processor time of the thread (which
// a busy machine does not stretch).
struct Turn {
    double wall = 0;
    double processor = 0;
};

// Runs the viewer's search to its end; the longest turn it took.
Turn longestTurn(quorvel::fw::UniHelpViewer& viewer, int expected)
{
    viewer.search(QStringLiteral("wave"));
    Turn longest;
    QElapsedTimer timer;
    while (viewer.searching()) {
        timer.start();
        const double start = threadSeconds();
        QApplication::processEvents();
        longest.processor = std::max(longest.processor, threadSeconds() - start);
        longest.wall = std::max(longest.wall, double(timer.nsecsElapsed()) * 1e-9);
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
        fw::UniHelpViewer* viewer = openGuide(app);
        if (kept)
            longestTurn(*viewer, pages);
        const double turn = longestTurn(*viewer, pages).wall;
        longest = std::max(longest, turn);
        state.SetIterationTime(turn);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_turn_ms"] = longest * 1e3;
    for (fw::Window* w : std::vector<fw::Window*>(app.windows()))
        delete w;
    delete fw::UniHelpGlobals::UniHelp.data();
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// VmRSS or VmHWM of this process, in MB.
double residentMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

// Arg: the number of pages of the folder.
void BM_HelpSearchNearBounds(benchmark::State& state)
{
    using namespace quorvel;
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    {
        const QString help = dir.path() + QStringLiteral("/Help/");
        QByteArray toc = "<?xml version=\"1.0\"?>\n<helpbook>\n";
        for (int n = 0; n < pages; ++n) {
            toc += "<page name=\"Page " + QByteArray::number(n) + "\" source=\"pages/p" +
                   QByteArray::number(n) + ".htm\"/>\n";
            writeFile(help + QStringLiteral("pages/p%1.htm").arg(n), test::pageNearTheBounds(n));
        }
        writeFile(help + QStringLiteral("pages/pic.png"), test::nearBoundsPicture());
        writeFile(help + QStringLiteral("uhtoc.xml"), toc + "</helpbook>\n");
        writeFile(help + QStringLiteral("uhindex.xml"), "<?xml version=\"1.0\"?>\n<helpindex/>\n");
        writeFile(help + QStringLiteral("introduction.html"), "<p>Welcome</p>");
        writeFile(help + QStringLiteral("004-Quorvel/001-Introduction.htm"), "<p>Introduction</p>");
    }
    fw::Application app;
    app.setTerminateFunction([] {});
    fw::ScriptedDialogs script;
    for (auto _ : state) {
        createHelpEngine(dir.path());
        fw::UniHelpViewer* viewer = openGuide(app);
        QApplication::processEvents();
        const double before = residentMegabytes("VmRSS:");
        const double start = processSeconds();
        const Turn firstTurn = longestTurn(*viewer, pages);
        const double first = processSeconds();
        const double afterFirst = residentMegabytes("VmRSS:");
        const Turn laterTurn = longestTurn(*viewer, pages);
        const double later = processSeconds();
        state.SetIterationTime(first - start);
        state.counters["first_search_s"] = first - start;
        state.counters["later_search_s"] = later - first;
        state.counters["rss_before_mb"] = before;
        state.counters["rss_after_first_mb"] = afterFirst;
        state.counters["rss_after_later_mb"] = residentMegabytes("VmRSS:");
        state.counters["hwm_mb"] = residentMegabytes("VmHWM:");
        state.counters["longest_turn_first_ms"] = firstTurn.wall * 1e3;
        state.counters["longest_turn_later_ms"] = laterTurn.wall * 1e3;
        state.counters["longest_turn_first_cpu_ms"] = firstTurn.processor * 1e3;
        state.counters["longest_turn_later_cpu_ms"] = laterTurn.processor * 1e3;
        const auto texts = fw::UniHelpGlobals::UniHelp->pageTexts();
        state.counters["kept_mb"] = double(texts->keptBytes()) / (1024 * 1024);
        state.counters["kept_pages"] = double(texts->keptTexts());
        state.counters["documents"] = double(texts->documentsRead());
        state.counters["files_read"] = double(texts->filesRead());
    }
    for (fw::Window* w : std::vector<fw::Window*>(app.windows()))
        delete w;
    delete fw::UniHelpGlobals::UniHelp.data();
}

} // namespace

BENCHMARK(BM_HelpSearchNearBounds)
    ->Arg(500)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK(BM_HelpSearchLongestTurn)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
