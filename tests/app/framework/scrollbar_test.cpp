// A tall scroll bar is painted in bands of a few dozen lines: it looks exactly as Qt paints the bar
// in one go, and no part of its painting waits for Qt's painting threads.
#include "framework/bandedscrollbar.h"
#include "framework/canvasscrollbarbase.h"
#include "framework/listbox.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyleOptionSlider>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>

using namespace quorvel;

namespace {

// The bar as the window shows it, through its own painting.
QImage look(QScrollBar& bar)
{
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void setUp(QScrollBar& bar, QSize size, int maximum, int page, int value, bool enabled)
{
    bar.resize(size);
    bar.setMaximum(maximum);
    bar.setPageStep(page);
    bar.setValue(value);
    bar.setEnabled(enabled);
}

TEST(BandedScrollBar, LooksAsQtPaintsTheBarWhole)
{
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSize size;
        int maximum, page, value;
        bool enabled;
    };
    const Case cases[] = {
        {"tall, thumb at the top", Qt::Vertical, {16, 700}, 1000, 300, 0, true},
        {"tall, thumb in the middle", Qt::Vertical, {16, 700}, 1000, 120, 517, true},
        {"tall, thumb at the bottom", Qt::Vertical, {16, 701}, 1000, 40, 1000, true},
        {"tall, nothing to scroll", Qt::Vertical, {16, 950}, 0, 1, 0, false},
        {"a band and one line", Qt::Vertical, {16, 65}, 100, 10, 50, true},
        {"wide", Qt::Horizontal, {1200, 16}, 1000, 300, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::BandedScrollBar ours(c.orientation);
        QScrollBar qts(c.orientation);
        setUp(ours, c.size, c.maximum, c.page, c.value, c.enabled);
        setUp(qts, c.size, c.maximum, c.page, c.value, c.enabled);
        const QImage a = look(ours);
        ASSERT_EQ(a.size(), c.size);
        EXPECT_EQ(a, look(qts));
    }
}

// The state QScrollBar keeps for itself shows in the bands: the thumb held down by the mouse.
TEST(BandedScrollBar, ShowsTheThumbHeldDown)
{
    fw::BandedScrollBar ours(Qt::Vertical);
    QScrollBar qts(Qt::Vertical);
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&ours), &qts}) {
        setUp(*bar, {16, 700}, 1000, 200, 400, true);
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Vertical;
        opt.maximum = 1000;
        opt.pageStep = 200;
        opt.sliderPosition = opt.sliderValue = 400;
        const QPointF thumb =
            bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar)
                .center();
        QMouseEvent press(QEvent::MouseButtonPress, thumb, bar->mapToGlobal(thumb), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        ASSERT_TRUE(bar->isSliderDown());
    }
    EXPECT_EQ(look(ours), look(qts));
    // Let go, as the user does: a button left down holds back what waits for its release in the tests after.
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&ours), &qts}) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), bar->mapToGlobal(QPointF(1, 1)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    }
}

// Qt's own painting of a tall bar hands its fills to the global thread pool and waits for them.
// With the pool's one thread held by a task that waits (at most 5 s) for the paint to end, a paint
// that needed the pool could only end after that task gave up. The plot's scroll bars and the list
// boxes (a data window of thousands of rows) are such bars.
TEST(BandedScrollBar, TallBarsArePaintedWithoutQtsPaintingThreads)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    fw::CanvasScrollBarBase bar(Qt::Vertical);
    setUp(bar, {16, 900}, 1000, 200, 300, true);
    fw::ListBox box;
    box.setColumnCount(3);
    box.setRowCount(5000);
    box.resize(400, 900);
    box.show();
    QScrollBar* boxBar = box.verticalScrollBar();
    ASSERT_TRUE(boxBar->isVisible());
    ASSERT_GT(boxBar->height(), 500);
    for (QWidget* w : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(boxBar)}) {
        SCOPED_TRACE(w->metaObject()->className());
        QSemaphore running, painted;
        std::atomic<bool> gaveUp{false};
        pool->start([&] {
            running.release();
            if (!painted.tryAcquire(1, 5000))
                gaveUp = true;
        });
        running.acquire();
        const QImage shown = w->grab().toImage();
        painted.release();
        pool->waitForDone();
        EXPECT_FALSE(gaveUp);
        EXPECT_EQ(shown.size(), w->size());
    }
    pool->setMaxThreadCount(threads);
}

} // namespace
