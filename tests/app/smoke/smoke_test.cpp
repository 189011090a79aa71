// The program's main path, end to end: started, it shows the start model; Update computes its
// times; Window > Plot draws them; Quit asks about the unsaved model and ends the program.
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/app.h"
#include "app/shell/unixbutton.h"
#include "core/text/numbertext.h"
#include "framework/folders.h"
#include "framework/listbox.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"
#include "support/printedpage.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvel;

TEST(Smoke, StartComputePlotAndQuit)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
    fw::ScriptedDialogs script;
    auto app = std::make_unique<App>();
    int quits = 0;
    app->setTerminateFunction([&quits] { ++quits; });
    ModelTable::savePrefs = [] {};
    app->start();

    ModelTable* model = ModelTable::existingDefaultWindow();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isVisible());
    EXPECT_GE(model->ListBox1()->rowCount(), 1) << "the start model's layers";

    model->CalcButton()->click();
    EXPECT_EQ(model->StatusText()->text(), "Model shown produced times and curves");
    const fw::ListBox& times = *model->TimesListBox();
    ASSERT_EQ(times.rowCount(), model->model.numGeophone);
    for (int row = 0; row < times.rowCount(); ++row)
        EXPECT_GT(textToNumber(times.cell(row, 2).toStdString()), 0) << "a first-arrival time, row " << row;

    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    PlotWindow* plot = model->myPlotWindow;
    ASSERT_NE(plot, nullptr);
    SectionCanvas& canvas = *plot->myPlotCanvas();
    // The reverse times are drawn in the selection colour inside the plot's frame.
    const QImage shot = test::grabToPng(&canvas, QStringLiteral("smoke-plot"));
    const QRect frame(QPoint(canvas.x_bottom, canvas.y_top), QPoint(canvas.x_top, canvas.y_bottom));
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_GT(test::colourArea(shot.copy(frame), canvas.ColorSel).count, 0);

    script.answerButton(QStringLiteral("Don't Save"));
    EXPECT_TRUE(app->quit());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(script.unanswered().empty());
    test::closeProgram(app);
}
