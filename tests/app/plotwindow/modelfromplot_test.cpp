// Model from Plot and the line fits through the real model and plot windows: every result is the
// model the lines describe or a refusal with a message, and the model window's caution, buttons
// and status describe the model it then holds.
#include "plotfixture.h"

#include "app/datawindow/datawindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/unixbutton.h"
#include "framework/imagewell.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <optional>
#include <vector>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

class ModelFromPlot : public PlotWindowTest {
  protected:
    // A click on the plot canvas at a pixel (press and release without moving).
    void click(int x, int y)
    {
        mouse(&canvas(), QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    }

    // The user clicks a line fit (which changes nothing) and goes back to the model window, whose Model from
    // Plot the opened plot offers.
    void clickLineAndReturn(int index)
    {
        const LineThing& line = *canvas().mLines[static_cast<std::size_t>(index)];
        click(line.x, line.y);
        QApplication::setActiveWindow(plot);
        QApplication::setActiveWindow(model);
    }

    // Sets a layer table cell as the user types it (row from 0, column 1 thickness, 2 velocity).
    void typeCell(int row, int column, const QString& text)
    {
        model->ListBox1()->setCell(row, column, text);
        model->ListBox1_CellAction(row, column);
    }

    QString layerCell(int row, int column) const { return model->ListBox1()->cell(row, column); }

    std::vector<QString> messages() const
    {
        std::vector<QString> texts;
        for (const auto& a : script.asked())
            texts.push_back(a.text);
        return texts;
    }
};

} // namespace

TEST_F(ModelFromPlot, AfterAddLayerTheResultHasTheLayersOfTheLines)
{
    dippingModel();
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    plot = model->myPlotWindow;
    const std::vector<layer> before = model->model.layers;

    model->AddLayerButton()->click(); // four layers in the model, still three on the plot
    ASSERT_EQ(model->model.layerCount(), 4);
    clickLineAndReturn(3);
    ASSERT_TRUE(model->FromPlotButton()->isEnabled());
    model->FromPlotButton()->click();

    EXPECT_TRUE(script.asked().empty());
    ASSERT_EQ(model->model.layerCount(), 3);
    ASSERT_EQ(model->ListBox1()->rowCount(), 3);
    // The lines laid for the model give it back, to within the plot's pixels.
    for (int k = 1; k <= 3; ++k) {
        const double v = before[static_cast<std::size_t>(k)].velocity;
        EXPECT_NEAR(model->model.layers[static_cast<std::size_t>(k)].velocity, v, 0.01 * v) << k;
    }
    EXPECT_NEAR(model->model.layers[2].thickness, 15, 1);
    EXPECT_NE(model->model.layers[3].velocity, 0);
    EXPECT_EQ(layerCell(2, 1), QStringLiteral("infinite"));
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(layerCell(row, 1).contains(QStringLiteral("90000"))) << row;
    EXPECT_EQ(model->StatusText()->text(),
              QStringLiteral("Model derived from plot lines produced times and curves "));
    // The new lines are those of the three layers, each starting on the plot, none from a 9e10 m layer.
    ASSERT_EQ(canvas().mLines.size(), 7u);
}

// Delete Layer is enabled after Model from Plot exactly when the model it gave has a layer to spare,
// whatever the button showed before.
TEST_F(ModelFromPlot, DeleteLayerIsEnabledExactlyWhenTheResultHasMoreThanOneLayer)
{
    // The lines of a one-layer model; a layer added since enabled the button.
    setLayers({{0, 600, 0}});
    openPlot();
    model->AddLayerButton()->click();
    ASSERT_EQ(model->model.layerCount(), 2);
    ASSERT_TRUE(model->DeleteLayerButton()->isEnabled());
    ASSERT_TRUE(model->FromPlotButton()->isEnabled());
    model->FromPlotButton()->click();
    ASSERT_TRUE(script.asked().empty());
    ASSERT_EQ(model->model.layerCount(), 1);
    EXPECT_FALSE(model->DeleteLayerButton()->isEnabled());

    // The lines of three layers, laid by Update; the button still shows the one-layer model.
    dippingModel();
    model->CalcButton()->click();
    ASSERT_FALSE(model->DeleteLayerButton()->isEnabled());
    clickLineAndReturn(3);
    ASSERT_TRUE(model->FromPlotButton()->isEnabled());
    model->FromPlotButton()->click();
    ASSERT_TRUE(script.asked().empty());
    ASSERT_EQ(model->model.layerCount(), 3);
    EXPECT_TRUE(model->DeleteLayerButton()->isEnabled());
}

// A model made from the plot is a model no file holds: it is marked unsaved and Quit offers to save it.
TEST_F(ModelFromPlot, TheModelMadeFromThePlotIsOfferedForSavingOnQuit)
{
    dippingModel();
    openPlot();
    model->setChanged(false); // as just after a save
    ASSERT_TRUE(model->FromPlotButton()->isEnabled());
    model->FromPlotButton()->click();
    ASSERT_TRUE(script.asked().empty());
    EXPECT_TRUE(model->isChanged());
    EXPECT_TRUE(model->isWindowModified());
    EXPECT_FALSE(model->CalcButton()->isEnabled());

    script.answerButton(QStringLiteral("Cancel Quit"));
    app->handleMenuItem(QStringLiteral("FileQuit"));
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              QStringLiteral("Do you want to save changes to the model before closing?"));
}

TEST_F(ModelFromPlot, LinesLaidForAnotherSpreadAreRefused)
{
    dippingModel();
    openPlot();
    const std::vector<layer> before = model->model.layers;

    // A new shot offset typed without Update: the lines still belong to the old reverse shot.
    model->EditShotOffset()->setText(QStringLiteral("8"));
    model->EditShotOffset_LostFocus();
    model->FromPlotButton()->click();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith(
        QStringLiteral("The line fits were laid for another spread of geophones.")));
    ASSERT_EQ(model->model.layers.size(), before.size());
    for (std::size_t k = 1; k < before.size(); ++k) {
        EXPECT_EQ(model->model.layers[k].velocity, before[k].velocity) << k;
        EXPECT_EQ(model->model.layers[k].thickness, before[k].thickness) << k;
    }
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());

    // The same with the spacing and the geophone count; Update lays the lines for the new spread.
    model->EditGeophoneSpace()->setText(QStringLiteral("7"));
    model->EditGeophoneSpace_LostFocus();
    model->FromPlotButton()->click();
    model->EditNumGeophones()->setText(QStringLiteral("14"));
    model->EditNumGeophones_LostFocus();
    model->FromPlotButton()->click();
    EXPECT_EQ(script.asked().size(), 3u);

    script.clear();
    model->CalcButton()->click();
    model->FromPlotButton()->click();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(model->StatusText()->text(),
              QStringLiteral("Model derived from plot lines produced times and curves "));
    for (std::size_t k = 1; k < before.size(); ++k)
        EXPECT_NEAR(model->model.layers[k].velocity, before[k].velocity, 1e-6 * before[k].velocity) << k;
}

TEST_F(ModelFromPlot, ReducedPlotInvertsItsUntouchedLines)
{
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 3000;
    openPlot();
    setLayers({{2, 500, 0}, {0, 6000, 0}});
    model->CalcButton_Action();
    // On this plot the refractor's reduced times at the far shot are far below its intercept.
    ASSERT_LT(canvas().mLines[3]->TrueIntercept(110), canvas().mLines[3]->TrueIntercept(0));

    model->FromPlotButton_Action();
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(model->StatusText()->text(),
              QStringLiteral("Model derived from plot lines produced times and curves "));
    ASSERT_EQ(model->model.layerCount(), 2);
    EXPECT_NEAR(model->model.layers[1].velocity, 500, 1e-6);
    EXPECT_NEAR(model->model.layers[1].thickness, 2, 1e-9);
    EXPECT_NEAR(model->model.layers[2].velocity, 6000, 1e-6);
}

TEST_F(ModelFromPlot, SlowerLayerLinesNeverLieOnAnotherLayersLines)
{
    openPlot();
    setLayers({{100, 1000, 0}, {50, 500, 0}, {0, 3000, 0}});
    script.answerButton(QStringLiteral("OK")); // its lines lie above the plot: the notice says so
    model->CalcButton_Action();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.contains(QStringLiteral("will not show on the current plot")));
    for (int k : {3, 4}) {
        const LineThing& slow = *canvas().mLines[static_cast<std::size_t>(k)];
        const LineThing& top = *canvas().mLines[static_cast<std::size_t>(k - 2)];
        EXPECT_FALSE(slow.x_raw_left == top.x_raw_left && slow.y_raw_left == top.y_raw_left &&
                     slow.x_raw_right == top.x_raw_right && slow.y_raw_right == top.y_raw_right)
            << slow.label;
        EXPECT_NEAR(std::fabs(slow.trueSlope()), 2, 1e-9) << slow.label; // 1 / 500 m/s in ms per m
    }

    // The lines describe a velocity that decreases with depth: refused with the message that says so.
    script.clear();
    const std::vector<layer> before = model->model.layers;
    model->FromPlotButton_Action();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith(
        QStringLiteral("You have apparent velocities decreasing with depth into layer 2.")));
    EXPECT_EQ(model->model.layers[2].velocity, before[2].velocity);
}

TEST_F(ModelFromPlot, CautionFollowsTheModelAfterEveryCommand)
{
    dippingModel();
    openPlot();
    // Layer 2 typed slower than layer 1: the caution shows.
    typeCell(1, 2, QStringLiteral("400"));
    ASSERT_TRUE(model->CautionBox()->isVisibleTo(model));

    // Model from Plot on the lines of the sound model: the caution goes, its text says the model is clean.
    model->FromPlotButton()->click();
    EXPECT_NEAR(model->model.layers[2].velocity, 1800, 1e-6);
    EXPECT_FALSE(model->CautionBox()->isVisibleTo(model));
    EXPECT_FALSE(model->isAlerted());
    script.answerOk();
    model->CautionBox_MouseDown();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              QStringLiteral("Model is now free of crossing boundaries and velocity inversions"));

    // Opening a file of 3000 over 1000 m/s shows the caution; a clean file then hides it.
    QTemporaryDir dir;
    const auto write = [&](const QString& name, double v1, double v2) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream(&file) << "NumberGeophones,10\nShotOffset,5\nGeophoneSpacing,10\nLayer,1,10," << v1
                           << ",0\nLayer,2,90000000000," << v2 << ",0\n";
        return path;
    };
    script.clear();
    script.answerFile(write(QStringLiteral("inverted.txt"), 3000, 1000));
    script.answerButton(QStringLiteral("Don't Save")); // the derived model is unsaved
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(model->model.layers[2].velocity, 1000);
    EXPECT_TRUE(model->CautionBox()->isVisibleTo(model));
    script.answerOk();
    model->CautionBox_MouseDown();
    EXPECT_EQ(script.asked().back().text,
              QStringLiteral("Velocity decreases with depth at some point; a spurious "
                             "line for the hidden layer will be on any plot"));

    script.answerFile(write(QStringLiteral("clean.txt"), 1000, 3000));
    script.answerButton(QStringLiteral("Don't Save")); // a read model is marked changed too
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(model->model.layers[2].velocity, 3000);
    EXPECT_FALSE(model->CautionBox()->isVisibleTo(model));
    EXPECT_FALSE(model->isAlerted());
}

TEST_F(ModelFromPlot, ALineWhoseEndsAreDraggedTogetherStaysSelectableAndReadsInWords)
{
    openPlot();
    canvas().Refresh(true);
    QApplication::processEvents();
    LineThing& line = *canvas().mLines[1]; // 1F
    click(line.x, line.y);
    ASSERT_EQ(canvas().LineEditing.get(), &line);

    // The right handle dragged onto the left one.
    const int lx = line.x_left, ly = line.y_left;
    mouse(&canvas(), QEvent::MouseButtonPress, line.x_right, line.y_right, Qt::LeftButton, Qt::LeftButton);
    mouse(&canvas(), QEvent::MouseMove, (line.x_right + lx) / 2, (line.y_right + ly) / 2, Qt::NoButton,
          Qt::LeftButton);
    mouse(&canvas(), QEvent::MouseMove, lx, ly, Qt::NoButton, Qt::LeftButton);
    mouse(&canvas(), QEvent::MouseButtonRelease, lx, ly, Qt::LeftButton, Qt::NoButton);
    const QString readout = plot->InfoText()->text();
    EXPECT_TRUE(readout.startsWith(QStringLiteral("App. Vel.="))) << readout.toStdString();
    for (const char* word : {"nan", "inf "})
        EXPECT_FALSE(readout.contains(QLatin1String(word), Qt::CaseInsensitive)) << readout.toStdString();
    EXPECT_FALSE(line.x_left == line.x_right && line.y_left == line.y_right);

    // Deselected by a click elsewhere, the short line can be clicked again.
    click(canvas().width() - 5, 5);
    ASSERT_EQ(canvas().LineEditing, nullptr);
    click(line.x, line.y);
    EXPECT_EQ(canvas().LineEditing.get(), &line);

    // A level line reads as an infinite apparent velocity; a line with no time at the shot reads so.
    const struct {
        double appVel, intercept;
        const char* text;
    } cases[] = {
        {std::numeric_limits<double>::infinity(), 5, "App. Vel.=infinite Interc.="},
        {-std::numeric_limits<double>::infinity(), 5, "App. Vel.=infinite Interc.="},
        {std::nan(""), std::nan(""), "App. Vel.=undefined Interc.=undefined"},
        {0, std::numeric_limits<double>::infinity(), "App. Vel.=0 m/s Interc.=undefined"},
    };
    for (const auto& c : cases) {
        plot->myPlotCanvas_message(lineMessage(c.appVel, c.intercept));
        const QString want =
            QString::fromLatin1(c.text).replace(QStringLiteral("=0 "), "=" + model->formattedString(0) + " ");
        EXPECT_TRUE(plot->InfoText()->text().startsWith(want)) << plot->InfoText()->text().toStdString();
    }
}

TEST_F(ModelFromPlot, ViewTogglesAfterACountChangeKeepThePlotsMarkers)
{
    openPlot();
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->DataListBox()->setCell(3, 1, QStringLiteral("12.5"));
    data->DataListBox_Change();
    data->changed = false;
    ASSERT_EQ(canvas().points->xd_Data.size(), 43u);

    // 30 typed in "Number of geophones" without Update: the plot still shows ten geophones.
    model->EditNumGeophones()->setText(QStringLiteral("30"));
    model->EditNumGeophones_LostFocus();
    ASSERT_EQ(model->model.numGeophone, 30);
    const auto expectTenGeophones = [&](int modelMarker, int forwardObs, int reverseObs) {
        const SectionCanvas& c = canvas();
        ASSERT_EQ(c.points->shape.size(), 43u);
        for (int k = 1; k <= 20; ++k)
            EXPECT_EQ(c.points->shape[static_cast<std::size_t>(k)], modelMarker) << k;
        EXPECT_EQ(c.points->shape[21], Utilities::starSymbol);
        EXPECT_EQ(c.points->shape[22], Utilities::starSymbol);
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(c.points->shape[static_cast<std::size_t>(21 + 2 * i)], forwardObs) << i;
            EXPECT_EQ(c.points->shape[static_cast<std::size_t>(22 + 2 * i)], reverseObs) << i;
        }
        EXPECT_EQ(c.points->pt_vis[29], 1);
        EXPECT_DOUBLE_EQ(c.points->yd_Data[29], 12.5);
        EXPECT_DOUBLE_EQ(c.points->xd_Data[29], 40);
    };
    plot->_ViewModelPoints_Action();
    expectTenGeophones(Utilities::noSymbol, Utilities::upTriangle, Utilities::downTriangle);
    plot->_ViewModelPoints_Action();
    expectTenGeophones(Utilities::circleSymbol, Utilities::upTriangle, Utilities::downTriangle);
    plot->_ViewDataPoints_Action();
    expectTenGeophones(Utilities::circleSymbol, Utilities::noSymbol, Utilities::noSymbol);
    plot->_ViewDataPoints_Action();
    // An observation typed meanwhile goes beside the model points the plot shows.
    data->DataListBox()->setCell(4, 1, QStringLiteral("20"));
    data->DataListBox_Change();
    expectTenGeophones(Utilities::circleSymbol, Utilities::upTriangle, Utilities::downTriangle);
    EXPECT_DOUBLE_EQ(canvas().points->yd_Data[31], 20);
    EXPECT_DOUBLE_EQ(canvas().points->xd_Data[31], 50);

    // Update lays the plot out for thirty.
    model->CalcButton()->click();
    EXPECT_EQ(canvas().points->shape.size(), 123u);
    EXPECT_EQ(canvas().points->shape[61], Utilities::starSymbol);
}

TEST_F(ModelFromPlot, ReadoutIsClearedWhenTheLinesAreLaidAgain)
{
    dippingModel();
    openPlot();
    canvas().Refresh(true);
    QApplication::processEvents();
    LineThing& dragged = *canvas().mLines[3];
    dragLine(dragged, 0, 6);
    mouse(&canvas(), QEvent::MouseMove, dragged.x, dragged.y, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=")));
    ASSERT_NE(canvas().LineOver, nullptr);

    model->FromPlotButton_Action();
    ASSERT_TRUE(script.asked().empty()) << script.asked()[0].text.toStdString();
    EXPECT_EQ(plot->InfoText()->text(), QString());
    EXPECT_EQ(canvas().LineOver, nullptr);

    // Moving the pointer onto a line reads the line laid now.
    LineThing& line = *canvas().mLines[1];
    mouse(&canvas(), QEvent::MouseMove, line.x, line.y, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=")));
}

// A window asked to close while Model from Plot answers the window system (between the times table and
// the other windows: by the window manager, through the window, or by a close posted to the widget)
// stays open until the command is over: the model, its times and the plot's new lines are those of the
// command run alone, and the window closes afterwards.
TEST_F(ModelFromPlot, AWindowAskedToCloseDuringTheCommandClosesAfterIt)
{
    enum class Closing { None, PlotByWindowManager, PlotPosted, Section };
    struct Result {
        std::vector<double> velocities;
        QString firstTime;
        std::size_t lines = 0;
        QString status;
    };
    std::optional<Result> alone;
    for (const Closing closing :
         {Closing::None, Closing::PlotByWindowManager, Closing::PlotPosted, Closing::Section}) {
        SCOPED_TRACE(static_cast<int>(closing));
        dippingModel();
        openPlot();
        const QPointer<SectionWindow> section = model->OpenSectionWindow();
        ASSERT_FALSE(section.isNull());
        model->CalcButton()->click();
        clickLineAndReturn(3);
        ASSERT_TRUE(model->FromPlotButton()->isEnabled());
        const QPointer<QWidget> window = closing == Closing::Section ? static_cast<QWidget*>(section.data())
                                         : closing == Closing::None  ? nullptr
                                                                     : static_cast<QWidget*>(plot);
        if (closing == Closing::PlotByWindowManager)
            QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
        else if (!window.isNull())
            QCoreApplication::postEvent(window, new QCloseEvent);

        model->FromPlotButton()->click();
        EXPECT_TRUE(script.asked().empty());
        // The command was whole, with every window it reloads still open.
        ASSERT_FALSE(model->myPlotWindow.isNull());
        EXPECT_TRUE(model->myPlotWindow->isVisible());
        ASSERT_FALSE(section.isNull());
        EXPECT_TRUE(section->isVisible());
        Result result;
        for (const layer& l : model->model.layers)
            result.velocities.push_back(l.velocity);
        result.firstTime = model->TimesListBox()->cell(0, 2);
        result.lines = canvas().mLines.size();
        result.status = model->StatusText()->text();
        if (!alone)
            alone = result;
        EXPECT_EQ(result.velocities, alone->velocities);
        EXPECT_EQ(result.firstTime, alone->firstTime);
        EXPECT_EQ(result.lines, alone->lines);
        EXPECT_EQ(result.status, alone->status);
        EXPECT_EQ(result.lines, 7u);

        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!window.isNull()) {
            EXPECT_FALSE(window->isVisible());
        }
        if (closing == Closing::None) {
            EXPECT_TRUE(plot->isVisible());
            EXPECT_TRUE(section->isVisible());
        }
        // The next case starts from windows opened afresh, as this one did.
        for (QWidget* w : {static_cast<QWidget*>(model->myPlotWindow.data()),
                           static_cast<QWidget*>(model->mySectionWindow.data())})
            if (w != nullptr)
                w->close();
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
