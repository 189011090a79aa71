// Secondary windows opened at a place remembered in the preferences file: each is shown first at that
// place, and a window manager's frame that comes late, around an earlier size and place first, is
// still fitted wholly onto the screen.

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefslocation.h"
#include "framework/application.h"
#include "framework/window.h"
#include "testconfig.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <map>
#include <ostream>
#include <utility>
#include <vector>

using namespace quorvel;

// Readable failures.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

// Notes where each window stood when it was first shown.
class FirstShown : public QObject {
  public:
    FirstShown() { qApp->installEventFilter(this); }
    ~FirstShown() override { qApp->removeEventFilter(this); }
    std::map<const QObject*, QRect> at;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto* w = qobject_cast<fw::Window*>(watched); w != nullptr && !at.count(w))
                at[w] = w->geometry();
        return false;
    }
};

// A window manager that frames a window late: for its first looks the window has no frame yet, then
// it is framed around the place and size it had when first mapped (the design size of a window shown
// before it was placed), and only then around where the window is.
class LateFramingManager {
  public:
    LateFramingManager(QMargins frame, int unframedLooks, int staleLooks)
        : m_frame(frame), m_unframed(unframedLooks), m_stale(staleLooks)
    {
        fw::Window::setFrameReporter([this](const fw::Window& w) { return report(w); });
    }
    ~LateFramingManager() { fw::Window::setFrameReporter({}); }

    int looks(const fw::Window& w) const { return m_looks.count(&w) ? m_looks.at(&w) : 0; }

  private:
    fw::Window::FrameReport report(const fw::Window& w)
    {
        const int n = ++m_looks[&w];
        const QRect now = w.geometry();
        if (n <= m_unframed)
            return {now, now, w.isVisible()};
        if (n <= m_unframed + m_stale) {
            const QRect stale(QPoint(40, 40), QSize(now.width() + 68, now.height() + 96));
            return {stale, stale.marginsAdded(m_frame), w.isVisible()};
        }
        return {now, now.marginsAdded(m_frame), w.isVisible()};
    }

    QMargins m_frame;
    int m_unframed;
    int m_stale;
    std::map<const fw::Window*, int> m_looks;
};

using WindowPlacementTest = test::CountingProgramTest;

// The longest a test waits for the watch (which follows a window for three seconds of looks, each a turn of a
// timer that a busy machine delays), so that a watch that never does what it should fails the test.
constexpr int kWatchBoundMs = 30000;

} // namespace

// A window placed in the bottom-right corner of the screen, its content touching the screen's edges:
// it is shown first where it was placed, and once the late frame comes around its placed size the
// frame is moved wholly onto the screen.
TEST_F(WindowPlacementTest, LateFramesOfPlacedWindowsEndOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins openbox(1, 21, 1, 4); // a title bar, borders and a bottom grip
    const int side = 300;
    // Rectangles as the preferences file keeps them: top, left, height, width.
    const QByteArray corner = QByteArray::number(available.height() - side) + ',' +
                              QByteArray::number(available.width() - side) + ',' + QByteArray::number(side) +
                              ',' + QByteArray::number(side);
    writePrefs("dataWindow," + corner + "\nplotWindow," + corner + "\nsectionWindow," + corner + '\n');
    app->start();
    ModelTable* m = ModelTable::existingDefaultWindow();
    ASSERT_NE(m, nullptr);

    const QRect placed(available.width() - side, available.height() - side, side, side);
    for (const char* item : {"WindowData", "WindowPlot", "WindowSection"}) {
        SCOPED_TRACE(item);
        FirstShown shown;
        LateFramingManager manager(openbox, 5, 5);
        const QPointer<fw::Window> w = openFromMenu(m, item);
        ASSERT_FALSE(w.isNull());
        ASSERT_TRUE(shown.at.count(w.data()));
        EXPECT_EQ(shown.at[w.data()], placed) << "first shown at its place";

        // The watch follows the window past the looks without a frame and those of the stale frame.
        const QRect fitted =
            placed.translated(-openbox.left() - openbox.right(), -openbox.top() - openbox.bottom());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->geometry() == fitted; }, kWatchBoundMs));
        EXPECT_EQ(w->geometry(), fitted);
        EXPECT_TRUE(available.contains(w->geometry().marginsAdded(openbox)));
        EXPECT_GT(manager.looks(*w), 10);
        // Framed where it now stands, the watch stops: at the look that finds the frame held there, and for
        // good (the window's next repaint does not start it again).
        const int looks = manager.looks(*w);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isWatchingFrame(); }, kWatchBoundMs));
        EXPECT_LE(manager.looks(*w), looks + 2);
        const int stoppedAt = manager.looks(*w);
        w->repaint();
        EXPECT_FALSE(w->isWatchingFrame());
        EXPECT_EQ(manager.looks(*w), stoppedAt);
    }
}

// A window given another size and place before the frame came keeps them.
TEST_F(WindowPlacementTest, AWindowResizedBeforeItIsFramedKeepsItsPlace)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    writePrefs("plotWindow,100,100,300,400\n");
    app->start();
    ModelTable* m = ModelTable::existingDefaultWindow();
    ASSERT_NE(m, nullptr);
    LateFramingManager manager(QMargins(1, 21, 1, 4), 5, 0);
    const QPointer<fw::Window> w = openFromMenu(m, "WindowPlot");
    ASSERT_FALSE(w.isNull());
    const QRect chosen(available.width() - 350, available.height() - 250, 350, 250);
    w->setGeometry(chosen);
    // A watch that took the window for one still at its placed size would fit it at its second look at the
    // frame: some more looks than that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.looks(*w) >= 5 + 5; }, kWatchBoundMs));
    EXPECT_EQ(w->geometry(), chosen);
}

// A manager too busy to frame a placed window within the watch's first seconds: once it frames the
// window at last (and the window is exposed, repainted), the frame is still fitted onto the screen.
TEST_F(WindowPlacementTest, AWindowFramedAfterTheFirstWatchEndedIsStillFittedOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins openbox(1, 20, 1, 5);
    const int side = 300;
    const QByteArray corner = QByteArray::number(available.height() - side) + ',' +
                              QByteArray::number(available.width() - side) + ',' + QByteArray::number(side) +
                              ',' + QByteArray::number(side);
    writePrefs("plotWindow," + corner + "\nsectionWindow," + corner + '\n');
    app->start();
    ModelTable* m = ModelTable::existingDefaultWindow();
    ASSERT_NE(m, nullptr);

    const QRect placed(available.width() - side, available.height() - side, side, side);
    const QRect fitted =
        placed.translated(-openbox.left() - openbox.right(), -openbox.top() - openbox.bottom());
    bool framed = false;
    fw::Window::setFrameReporter([&](const fw::Window& w) -> fw::Window::FrameReport {
        const QRect now = w.geometry();
        return {now, framed ? now.marginsAdded(openbox) : now, w.isVisible()};
    });
    struct ReporterBack {
        ~ReporterBack() { fw::Window::setFrameReporter({}); }
    } reporterBack;
    // Both windows open at once, their first watches running side by side.
    std::vector<std::pair<const char*, QPointer<fw::Window>>> windows;
    for (const char* item : {"WindowPlot", "WindowSection"}) {
        windows.emplace_back(item, openFromMenu(m, item));
        ASSERT_FALSE(windows.back().second.isNull()) << item;
        EXPECT_TRUE(windows.back().second->isWatchingFrame()) << item;
    }
    for (const auto& [item, w] : windows) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isWatchingFrame(); }, kWatchBoundMs))
            << "the first watch did not end";
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->geometry(), placed);
    }
    framed = true;
    for (const auto& [item, w] : windows) {
        SCOPED_TRACE(item);
        w->update(); // the manager maps the window in its frame
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || w->geometry() == fitted; }, kWatchBoundMs));
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->geometry(), fitted);
    }
}
