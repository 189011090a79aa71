// The program at the largest model it accepts, in windows the size of a screen: 10,000 geophones,
// 100 layers, 10,000 observed rows with errors; the plot canvas at 1600 x 1000 with points, line
// fits, legend and error bars, the section canvas at 1600 x 1000. Each benchmark drives what the
// user does through the windows' own handlers (mouse events to the canvas, the button's action,
// the data window's file reading) and then paints what they asked to repaint, into the windows'
// own buffers, as the event loop would. Every turn of the event loop should stay within 12 ms (a
// margin under the 16 ms frame on a busy machine), a step of a line drag under 1 ms, and the
// whole of Model from Plot and of a data file read within two frames (33 ms). Each reports its
// longest turn and the resident memory with everything loaded and after the interaction, in MB;
// run each in a program of its own for memory that is its own, under X as users run the program
// (fullscale.sh beside this file runs them all so, under a virtual X server and offscreen).
//
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1920x1200x24' app_bench
//   --benchmark_filter=FullScale_PlotResize QT_QPA_PLATFORM=offscreen app_bench --benchmark_filter=FullScale
//   --benchmark_repetitions=5 QUORVEL_BENCH_SNAPSHOTS=<folder> app_bench --benchmark_filter=Snapshots
//   (pictures to compare) QUORVEL_BENCH_FILES=<folder> app_bench --benchmark_filter=Files   (the same model
//   and data as
//       files, with a QuorvelPrefs that places the windows at these sizes, to drive the program by
//       hand or under an X server: XDG_CONFIG_HOME=<folder> quorvel)
#include <benchmark/benchmark.h>

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/canvasscrollbar.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/utilities.h"
#include "core/files/modelfile.h"
#include "core/files/preferencesfile.h"
#include "core/model/constants.h"
#include "framework/imagememory.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace quorvel::bench {
namespace {

constexpr int kGeophones = maxGeophoneCount;
constexpr int kLayers = maxLayerCount;

// Paints everything the handlers asked to repaint, as the event loop does next: a window a turn.
void paintPending()
{
    for (int k = 0; k < 8; ++k)
        QCoreApplication::processEvents();
}

void mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF p(x, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, modifiers);
    QCoreApplication::sendEvent(w, &e);
}

// Resizes a window until its canvas has the wanted size.
void sizeCanvas(QWidget* window, QWidget* canvas, int width, int height)
{
    for (int k = 0; k < 4 && canvas->size() != QSize(width, height); ++k) {
        window->resize(window->width() + width - canvas->width(),
                       window->height() + height - canvas->height());
        QCoreApplication::processEvents();
    }
    if (canvas->size() != QSize(width, height))
        throw std::runtime_error("the canvas could not be sized");
}

// The resident memory of the process in MB: now (VmRSS) and at its most so far (VmHWM).
struct Resident {
    double now = 0;
    double most = 0;
    static Resident read()
    {
        Resident r;
        std::ifstream status("/proc/self/status");
        std::string key;
        double kb = 0;
        while (status >> key) {
            if (key == "VmRSS:" && status >> kb)
                r.now = kb / 1024;
            else if (key == "VmHWM:" && status >> kb)
                r.most = kb / 1024;
        }
        return r;
    }
};

// The event loop's turns of an interaction, each measured by itself: what one turn takes is how
// long the program does not answer the window system. Processor time of this thread (other
// programs on the machine do not count) and the wall time of the turn (which also holds the
// waits for Qt's own painting threads).
class TurnClock {
  public:
    // Runs the event loop until what is pending has been handled, a turn at a time.
    void runTurns(int turns = 3)
    {
        for (int k = 0; k < turns; ++k)
            turn([] { QCoreApplication::processEvents(); });
    }
    // The event loop left to itself for `ms`, as between the steps of a drag or after a release:
    // what its timers do in idle time is timed turn by turn, the waits between turns are not.
    void idle(int ms)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms) {
            turn([] { QCoreApplication::processEvents(); });
            QThread::usleep(500);
        }
    }
    // One turn: the work of an event handler as the event loop calls it. Work that gives the event
    // loop turns of its own (fw::answerWindowSystem) is timed stretch by stretch, each such turn
    // one more: the window system waits only as long as the longest.
    template <typename Work> void turn(Work&& work)
    {
        double cpu0 = cpuNow();
        long faults0 = faultsNow();
        auto wall0 = std::chrono::steady_clock::now();
        const auto stretchOver = [&] {
            const double cpu = cpuNow() - cpu0;
            const long faults = faultsNow();
            m_mostFaults = std::max(m_mostFaults, faults - faults0);
            faults0 = faults;
            const auto wallNow = std::chrono::steady_clock::now();
            const double wall = std::chrono::duration<double, std::milli>(wallNow - wall0).count();
            m_longestCpu = std::max(m_longestCpu, cpu);
            m_longestWall = std::max(m_longestWall, wall);
            m_cpu.push_back(cpu);
            cpu0 = cpuNow();
            wall0 = wallNow;
        };
        fw::setCommandTurnObserver(stretchOver);
        work();
        fw::setCommandTurnObserver({});
        stretchOver();
    }
    double longest() const { return m_longestCpu; }
    void report(benchmark::State& state)
    {
        state.counters["longest_turn_ms"] = m_longestCpu;
        state.counters["longest_turn_wall_ms"] = m_longestWall;
        // Pages met for the first time in one turn (a window-sized picture is some 1,600 of them).
        state.counters["most_page_faults_in_a_turn"] = static_cast<double>(m_mostFaults);
        if (!m_cpu.empty()) {
            std::sort(m_cpu.begin(), m_cpu.end());
            state.counters["p99_turn_ms"] = m_cpu[std::min(m_cpu.size() - 1, m_cpu.size() * 99 / 100)];
        }
    }

  private:
    static double cpuNow()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    static long faultsNow()
    {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_minflt + u.ru_majflt;
    }
    double m_longestCpu = 0;
    double m_longestWall = 0;
    long m_mostFaults = 0;
    std::vector<double> m_cpu;
};

// The started program with the largest model, its data window holding a data file of every
// geophone (with errors), and its plot and section windows open at full size.
class FullScale {
  public:
    FullScale()
    {
        start = Resident::read();
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath("config").toUtf8());
        m_app = std::make_unique<App>();
        m_app->setTerminateFunction([] {});
        ModelTable::savePrefs = [] {};
        m_app->start();
        model = ModelTable::existingDefaultWindow();
        setModel();

        model->OpenDataWindow();
        data = model->myDataWindow;
        dataFile = QDir(m_dir.path()).filePath("observed.txt");
        writeDataFile(dataFile, 0);
        otherDataFile = QDir(m_dir.path()).filePath("observed2.txt");
        writeDataFile(otherDataFile, 1);
        data->OpenData(dataFile);

        plot = model->OpenPlotWindow();
        plot->show();
        sizeCanvas(plot, plot->myPlotCanvas(), 1600, 1000);
        section = model->OpenSectionWindow();
        section->show();
        sizeCanvas(section, section->mySectionCanvas(), 1600, 1000);
        paintPending();
        if (!Utilities::useErrorBars || plot->myPlotCanvas()->mLines.size() != 2 * kLayers + 1)
            throw std::runtime_error("the full-scale program is not what the benchmarks need");
        // What the windows do in idle time after they are shown is done before a person reaches
        // for the mouse.
        TurnClock().idle(1000);
        loaded = Resident::read();
    }

    ~FullScale()
    {
        ModelTable::savePrefs = nullptr;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (fw::Window* w : std::vector<fw::Window*>(m_app->windows()))
            delete w;
        m_app.reset();
        Utilities::useErrorBars = false;
    }

    // The data window's Open File, the file chosen in its dialog.
    void openFile(const QString& path)
    {
        m_script.clear();
        m_script.answerFile(path);
        data->_FileOpenModel_Action();
    }

    SectionCanvas& plotCanvas() const { return *plot->myPlotCanvas(); }
    SectionCanvas& sectionCanvas() const { return *section->mySectionCanvas(); }

    // Zooms the plot by a Control-drag from (200, 200) to (600, 700) and repaints it; false when the
    // plot did not zoom far enough for `bar` to scroll.
    bool zoomPlot(const CanvasScrollBar& bar) const
    {
        SectionCanvas& c = plotCanvas();
        mouse(&c, QEvent::MouseButtonPress, 200, 200, Qt::LeftButton, Qt::ControlModifier);
        mouse(&c, QEvent::MouseMove, 600, 700, Qt::LeftButton, Qt::ControlModifier);
        mouse(&c, QEvent::MouseButtonRelease, 600, 700, Qt::NoButton, Qt::ControlModifier);
        paintPending();
        return !c.unzoomed && bar.maximum() >= 100;
    }

    // Memory before the program starts (the benchmark program and Qt's own) and with everything
    // loaded and shown, before the benchmark's interaction.
    Resident start;
    Resident loaded;
    ModelTable* model = nullptr;
    DataWindow* data = nullptr;
    PlotWindow* plot = nullptr;
    SectionWindow* section = nullptr;
    QString dataFile;
    QString otherDataFile; // the same spread, other times

  private:
    // 100 layers, each 5 % thicker and 2 % faster than the one above, their bases dipping slightly
    // and in parallel, under 10,000 geophones 10 m apart: every layer's head wave arrives first
    // somewhere along the spread, so the line fits spread over the whole plot.
    void setModel()
    {
        model->EditNumGeophones()->setText(QString::number(kGeophones));
        model->EditNumGeophones_LostFocus();
        ModelDocument& doc = model->model;
        doc.layers.resize(kLayers + 1);
        for (int k = 1; k <= kLayers; ++k)
            doc.layers[static_cast<std::size_t>(k)] =
                layer{k == kLayers ? halfSpaceThickness : 10.0 * std::pow(1.05, k - 1),
                      300.0 * std::pow(1.02, k - 1), 0.005};
        fw::ListBox& box = *model->ListBox1();
        while (box.rowCount() < kLayers)
            box.addRow(QString::number(box.rowCount() + 1));
        model->updateLayers();
        model->calculateTimes();
    }

    // Observed times near the model's, in ms, each with an error of 2 ms.
  public:
    void writeDataFile(const QString& path, double phase) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("no data file");
        const ModelDocument& doc = model->model;
        QByteArray text = "NumberGeophones," + QByteArray::number(doc.numGeophone) + "\nShotOffset," +
                          QByteArray::number(doc.shotOffset) + "\nGeophoneSpacing," +
                          QByteArray::number(doc.spacing) + "\nFirstGeophone,0\n";
        for (int p = 1; p <= doc.numGeophone; ++p) {
            const geophone& g = doc.phones[static_cast<std::size_t>(p)];
            const double wobble = std::sin(p * 0.37 + phase);
            text += "Time," + QByteArray::number(p) + "," +
                    QByteArray::number(g.forwardTime * 1000 + wobble) + ",2," +
                    QByteArray::number(g.reverseTime * 1000 - wobble) + ",2\n";
        }
        f.write(text);
    }

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<App> m_app;
    fw::ScriptedDialogs m_script;
};

// The memory held before the interaction and after it, in MB.
void reportMemory(benchmark::State& state, const FullScale& w)
{
    const Resident after = Resident::read();
    state.counters["rss_start_mb"] = w.start.now;
    state.counters["rss_loaded_mb"] = w.loaded.now;
    state.counters["hwm_loaded_mb"] = w.loaded.most;
    state.counters["rss_after_mb"] = after.now;
    state.counters["hwm_after_mb"] = after.most;
    // Of it, the memory of window images freed and kept for the next ones.
    state.counters["images_kept_mb"] = static_cast<double>(fw::reusableImageBytesKept()) / (1 << 20);
}

// The longest turn of the interaction and the memory held before and after it.
void report(benchmark::State& state, TurnClock& clock, const FullScale& w)
{
    clock.report(state);
    reportMemory(state, w);
}

// A full repaint of the plot (as after a change of the data, an exposure after a resize or a
// View command).
void BM_FullScale_PlotRepaint(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    TurnClock clock;
    for (auto _ : state) {
        clock.turn([&] { c.Refresh(true); });
        clock.runTurns(8);
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_PlotRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Ctrl-drag zoom on the plot: the press, the rubber band drawn in two steps, the release that
// zooms, and the repaint. The double click that unzooms again is not timed.
void BM_FullScale_PlotZoom(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    TurnClock clock;
    for (auto _ : state) {
        clock.turn(
            [&] { mouse(&c, QEvent::MouseButtonPress, 400, 300, Qt::LeftButton, Qt::ControlModifier); });
        clock.turn([&] { mouse(&c, QEvent::MouseMove, 600, 450, Qt::LeftButton, Qt::ControlModifier); });
        clock.runTurns(8);
        clock.turn([&] { mouse(&c, QEvent::MouseMove, 800, 600, Qt::LeftButton, Qt::ControlModifier); });
        clock.runTurns(8);
        clock.turn(
            [&] { mouse(&c, QEvent::MouseButtonRelease, 800, 600, Qt::NoButton, Qt::ControlModifier); });
        clock.runTurns(8);
        state.PauseTiming();
        if (c.unzoomed)
            state.SkipWithError("the drag did not zoom");
        c.lastUpTicks = 0; // the next release is no double click
        mouse(&c, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton);
        mouse(&c, QEvent::MouseButtonRelease, 10, 10, Qt::NoButton);
        mouse(&c, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton);
        mouse(&c, QEvent::MouseButtonRelease, 10, 10, Qt::NoButton);
        paintPending();
        c.lastUpTicks = 0;
        state.ResumeTiming();
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_PlotZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of the horizontal scroll bar of a zoomed plot (as dragging its thumb gives), and the
// repaint.
void BM_FullScale_PlotScrollStep(benchmark::State& state)
{
    FullScale w;
    CanvasScrollBar& bar = *w.plot->HorzScrollBar();
    if (!w.zoomPlot(bar))
        state.SkipWithError("the plot did not zoom");
    int step = 0;
    TurnClock clock;
    for (auto _ : state) {
        clock.turn([&] { bar.setValue(bar.value() + (++step % 2 ? 7 : -7)); });
        clock.runTurns(8);
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_PlotScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of dragging a line fit by its middle, and the repaint of what the step changed.
void BM_FullScale_LineDragStep(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    const std::size_t k = 2 * 91 - 1; // the forward line fit of layer 91, long and in the open
    const LineThing& line = *c.mLines[k];
    const int x0 = line.x, y0 = line.y;
    mouse(&c, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
    paintPending();
    if (c.LineEditing != c.mLines[k])
        state.SkipWithError("the press did not take the line");
    int step = 0;
    TurnClock clock;
    for (auto _ : state) {
        const bool odd = ++step % 2 != 0;
        clock.turn(
            [&] { mouse(&c, QEvent::MouseMove, x0 + (odd ? 3 : 0), y0 + (odd ? -2 : 0), Qt::LeftButton); });
        clock.runTurns(8);
    }
    mouse(&c, QEvent::MouseButtonRelease, x0, y0, Qt::NoButton);
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_LineDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A full repaint of the cross-section with its 100 layer polygons.
void BM_FullScale_SectionRepaint(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.sectionCanvas();
    TurnClock clock;
    for (auto _ : state) {
        clock.turn([&] { c.Refresh(true); });
        clock.runTurns(8);
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_SectionRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A resize of a window by 10 pixels each way and back (1600 x 1000 <-> 1590 x 990 for its
// canvas): the window system's resize, the layout of the controls and the repaint.
void resizeWindow(benchmark::State& state, const FullScale& w, QWidget* window, SectionCanvas& canvas)
{
    const QSize big = window->size();
    const QSize small = big - QSize(10, 10);
    const QSize bigCanvas = canvas.size();
    TurnClock clock;
    int k = 0;
    for (auto _ : state) {
        const QSize to = ++k % 2 != 0 ? small : big;
        clock.turn([&] { window->resize(to); });
        clock.runTurns();
        if (canvas.offscreenPicture.size() != canvas.size() || window->size() != to)
            state.SkipWithError("the window was not repainted at its new size");
    }
    if (canvas.size() != bigCanvas && canvas.size() != bigCanvas - QSize(10, 10))
        state.SkipWithError("the canvas did not follow the window");
    report(state, clock, w);
}

void BM_FullScale_PlotResize(benchmark::State& state)
{
    FullScale w;
    resizeWindow(state, w, w.plot, w.plotCanvas());
}
BENCHMARK(BM_FullScale_PlotResize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScale_SectionResize(benchmark::State& state)
{
    FullScale w;
    resizeWindow(state, w, w.section, w.sectionCanvas());
}
BENCHMARK(BM_FullScale_SectionResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The nth press of a benchmark on a line fit, by its middle, and the turns after it (two lines take
// turns, so that every press changes the selection); returns where it pressed.
QPoint pressLine(benchmark::State& state, TurnClock& clock, SectionCanvas& c, int n)
{
    const std::size_t i = n % 2 != 0 ? 2 * 88 : 2 * 91 - 1;
    const QPoint at(c.mLines[i]->x, c.mLines[i]->y);
    clock.turn([&] { mouse(&c, QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton); });
    clock.runTurns();
    if (c.LineEditing != c.mLines[i])
        state.SkipWithError("the press did not take the line");
    return at;
}

// A press on a line fit (which selects it: the line that was selected loses its handles, this one
// gets them), a drag of a few steps, and the release (which reports the edited line to the model
// window). The press and the release and the turns after them are timed, the drag not: it has
// its own benchmark. Two lines take turns, so every press changes the selection.
void BM_FullScale_LinePressRelease(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    TurnClock clock;
    int k = 0;
    for (auto _ : state) {
        const QPoint at = pressLine(state, clock, c, ++k);
        const int x0 = at.x(), y0 = at.y();
        state.PauseTiming();
        for (int step = 1; step <= 4; ++step) {
            mouse(&c, QEvent::MouseMove, x0 + step, y0 - step, Qt::LeftButton);
            paintPending();
        }
        mouse(&c, QEvent::MouseMove, x0, y0, Qt::LeftButton);
        paintPending();
        c.lastUpTicks = 0; // no double click
        state.ResumeTiming();
        clock.turn([&] { mouse(&c, QEvent::MouseButtonRelease, x0, y0, Qt::NoButton); });
        clock.runTurns();
    }
    if (!c.isChanged)
        state.SkipWithError("the release did not report the line");
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_LinePressRelease)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line fit pressed, dragged through 60 steps a few milliseconds apart and released, then two
// seconds of the event loop left to itself: every turn from the press on, the idle ones between
// the steps and after the release included (what the window system waits for while it pings).
void BM_FullScale_LineDrag(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    TurnClock clock;
    int k = 0;
    for (auto _ : state) {
        const QPoint at = pressLine(state, clock, c, ++k);
        const int x0 = at.x(), y0 = at.y();
        clock.idle(8);
        for (int step = 1; step <= 60; ++step) {
            const int dy = step <= 30 ? -step : step - 60;
            clock.turn([&] { mouse(&c, QEvent::MouseMove, x0 + step / 4, y0 + dy, Qt::LeftButton); });
            clock.idle(8);
        }
        c.lastUpTicks = 0; // no double click
        clock.turn([&] { mouse(&c, QEvent::MouseButtonRelease, x0 + 15, y0, Qt::NoButton); });
        clock.idle(2000);
    }
    if (!c.isChanged)
        state.SkipWithError("the release did not report the line");
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_LineDrag)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plot and the section window each shrunk to 500 x 350, grown through 20 steps to 1500 x 925
// and shrunk through 20 steps again, as a person drags a window's corner out and back, the event
// loop left to itself for a frame after each step and for a second at the end: the longest turn,
// and the memory the program holds afterwards.
void BM_FullScale_GrowShrink(benchmark::State& state)
{
    FullScale w;
    TurnClock clock;
    const QSize small(500, 350), big(1500, 925);
    const auto between = [&](int step) {
        return QSize(small.width() + (big.width() - small.width()) * step / 20,
                     small.height() + (big.height() - small.height()) * step / 20);
    };
    for (auto _ : state) {
        for (QWidget* window : {static_cast<QWidget*>(w.plot), static_cast<QWidget*>(w.section)}) {
            for (int step = 0; step <= 40; ++step) {
                const QSize to = between(step <= 20 ? step : 40 - step);
                clock.turn([&] { window->resize(to); });
                clock.idle(16);
            }
            if (window->size() != small)
                state.SkipWithError("the window did not take its size");
        }
        clock.idle(1000);
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_GrowShrink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A press on the thumb of the zoomed plot's vertical scroll bar, a drag of a few steps (not timed:
// the scroll step has its own benchmark) and the release.
void BM_FullScale_ScrollBarPressRelease(benchmark::State& state)
{
    FullScale w;
    CanvasScrollBar& bar = *w.plot->VertScrollBar();
    if (!w.zoomPlot(bar))
        state.SkipWithError("the plot did not zoom");
    const auto thumb = [&bar] {
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = bar.orientation();
        opt.minimum = bar.minimum();
        opt.maximum = bar.maximum();
        opt.sliderPosition = bar.sliderPosition();
        opt.sliderValue = bar.value();
        opt.singleStep = bar.singleStep();
        opt.pageStep = bar.pageStep();
        return bar.style()
            ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar)
            .center();
    };
    TurnClock clock;
    for (auto _ : state) {
        const QPoint p = thumb();
        clock.turn([&] { mouse(&bar, QEvent::MouseButtonPress, p.x(), p.y(), Qt::LeftButton); });
        clock.runTurns();
        state.PauseTiming();
        if (!bar.isSliderDown())
            state.SkipWithError("the press did not take the thumb");
        for (int step = 1; step <= 3; ++step) {
            mouse(&bar, QEvent::MouseMove, p.x(), p.y() + 5 * step, Qt::LeftButton);
            paintPending();
        }
        state.ResumeTiming();
        clock.turn([&] { mouse(&bar, QEvent::MouseButtonRelease, p.x(), p.y() + 15, Qt::NoButton); });
        clock.runTurns();
        state.PauseTiming();
        bar.setValue(0);
        paintPending();
        state.ResumeTiming();
    }
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_ScrollBarPressRelease)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drags out of a canvas go to a recorder that counts those that carry the plot's picture.
void countDragsWithAPicture(int& drags)
{
    fw::CanvasWidget::setDragHandler([&drags](const QImage& pixmap, const QMimeData&) {
        if (!pixmap.isNull())
            ++drags;
    });
}

// A press on empty space in the plot and a drag of 4 pixels, which starts carrying the plot out of
// the window: the turn up to the platform's drag (which then runs its own loop, answering the
// window system), and the release after it.
void BM_FullScale_PlotDragOut(benchmark::State& state)
{
    FullScale w;
    SectionCanvas& c = w.plotCanvas();
    const int x0 = 415, y0 = 790;
    if (c.LineHit(x0, y0) || c.LineHit(x0 + 4, y0))
        state.SkipWithError("the press is not on empty space");
    int drags = 0;
    countDragsWithAPicture(drags);
    TurnClock clock;
    for (auto _ : state) {
        clock.turn([&] { mouse(&c, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton); });
        clock.turn([&] { mouse(&c, QEvent::MouseMove, x0 + 4, y0, Qt::LeftButton); });
        clock.runTurns();
        c.lastUpTicks = 0; // no double click
        clock.turn([&] { mouse(&c, QEvent::MouseButtonRelease, x0 + 4, y0, Qt::NoButton); });
        clock.runTurns();
    }
    fw::CanvasWidget::setDragHandler(nullptr);
    if (drags != static_cast<int>(state.iterations()))
        state.SkipWithError("the drag did not start with the plot's picture");
    report(state, clock, w);
}
BENCHMARK(BM_FullScale_PlotDragOut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first drag-out after the program has opened its windows: what the canvas makes for the first
// time then falls in the drag's turn unless it was made in idle time before. Each iteration starts
// the program afresh, lets its event loop idle as long as a person takes to reach for the mouse,
// and times the turns of the press, the drag of 4 pixels and the release. Run it by itself: the
// benchmarks before it leave memory behind that a fresh program would not have.
void BM_FullScale_FirstPlotDragOut(benchmark::State& state)
{
    int drags = 0;
    countDragsWithAPicture(drags);
    TurnClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<FullScale>();
        SectionCanvas& c = w->plotCanvas();
        const int x0 = 415, y0 = 790;
        if (c.LineHit(x0, y0) || c.LineHit(x0 + 4, y0))
            state.SkipWithError("the press is not on empty space");
        state.ResumeTiming();
        clock.turn([&] { mouse(&c, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton); });
        clock.turn([&] { mouse(&c, QEvent::MouseMove, x0 + 4, y0, Qt::LeftButton); });
        clock.runTurns();
        clock.turn([&] { mouse(&c, QEvent::MouseButtonRelease, x0 + 4, y0, Qt::NoButton); });
        clock.runTurns();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    fw::CanvasWidget::setDragHandler(nullptr);
    if (drags != static_cast<int>(state.iterations()))
        state.SkipWithError("the drag did not start with the plot's picture");
    clock.report(state);
}
BENCHMARK(BM_FullScale_FirstPlotDragOut)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The event loop's turns of a command that changes what every window shows: the command's own
// handler, then the turns of the event loop after it, in which each window repaints (one a turn,
// between which the program answers the window system). A handler that gives the event loop turns
// of its own (fw::answerWindowSystem) is as many stretches without an answer as it has turns, plus
// one, and each turn it gives is one more: they are timed one by one. The time is the sum; the
// counters give the handler and all the repaints in ms of processor time, the stretches of the
// handler, and the longest turn or stretch (the one that decides whether the program answers
// within a frame).
template <typename Command> void timeTurns(benchmark::State& state, Command command)
{
    double handler = 0, repaints = 0, longest = 0, handlerStretches = 0;
    // The longest stretch of the handler alone, and each of its stretches in order, at their longest.
    double longestInHandler = 0;
    std::vector<double> handlerStretchLongest;
    std::vector<double>* stretchTimes = nullptr;
    // The processor time of this thread: other programs on the machine do not count.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    // Times `work` stretch by stretch; returns how many stretches it had.
    const auto turn = [&](double& sum, auto&& work) {
        const double start = now();
        double stretchStart = start;
        int stretches = 0;
        const auto stretchOver = [&] {
            const double t = now();
            longest = std::max(longest, t - stretchStart);
            if (stretchTimes)
                stretchTimes->push_back(t - stretchStart);
            stretchStart = t;
            ++stretches;
        };
        fw::setCommandTurnObserver(stretchOver);
        work();
        fw::setCommandTurnObserver({});
        stretchOver();
        sum += now() - start;
        return stretches;
    };
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        stretchTimes = &times;
        handlerStretches += turn(handler, command);
        stretchTimes = nullptr;
        handlerStretchLongest.resize(std::max(handlerStretchLongest.size(), times.size()));
        for (std::size_t k = 0; k < times.size(); ++k) {
            handlerStretchLongest[k] = std::max(handlerStretchLongest[k], times[k]);
            longestInHandler = std::max(longestInHandler, times[k]);
        }
        for (int k = 0; k < 8; ++k)
            turn(repaints, [] { QCoreApplication::processEvents(); });
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["handler_ms"] = handler / n;
    state.counters["handler_stretches"] = handlerStretches / n;
    state.counters["repaints_ms"] = repaints / n;
    state.counters["longest_turn_ms"] = longest;
    state.counters["handler_longest_ms"] = longestInHandler;
    // Stretches of a handler that gives turns: s1 before its first turn, s2 that turn, and so on.
    if (handlerStretchLongest.size() > 1)
        for (std::size_t k = 0; k < handlerStretchLongest.size(); ++k)
            state.counters["s" + std::to_string(k + 1) + "_ms"] = handlerStretchLongest[k];
}

// "Model from Plot": the line fits inverted into a model, its times computed, every window
// reloaded, and the repaints.
void BM_FullScale_ModelFromPlot(benchmark::State& state)
{
    FullScale w;
    timeTurns(state, [&] { w.model->FromPlotButton_Action(); });
    reportMemory(state, w);
    if (!w.model->StatusText()->text().startsWith(QStringLiteral("Model derived from plot")))
        state.SkipWithError("Model from Plot did not run");
}
BENCHMARK(BM_FullScale_ModelFromPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the 10,000-row data file into the data window by its Open File command, with the plot, the section
// and the misfit brought up to date, and the repaints.
void BM_FullScale_LoadDataFile(benchmark::State& state)
{
    FullScale w;
    timeTurns(state, [&] { w.openFile(w.dataFile); });
    reportMemory(state, w);
    if (w.data->DataListBox()->rowCount() != kGeophones)
        state.SkipWithError("the data file did not fill the table");
}
BENCHMARK(BM_FullScale_LoadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading another file of the same spread over the one shown, turn about: every time cell changes.
void BM_FullScale_LoadOtherDataFile(benchmark::State& state)
{
    FullScale w;
    int turn = 0;
    timeTurns(state, [&] { w.openFile(++turn % 2 != 0 ? w.otherDataFile : w.dataFile); });
    reportMemory(state, w);
    if (w.data->DataListBox()->rowCount() != kGeophones)
        state.SkipWithError("the data file did not fill the table");
}
BENCHMARK(BM_FullScale_LoadOtherDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Not a timing: with QUORVEL_BENCH_SNAPSHOTS set to a folder, writes what the screen shows after
// each interaction, to compare the pictures of two builds.
void BM_FullScale_Snapshots(benchmark::State& state)
{
    const QString dir = qEnvironmentVariable("QUORVEL_BENCH_SNAPSHOTS");
    for (auto _ : state) {
        if (dir.isEmpty())
            continue;
        FullScale w;
        SectionCanvas& c = w.plotCanvas();
        const auto shot = [&](QWidget* widget, const char* name) {
            widget->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
        };
        shot(&c, "plot");
        shot(&w.sectionCanvas(), "section");
        const LineThing& line = *c.mLines[2 * 91 - 1];
        const int x0 = line.x, y0 = line.y;
        mouse(&c, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
        mouse(&c, QEvent::MouseMove, x0 + 5, y0 - 9, Qt::LeftButton);
        paintPending();
        mouse(&c, QEvent::MouseMove, x0 + 9, y0 - 14, Qt::LeftButton);
        paintPending();
        mouse(&c, QEvent::MouseButtonRelease, x0 + 9, y0 - 14, Qt::NoButton);
        paintPending();
        shot(&c, "plot-dragged");
        c.Refresh(true);
        paintPending();
        shot(&c, "plot-dragged-repainted");
        c.lastUpTicks = 0;
        mouse(&c, QEvent::MouseButtonPress, 200, 200, Qt::LeftButton, Qt::ControlModifier);
        mouse(&c, QEvent::MouseMove, 600, 700, Qt::LeftButton, Qt::ControlModifier);
        paintPending();
        mouse(&c, QEvent::MouseButtonRelease, 600, 700, Qt::NoButton, Qt::ControlModifier);
        paintPending();
        shot(&c, "plot-zoomed");
        for (int k = 0; k < 5; ++k) {
            w.plot->HorzScrollBar()->setValue(w.plot->HorzScrollBar()->value() + 37);
            paintPending();
            w.plot->VertScrollBar()->setValue(w.plot->VertScrollBar()->value() + 23);
            paintPending();
        }
        shot(&c, "plot-scrolled");
        w.model->FromPlotButton_Action();
        paintPending();
        shot(&c, "plot-frommodel");
        shot(&w.sectionCanvas(), "section-frommodel");
    }
}
BENCHMARK(BM_FullScale_Snapshots)->Iterations(1);

// Not a timing: with QUORVEL_BENCH_FILES set to a folder, writes the full-scale model
// (model.txt), its two data files (observed.txt, observed2.txt) and a QuorvelPrefs with error bars
// on and the windows' sizes that give both canvases 1600 x 1000.
void BM_FullScale_Files(benchmark::State& state)
{
    const QString dir = qEnvironmentVariable("QUORVEL_BENCH_FILES");
    for (auto _ : state) {
        if (dir.isEmpty())
            continue;
        FullScale w;
        const auto at = [&](const char* name) {
            return QDir(dir).filePath(QString::fromLatin1(name)).toStdString();
        };
        std::ofstream model(at("model.txt"));
        writeModelFile(model, w.model->model);
        w.writeDataFile(QDir(dir).filePath("observed.txt"), 0);
        w.writeDataFile(QDir(dir).filePath("observed2.txt"), 1);
        const auto geometry = [](const QWidget* window, int top, int left) {
            return WindowGeometry{top, left, window->height(), window->width()};
        };
        Preferences prefs;
        prefs.useErrorBars = true;
        prefs.modelWindow = geometry(w.model, 20, 20);
        prefs.dataWindow = geometry(w.data, 60, 60);
        prefs.plotWindow = geometry(w.plot, 0, 0);
        prefs.sectionWindow = geometry(w.section, 0, 0);
        std::ofstream out(at(preferencesFileName));
        writePreferences(out, prefs);
        if (!model || !out)
            state.SkipWithError("the files could not be written");
    }
}
BENCHMARK(BM_FullScale_Files)->Iterations(1);

// Not a timing: with QUORVEL_BENCH_HOLD set to a number of seconds, shows the full-scale windows, the
// plot on top, writes to the standard output where on the screen the middle of the forward line fit of
// layer 91 lies ("line X Y") and the process's id ("pid N"), and leaves the event loop to itself for that
// long: a drag of that line can then be driven from outside under X (xdotool) while xping times how
// the windows answer.
void BM_FullScale_Hold(benchmark::State& state)
{
    const double seconds = qEnvironmentVariable("QUORVEL_BENCH_HOLD").toDouble();
    for (auto _ : state) {
        if (seconds <= 0)
            continue;
        FullScale w;
        w.plot->raise();
        w.plot->activateWindow();
        SectionCanvas& c = w.plotCanvas();
        const LineThing& line = *c.mLines[2 * 91 - 1];
        const QPoint at = c.mapToGlobal(QPoint(line.x, line.y));
        std::printf("pid %lld\nline %d %d\n", static_cast<long long>(QCoreApplication::applicationPid()),
                    at.x(), at.y());
        std::fflush(stdout);
        // Each pass of the event loop that works more than 8 ms of processor time is written out with
        // the wall-clock time it ended at, to set beside the answers xping times.
        QElapsedTimer elapsed;
        elapsed.start();
        TurnClock clock;
        while (elapsed.elapsed() < static_cast<qint64>(seconds * 1000)) {
            const double before = clock.longest();
            clock.turn([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50); });
            if (clock.longest() > before && clock.longest() > 8)
                std::printf("turn %.3f %.2f ms\n",
                            static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000, clock.longest());
        }
        std::printf("longest turn %.2f ms\n", clock.longest());
        std::fflush(stdout);
        if (!c.isChanged)
            state.SkipWithError("the line was not dragged");
    }
}
BENCHMARK(BM_FullScale_Hold)->Iterations(1);

} // namespace
} // namespace quorvel::bench
