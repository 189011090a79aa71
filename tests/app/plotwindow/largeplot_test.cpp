// What the screen shows of a large plot: thousands of markers, many falling on one pixel, error
// bars, a hundred line fits with their labels. The quick ways of painting it (stamped markers,
// the static picture drawn again in place, drag steps composed within their rectangle) must
// give exactly the pixels of drawing everything point by point and of a full repaint.
#include "plotfixture.h"

#include "app/datawindow/datawindow.h"
#include "app/plotcanvas/canvasscrollbar.h"
#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/window.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

// Pixels where the two pictures differ.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            n += x.pixel(c, r) != y.pixel(c, r);
    return n;
}

class LargePlotTest : public PlotWindowTest {
  protected:
    // 50 layers, each thicker and faster than the one above, under 3000 geophones 10 m apart;
    // observed times near the model's with errors; the plot canvas 1200 x 800.
    void SetUp() override
    {
        PlotWindowTest::SetUp();
        model->EditNumGeophones()->setText(QStringLiteral("3000"));
        model->EditNumGeophones_LostFocus();
        std::vector<layer> layers;
        for (int k = 0; k < 50; ++k)
            layers.push_back({10.0 * std::pow(1.08, k), 300.0 * std::pow(1.04, k), 0.005});
        setLayers(layers);
        model->calculateTimes();

        model->OpenDataWindow();
        data = model->myDataWindow;
        const QString path = dir.filePath(QStringLiteral("observed.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const ModelDocument& doc = model->model;
        QByteArray text = "NumberGeophones,3000\nShotOffset,10\nGeophoneSpacing,10\n";
        for (int p = 1; p <= doc.numGeophone; ++p) {
            const geophone& g = doc.phones[static_cast<std::size_t>(p)];
            const double wobble = 40 * std::sin(p * 0.37);
            // Every seventh geophone without a reverse time, and errors that grow along the spread.
            text += "Time," + QByteArray::number(p) + "," +
                    QByteArray::number(g.forwardTime * 1000 + wobble) + "," + QByteArray::number(1 + p / 40) +
                    "," + (p % 7 ? QByteArray::number(g.reverseTime * 1000 - wobble) : QByteArray(" ")) +
                    ",3\n";
        }
        f.write(text);
        f.close();
        data->OpenData(path);
        observedPath = path;

        openPlot();
        plot->show();
        for (int k = 0; k < 3 && canvas().size() != QSize(1200, 800); ++k) {
            plot->resize(plot->width() + 1200 - canvas().width(), plot->height() + 800 - canvas().height());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(canvas().size(), QSize(1200, 800));
        ASSERT_TRUE(Utilities::useErrorBars);
        ASSERT_EQ(canvas().mLines.size(), 101u);
    }

    // What the screen shows now.
    QImage screen()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return canvas().grab().toImage();
    }

    // A Control-drag from one corner to the other, which zooms onto that rectangle; the release is
    // no second click.
    void zoom(QPointF from, QPointF to)
    {
        SectionCanvas& c = canvas();
        c.lastUpTicks = 0;
        QMouseEvent press(QEvent::MouseButtonPress, from, c.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QCoreApplication::sendEvent(&c, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, to, c.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::ControlModifier);
        QCoreApplication::sendEvent(&c, &release);
    }

    // What a full repaint shows.
    QImage repainted()
    {
        canvas().Refresh(true);
        return screen();
    }

    // Every cell of the data window's table.
    std::vector<QString> tableCells() const
    {
        const fw::ListBox& box = *data->DataListBox();
        std::vector<QString> cells;
        for (int r = 0; r < box.rowCount(); ++r)
            for (int c = 0; c < box.columnCount(); ++c)
                cells.push_back(box.cell(r, c));
        return cells;
    }

    QTemporaryDir dir;
    DataWindow* data = nullptr;
    QString observedPath;
};

// The markers and error bars inside the plot box, whole and zoomed, pixel for pixel as the
// canvas drew them when each point was stamped in full, one after the other (the pictures in the
// test data). The box holds no text, so the pictures do not depend on the fonts.
TEST_F(LargePlotTest, MarkersAndErrorBarsKeepTheirPixels)
{
    SectionCanvas& c = canvas();
    for (const char* state : {"whole", "zoomed"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "zoomed") {
            zoom(QPointF(300, 200), QPointF(700, 600));
            ASSERT_FALSE(c.unzoomed);
        }
        repainted();
        const QRect box =
            QRect(QPoint(std::max(c.x_bottom + 1, 0), std::max(c.y_top + 1, 0)),
                  QPoint(std::min(c.x_top - 1, c.width() - 1), std::min(c.y_bottom - 1, c.height() - 1)));
        const QImage inside = c.offscreenPicture.copy(box).convertToFormat(QImage::Format_RGB32);
        const QString path =
            QStringLiteral(QUORVEL_TEST_DATA_DIR "/files/largeplot-%1.png").arg(QLatin1String(state));
        if (qEnvironmentVariableIsSet("QUORVEL_WRITE_PICTURES")) {
            inside.save(path);
            continue;
        }
        const QImage expected(path);
        ASSERT_FALSE(expected.isNull()) << path.toStdString();
        EXPECT_EQ(differingPixels(inside, expected), 0);
    }
}

TEST_F(LargePlotTest, DragStepsZoomAndScrollingLeaveWhatAFullRepaintShows)
{
    SectionCanvas& c = canvas();
    const QImage first = screen();
    EXPECT_EQ(differingPixels(first, repainted()), 0); // the picture drawn again in place

    // A line fit among others, dragged by its middle in a few steps, then by its right handle.
    LineThing& line = *c.mLines[2 * 40 - 1];
    int x = line.x, y = line.y;
    mouse(&c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(c.LineEditing, c.mLines[2 * 40 - 1]);
    for (auto [dx, dy] : {std::pair{7, -11}, {5, -3}, {-2, 9}, {13, 4}}) {
        x += dx;
        y += dy;
        mouse(&c, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(differingPixels(screen(), repainted()), 0);
    }
    mouse(&c, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    x = c.EditHandles[1]->x;
    y = c.EditHandles[1]->y;
    mouse(&c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    for (auto [dx, dy] : {std::pair{-9, 14}, {-30, 2}}) {
        x += dx;
        y += dy;
        mouse(&c, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(differingPixels(screen(), repainted()), 0);
    }
    mouse(&c, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);

    // A zoom, then scroll steps in both directions.
    zoom(QPointF(200, 150), QPointF(500, 450));
    ASSERT_FALSE(c.unzoomed);
    EXPECT_EQ(differingPixels(screen(), repainted()), 0);
    for (int k = 0; k < 3; ++k) {
        plot->HorzScrollBar()->setValue(plot->HorzScrollBar()->value() + 37);
        EXPECT_EQ(differingPixels(screen(), repainted()), 0);
        plot->VertScrollBar()->setValue(plot->VertScrollBar()->value() + 23);
        EXPECT_EQ(differingPixels(screen(), repainted()), 0);
    }
}

} // namespace

namespace {

// Resizing the window lays the plot out again at the new size, whole and zoomed: what the resize
// paints is what a full repaint paints, the scroll bars have the ranges of the new size, and back
// at the first size the plot box is as it was.
// Another file read over the one shown replaces every time and error (the geophones it leaves out
// lose theirs), and reading the first again brings back its table and its plot, pixel for pixel.
TEST_F(LargePlotTest, ReadingAnotherFileAndBackShowsTheFirstAgain)
{
    const QImage first = repainted();
    const std::vector<QString> cells = tableCells();
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "NumberGeophones,3000\nShotOffset,10\nGeophoneSpacing,10\n";
    for (int p = 2; p <= 3000; p += 2)
        text += "Time," + QByteArray::number(p) + "," + QByteArray::number(20 + p * 0.01) + ",2," +
                QByteArray::number(60 - p * 0.01) + ",4\n";
    f.write(text);
    f.close();

    data->OpenData(other);
    const fw::ListBox& box = *data->DataListBox();
    ASSERT_EQ(box.rowCount(), 3000);
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(box.cell(0, c), QString()) << c;
        EXPECT_NE(box.cell(1, c), QString()) << c;
    }
    EXPECT_EQ(box.cell(1, 4), QStringLiteral("4"));
    EXPECT_GT(differingPixels(screen(), first), 0);

    data->OpenData(observedPath);
    EXPECT_EQ(tableCells(), cells);
    EXPECT_EQ(differingPixels(screen(), first), 0);
    EXPECT_EQ(differingPixels(repainted(), first), 0);
}

TEST_F(LargePlotTest, ResizesPaintWhatAFullRepaintShows)
{
    SectionCanvas& c = canvas();
    const QSize windowSize = plot->size();
    const QImage first = repainted();
    for (const QSize by : {QSize(-10, -10), QSize(-37, 23), QSize(0, 0)}) {
        SCOPED_TRACE(testing::Message() << by.width() << "," << by.height());
        plot->resize(windowSize + by);
        const QImage shown = screen();
        ASSERT_EQ(shown.size(), QSize(1200, 800) + by);
        EXPECT_EQ(c.scWidth, c.width());
        EXPECT_EQ(c.scHeight, c.height());
        EXPECT_EQ(plot->VertScrollBar()->maximum(), 0);
        EXPECT_EQ(plot->VertScrollBar()->pageStep(), toPixel(0.7 * c.height()));
        EXPECT_EQ(plot->HorzScrollBar()->pageStep(), toPixel(0.7 * c.width()));
        EXPECT_EQ(differingPixels(shown, repainted()), 0);
    }
    EXPECT_EQ(differingPixels(screen(), first), 0);

    // Zoomed, the content keeps its size and the bars follow the view.
    zoom(QPointF(200, 150), QPointF(500, 450));
    ASSERT_FALSE(c.unzoomed);
    screen();
    const int contentWidth = c.scWidth;
    plot->resize(windowSize - QSize(10, 10));
    const QImage zoomed = screen();
    EXPECT_EQ(c.scWidth, contentWidth);
    EXPECT_EQ(plot->HorzScrollBar()->maximum(), c.scWidth - c.width());
    EXPECT_EQ(differingPixels(zoomed, repainted()), 0);
}

// A window resized by a few pixels draws its new pictures in the memory of the ones it had:
// memory written for the first time is many times slower to paint into.
TEST_F(LargePlotTest, ResizesDrawInTheMemoryOfTheFormerPictures)
{
    SectionCanvas& c = canvas();
    const QSize windowSize = plot->size();
    screen();
    std::set<const uchar*> used = {c.mBuffer.constBits(), c.offscreenPicture.constBits()};
    ASSERT_EQ(used.size(), 2u);
    for (const QSize by : {QSize(8, 6), QSize(-10, -10), QSize(14, 12), QSize(0, 0)}) {
        SCOPED_TRACE(testing::Message() << by.width() << "," << by.height());
        plot->resize(windowSize + by);
        const QImage shown = screen();
        ASSERT_EQ(shown.size(), QSize(1200, 800) + by);
        ASSERT_EQ(c.mBuffer.size(), shown.size());
        ASSERT_EQ(c.offscreenPicture.size(), shown.size());
        EXPECT_EQ(used.count(c.mBuffer.constBits()), 1u);
        EXPECT_EQ(used.count(c.offscreenPicture.constBits()), 1u);
        EXPECT_EQ(differingPixels(shown, repainted()), 0);
    }
}

// Drawing the plot anew takes most of a frame at full scale. It is composed in a turn of its own,
// the window system answered before the drawing and again before the new picture goes up: after a
// resize (whose paint, asked for at once, shows the picture shown before) and after a command.
TEST_F(LargePlotTest, FullPaintsAreDrawnBetweenAnswersToTheWindowSystem)
{
    SectionCanvas& c = canvas();
    screen();
    std::vector<std::string> log;
    struct Watch {
        Watch(SectionCanvas& canvas, std::vector<std::string>& log) : c(canvas)
        {
            SectionCanvas::composeAheadAlways = true;
            fw::setCommandTurnObserver([&log] { log.emplace_back("turn"); });
            c.onPaint = [&log](fw::Graphics&) { log.emplace_back("draw"); };
        }
        ~Watch()
        {
            SectionCanvas::composeAheadAlways = false;
            fw::setCommandTurnObserver({});
            c.onPaint = nullptr;
        }
        SectionCanvas& c;
    };
    auto watch = std::make_unique<Watch>(c, log);
    const auto settle = [&] {
        for (int k = 0; k < 4; ++k)
            QCoreApplication::processEvents();
    };
    // Before the drawing, halfway through the points (a plot of thousands), and before the picture
    // goes up.
    const std::vector<std::string> drawnBetweenTurns{"turn", "turn", "turn", "turn", "draw", "turn", "turn"};

    const QSize before = c.size();
    plot->resize(plot->size() + QSize(12, 8));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); // the paint asked for at once
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(c.offscreenPicture.size(), before);
    settle();
    EXPECT_EQ(log, drawnBetweenTurns);
    EXPECT_EQ(c.offscreenPicture.size(), before + QSize(12, 8));
    const QImage resized = c.mBuffer.copy();

    log.clear();
    zoom(QPointF(300, 200), QPointF(700, 600));
    ASSERT_FALSE(c.unzoomed);
    EXPECT_TRUE(log.empty());
    settle();
    EXPECT_EQ(log, drawnBetweenTurns);
    const QImage zoomed = c.mBuffer.copy();
    EXPECT_GT(differingPixels(zoomed, resized), 0);

    watch.reset();
    EXPECT_EQ(differingPixels(zoomed, repainted()), 0);
}

// A plot of many points composed ahead answers the window system halfway through its points as
// well. The picture is the same as one drawn in a stretch; a window resized in that turn has its
// plot drawn again at the new size, and the picture begun at the old one is never shown.
TEST_F(LargePlotTest, ATurnHalfwayThroughThePointsLeavesThePictureAsDrawnWhole)
{
    SectionCanvas& c = canvas();
    screen();
    const QImage whole = repainted();
    const QImage wholePicture = c.offscreenPicture.copy();
    std::vector<std::string> log;
    std::function<void()> inTurn;
    struct Watch {
        Watch(std::vector<std::string>& log, std::function<void()>& inTurn)
        {
            SectionCanvas::composeAheadAlways = true;
            SectionCanvas::turnInComposeFrom = 1;
            fw::setCommandTurnObserver([&log, &inTurn] {
                log.emplace_back("turn");
                if (log.size() == 3 && inTurn)
                    inTurn();
            });
        }
        ~Watch()
        {
            SectionCanvas::composeAheadAlways = false;
            SectionCanvas::turnInComposeFrom = 8192;
            fw::setCommandTurnObserver({});
        }
    };
    auto watch = std::make_unique<Watch>(log, inTurn);
    const auto settle = [&] {
        for (int k = 0; k < 6; ++k)
            QCoreApplication::processEvents();
    };

    c.Refresh(true);
    settle();
    // Before the drawing, halfway through the points, and before the picture goes up.
    EXPECT_EQ(log, std::vector<std::string>(6, "turn"));
    EXPECT_EQ(differingPixels(c.offscreenPicture, wholePicture), 0);
    EXPECT_EQ(differingPixels(screen(), whole), 0);

    // Changed in that turn: resized, or its points drawn in another colour.
    const QColor colour = c.ColorVis;
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resized" : "recoloured");
        watch.reset();
        watch = std::make_unique<Watch>(log, inTurn);
        log.clear();
        const QSize before = c.size();
        inTurn = [&] {
            if (resize) {
                plot->resize(plot->size() + QSize(12, 8));
            } else {
                c.ColorVis = QColor(Qt::green);
                c.Refresh(true);
            }
        };
        c.Refresh(true);
        settle();
        EXPECT_GT(log.size(), 6u); // drawn again
        EXPECT_EQ(c.size() != before, resize);
        EXPECT_EQ(c.offscreenPicture.size(), c.size());
        const QImage shown = c.mBuffer.copy();
        watch.reset();
        EXPECT_EQ(differingPixels(shown, repainted()), 0);
    }
    c.ColorVis = colour;
}

} // namespace
