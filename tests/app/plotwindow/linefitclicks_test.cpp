// Clicking and dragging line fits through the real plot canvas, with press and release delivered
// together as a quick click gives them: a click selects a line and changes nothing, a drag edits it,
// the model window's status tells the truth about its times, and one click runs Model from Plot.
#include "plotfixture.h"

#include "app/shell/unixbutton.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

class LineFitClicks : public PlotWindowTest {
  protected:
    void SetUp() override
    {
        PlotWindowTest::SetUp();
        dippingModel();
        model->CalcButton_Action();
        ASSERT_NE(openPlot(), nullptr);
        canvas().Refresh(true);
        QApplication::processEvents();
        QApplication::setActiveWindow(plot);
    }

    void clickCanvas(int x, int y) { QTest::mouseClick(&canvas(), Qt::LeftButton, {}, QPoint(x, y)); }

    // A release soon after another one at the same place is a double click: the drags here come one
    // after another much faster than a hand makes them.
    void dragLine(LineThing& l, int dx, int dy)
    {
        canvas().lastUpTicks = -1000;
        PlotWindowTest::dragLine(l, dx, dy);
    }

    LineThing& line(int i) { return *canvas().mLines[static_cast<std::size_t>(i)]; }

    static std::array<double, 4> ends(const LineThing& l)
    {
        return {l.x_raw_left, l.y_raw_left, l.x_raw_right, l.y_raw_right};
    }

    std::string status() const { return model->StatusText()->text().toStdString(); }
};

TEST_F(LineFitClicks, ClickingALineWithoutDraggingChangesNothing)
{
    ASSERT_GE(canvas().mLines.size(), 4u);
    // A place on the plot away from every line.
    QPoint empty;
    for (int y = 10; y < canvas().height() && empty.isNull(); y += 7)
        for (int x = 10; x < canvas().width() && empty.isNull(); x += 7)
            if (!canvas().LineHit(x, y))
                empty = QPoint(x, y);
    ASSERT_FALSE(empty.isNull());
    const std::string statusBefore = status();

    for (int i = 1; i < static_cast<int>(canvas().mLines.size()); ++i) {
        SCOPED_TRACE(i);
        const std::array<double, 4> before = ends(line(i));
        clickCanvas(line(i).x, line(i).y);
        ASSERT_EQ(canvas().LineEditing.get(), &line(i)) << "the click selects the line";
        clickCanvas(empty.x(), empty.y());
        clickCanvas(line(i).x, line(i).y);
        EXPECT_EQ(ends(line(i)), before);
        EXPECT_EQ(status(), statusBefore);
        EXPECT_TRUE(canvas().isChanged) << "the lines as they stand are offered to Model from Plot";
    }

    // A drag still edits the line it moves.
    const std::array<double, 4> before = ends(line(2));
    dragLine(line(2), 0, 15);
    EXPECT_NE(ends(line(2)), before);
    EXPECT_EQ(status(), "Model produced times, plot edited");
}

TEST_F(LineFitClicks, ADragKeepsSayingThatTheModelIsNotYetCalculated)
{
    // A new shot offset, not calculated: the plot's times belong to the old spread.
    QApplication::setActiveWindow(model);
    QTest::mouseClick(model->EditShotOffset(), Qt::LeftButton);
    model->EditShotOffset()->selectAll();
    QTest::keyClicks(model->EditShotOffset(), QStringLiteral("7"));
    QTest::keyClick(model->EditShotOffset(), Qt::Key_Tab);
    QApplication::sendPostedEvents();
    ASSERT_EQ(model->model.shotOffset, 7);
    QApplication::setActiveWindow(plot);
    ASSERT_EQ(status(), "Model not yet calculated");
    dragLine(line(2), 0, 15);
    EXPECT_EQ(status(), "Model not yet calculated");

    // Once calculated, a drag edits the plot of the times the model produced.
    model->CalcButton_Action();
    dragLine(line(2), 0, 15);
    EXPECT_EQ(status(), "Model produced times, plot edited");
}

// A line moved whole keeps its apparent velocity wherever it goes: dragged up by its middle until an end
// passes above the plot's top, where it is cut at the frame, and back. Moved back to where it started, it
// reads as it did before.
TEST_F(LineFitClicks, ALineMovedWholeKeepsItsApparentVelocity)
{
    const auto readout = [&] { return plot->InfoText()->text(); };
    const auto velocity = [&] { return readout().section(QStringLiteral(" Interc."), 0, 0).toStdString(); };
    ASSERT_GE(canvas().mLines.size(), 3u);
    for (int i = 1; i < static_cast<int>(canvas().mLines.size()); ++i) {
        LineThing& l = line(i);
        SCOPED_TRACE(l.label);
        const int x0 = l.x, y0 = l.y;
        // The readout of the line as laid, from hovering it.
        mouse(&canvas(), QEvent::MouseMove, 1, 1, Qt::NoButton, Qt::NoButton);
        mouse(&canvas(), QEvent::MouseMove, x0, y0, Qt::NoButton, Qt::NoButton);
        const QString laid = readout();
        ASSERT_TRUE(laid.startsWith(QStringLiteral("App. Vel.="))) << laid.toStdString();
        const std::string laidVelocity = laid.section(QStringLiteral(" Interc."), 0, 0).toStdString();
        const std::array<double, 4> start = ends(l);

        // In one press: up in steps until an end lies 20 pixels above the top, then back down.
        canvas().lastUpTicks = -1000;
        mouse(&canvas(), QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(canvas().LineEditing.get(), &l);
        int y = y0;
        while (std::min(l.y_left, l.y_right) > canvas().y_top - 20) {
            y -= 7;
            mouse(&canvas(), QEvent::MouseMove, x0, y, Qt::NoButton, Qt::LeftButton);
            ASSERT_EQ(velocity(), laidVelocity) << "at y " << y;
        }
        ASSERT_LT(std::min(l.y_left, l.y_right), canvas().y_top);
        const int top = y;
        while (y < y0) {
            y = std::min(y + 5, y0);
            mouse(&canvas(), QEvent::MouseMove, x0, y, Qt::NoButton, Qt::LeftButton);
            ASSERT_EQ(velocity(), laidVelocity) << "at y " << y;
        }
        mouse(&canvas(), QEvent::MouseButtonRelease, x0, y0, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(ends(l), start);
        EXPECT_EQ(readout().toStdString(), laid.toStdString());

        // In two drags, each released: up across the edge, then back.
        dragLine(l, 0, top - y0);
        EXPECT_EQ(velocity(), laidVelocity);
        EXPECT_NE(readout(), laid) << "the intercept moved with the line";
        dragLine(l, 0, y0 - top);
        EXPECT_EQ(readout().toStdString(), laid.toStdString());
        EXPECT_EQ(l.y, y0);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(ends(l)[k], start[k], 1e-12 * std::max(1.0, std::fabs(start[k]))) << k;
    }
}

// Without a window manager the model window becomes active only after the click on it has been
// handled: the button must already be enabled when the drag ends, or the first click is lost.
TEST_F(LineFitClicks, OneClickRunsModelFromPlotAfterADrag)
{
    QTest::mouseClick(model->FromPlotButton(), Qt::LeftButton);
    ASSERT_FALSE(model->FromPlotButton()->isEnabled()) << "Model from Plot ran";
    QApplication::setActiveWindow(plot);

    dragLine(line(2), 0, 10);
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());
    QTest::mouseClick(model->FromPlotButton(), Qt::LeftButton);
    EXPECT_EQ(status(), "Model derived from plot lines produced times and curves ");
    EXPECT_FALSE(model->FromPlotButton()->isEnabled());
}

} // namespace
