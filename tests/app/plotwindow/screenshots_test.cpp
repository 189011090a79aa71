// Pictures of the plot window to look at: the start model, a dipping three-layer model, reduced
// times in km and s, and a dragged line fit with its readout.
#include "plotfixture.h"

#include "app/datawindow/datawindow.h"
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

    // Observed times with error bars beside the model's, back in m and ms.
    Utilities::UseReduction = false;
    plot->_Unitsmetersm_Action();
    plot->_Unitsmillisecondsms_Action();
    model->calculateTimes(); // what confirming the preferences does
    Utilities::useErrorBars = true;
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->changeErrorsView();
    for (int r = 0; r < 10; ++r) {
        const geophone& g = model->model.phones[static_cast<std::size_t>(r + 1)];
        data->DataListBox()->setCell(r, 1, QString::number(g.forwardTime * 1000 + (r % 3 - 1) * 1.5));
        data->DataListBox()->setCell(r, 2, QStringLiteral("2"));
        if (r != 4)
            data->DataListBox()->setCell(r, data->revTimeColumn, QString::number(g.reverseTime * 1000 + 1));
        data->DataListBox()->setCell(r, 4, QStringLiteral("1.5"));
    }
    data->DataListBox_Change();
    plot->bringToFront();
    EXPECT_EQ(canvas().xd_Data.size(), 43u);
    EXPECT_GT(QFileInfo(test::grabToPng(plot, QStringLiteral("plotwindow-observed"))).size(), 0);
    script.answerButton(QStringLiteral("Don't Save"));
}
