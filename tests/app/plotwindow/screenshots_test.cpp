// Pictures of the plot window to look at: the start model, a dipping three-layer model, reduced
// times in km and s, and a dragged line fit with its readout.
#include "plotfixture.h"

#include "support/screenshot.h"

#include <QFileInfo>
#include <QLabel>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

TEST_F(PlotWindowTest, Screenshots)
{
    openPlot();
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-start"))).size(), 0);

    dippingModel();
    model->calculateTimes();
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-dipping"))).size(), 0);

    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    plot->_Unitskilometers_Action();
    plot->_Unitssecondss_Action();
    plot->_Unitskms_Action();
    model->calculateTimes();
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-reduced-km-s"))).size(), 0);

    LineThing& line = *canvas().mLines[3];
    dragLine(line, 10, -25);
    mouse(&canvas(), QEvent::MouseMove, line.x, line.y, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=")));
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-dragged"))).size(), 0);
    canvas().Refresh(true);
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-dragged-repainted"))).size(), 0);
}
