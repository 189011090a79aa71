#include "plotfixture.h"

#include "app/datawindow/datawindow.h"
#include "app/plotcanvas/canvasscrollbar.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/unixbutton.h"
#include "framework/clipboard.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "support/menuclicks.h"
#include "support/printedpage.h"
#include "support/textrecorder.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <set>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

double y(const SectionCanvas& c, int slot)
{
    return c.points->yd_Data[static_cast<std::size_t>(slot)];
}

// The legend's rows as "label marker/colour", left to right.
std::string legendOf(const SectionCanvas& c)
{
    std::string text;
    for (const LegendRow& row : c.points->legend)
        text += (text.empty() ? "" : ", ") + row.label + " " + std::to_string(row.marker) + "/" +
                std::to_string(row.colour);
    return text;
}

} // namespace

TEST_F(PlotWindowTest, OpensWithItsDefaultsAndTheModelPoints)
{
    // Window > Plot in the model window.
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    plot = model->myPlotWindow;
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(model->myPlotWindow, plot);
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());
    EXPECT_EQ(plot->InfoText()->text(), QStringLiteral("Info"));
    const SectionCanvas& c = canvas();
    EXPECT_FALSE(c.AspectFixed);
    EXPECT_TRUE(c.showLines);
    EXPECT_EQ(c.ColorVis, fw::rgb(0xFF, 0x20, 0x20));
    EXPECT_EQ(c.ColorSel, fw::rgb(0x20, 0x20, 0xFF));
    EXPECT_EQ(legendOf(c), "Forward Calc. 1/1, Reverse Calc. 1/2, Forward Obs. 5/1, Reverse Obs. 6/2");
    EXPECT_EQ(c.Graph_Title, QStringLiteral("Model travel times"));

    // The start model: 10 geophones from 10 m, 10 m apart, 8000 m/s, in m and ms.
    ASSERT_EQ(c.points->xd_Data.size(), 23u); // upper bound 2N + 2
    EXPECT_DOUBLE_EQ(c.points->xd_Data[1], 10);
    EXPECT_DOUBLE_EQ(y(c, 1), 1.25);
    EXPECT_DOUBLE_EQ(y(c, 2), 12.5); // reverse: 100 m from the reverse shot
    EXPECT_EQ(c.points->pt_vis[1], 1);
    EXPECT_EQ(c.points->pt_vis[2], 2);
    for (int shot : {21, 22}) {
        EXPECT_EQ(c.points->shape[static_cast<std::size_t>(shot)], Utilities::starSymbol);
        EXPECT_EQ(c.points->pt_vis[static_cast<std::size_t>(shot)], 1); // both in the forward colour
        EXPECT_DOUBLE_EQ(y(c, shot), 0);
    }
    EXPECT_DOUBLE_EQ(c.points->xd_Data[22], 110);
    EXPECT_LT(c.x_Min, c.x_Max);

    // A second request brings the same window.
    model->FromPlotButton()->setEnabled(false);
    EXPECT_EQ(model->OpenPlotWindow(), plot);
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());
}

TEST_F(PlotWindowTest, TitlesFollowUnitsAndReduction)
{
    openPlot();
    struct Case {
        double dU, tU, sU;
        bool reduce;
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {1, 0.001, 1, false, "Distance from forward shot (m)", "Time (ms)"},
        {1000, 1, 1, false, "Distance from forward shot (km)", "Time (s)"},
        {1, 0.001, 1000, true, "Distance from forward shot (m)", "Time (ms) - X/5 km/s"},
        {1, 0.001, 1, true, "Distance from forward shot (m)", "Time (ms) - X/5000 m/s"},
    };
    Utilities::ReductionVelocity = 5000;
    for (const Case& k : cases) {
        model->distanceUnit = k.dU;
        model->timeUnit = k.tU;
        model->speedUnit = k.sU;
        Utilities::UseReduction = k.reduce;
        plot->loadModelData(*model);
        EXPECT_EQ(canvas().X_Label, QString::fromLatin1(k.x));
        EXPECT_EQ(canvas().Y_Label, QString::fromLatin1(k.y));
    }

    model->setTitle(QStringLiteral("cliff.txt"));
    plot->loadModelData(*model);
    EXPECT_EQ(canvas().Graph_Title, QStringLiteral("cliff.txt travel times"));
}

// A change of the significant digits or of the speed unit shows at once in every open window: the plot's
// readout and its reduced time axis, the section's layer labels and its depth readout, without the pointer
// moving or the model being updated.
TEST_F(PlotWindowTest, EveryOpenWindowFollowsADigitsOrSpeedUnitChangeAtOnce)
{
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 2000;
    Utilities::significantDigits = 4;
    setLayers({{10, 600, 0}, {0, 2400, 0}});
    model->calculateTimes();
    openPlot();
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);
    section->resize(600, 400);
    SectionCanvas& sc = *section->mySectionCanvas();
    ASSERT_EQ(sc.myPolygons.size(), 3u);

    EXPECT_TRUE(plot->runMenuHandler(QStringLiteral("Unitskms")));
    EXPECT_EQ(canvas().Y_Label, QStringLiteral("Time (ms) - X/2 km/s"));
    EXPECT_EQ(sc.myPolygons[1]->label, ".6000 km/s");
    // The pointer over the direct wave's line and over the section.
    const LineThing& line = *canvas().mLines[1];
    mouse(&canvas(), QEvent::MouseMove, line.x, line.y, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=.6000 km/s Interc.=")))
        << plot->InfoText()->text().toStdString();
    const QPoint inSection(sc.XS((sc.x_Min + sc.x_Max) / 2), sc.YS(-5));
    mouse(&sc, QEvent::MouseMove, inSection.x(), inSection.y(), Qt::NoButton, Qt::NoButton);
    const QString depthIn4 = section->MsgText()->text();
    ASSERT_TRUE(depthIn4.contains(QStringLiteral(" m on "))) << depthIn4.toStdString();

    // Preferences: 4 digits to 2.
    PrefsWindow* prefs = PrefsWindow::instance();
    prefs->PopupMenu1()->setCurrentIndex(1);
    prefs->OKButton_Action();
    EXPECT_EQ(sc.myPolygons[1]->label, ".60 km/s");
    EXPECT_EQ(sc.myPolygons[2]->label, "2.4 km/s");
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=.60 km/s Interc.=")))
        << plot->InfoText()->text().toStdString();
    const QString depthIn2 = section->MsgText()->text();
    EXPECT_NE(depthIn2, depthIn4);
    mouse(&sc, QEvent::MouseMove, inSection.x() + 1, inSection.y(), Qt::NoButton, Qt::NoButton);
    mouse(&sc, QEvent::MouseMove, inSection.x(), inSection.y(), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(depthIn2, section->MsgText()->text()) << "what the pointer reads there now";

    // Back to m/s from the plot's menu: its axis title and readout follow without an update.
    EXPECT_TRUE(plot->runMenuHandler(QStringLiteral("Unitsms")));
    EXPECT_EQ(canvas().Y_Label, QStringLiteral("Time (ms) - X/2000 m/s"));
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=600 m/s Interc.=")))
        << plot->InfoText()->text().toStdString();
    // km for distances: the section's readout reads km.
    EXPECT_TRUE(plot->runMenuHandler(QStringLiteral("Unitskilometers")));
    EXPECT_TRUE(section->MsgText()->text().contains(QStringLiteral(" km on ")))
        << section->MsgText()->text().toStdString();
    Utilities::significantDigits = 3;
}

TEST_F(PlotWindowTest, ReducedTimesMeasureFromTheirOwnShot)
{
    openPlot();
    // Geophone 10 lies at 100 m, 10 m before the reverse shot; the half-space of 8000 m/s gives it
    // 12.5 ms from the forward shot and 1.25 ms from the reverse one.
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    plot->loadModelData(*model);
    EXPECT_NEAR(y(canvas(), 19), 12.5 - 20, 1e-9);  // (0.0125 - 100 / 5000) / 0.001
    EXPECT_NEAR(y(canvas(), 20), 1.25 - 2.0, 1e-9); // (0.00125 - 10 / 5000) / 0.001
    EXPECT_DOUBLE_EQ(y(canvas(), 21), 0);
    EXPECT_DOUBLE_EQ(y(canvas(), 22), 0);

    // A reduction velocity of zero plots the times unreduced rather than at infinity.
    Utilities::ReductionVelocity = 0;
    plot->loadModelData(*model);
    EXPECT_NEAR(y(canvas(), 19), 12.5, 1e-9);
    EXPECT_TRUE(canvas().limitsValid());
}

TEST_F(PlotWindowTest, UnitCommandsRescalePointsAndLineFitsAndCheckTheBar)
{
    openPlot();
    ASSERT_EQ(canvas().mLines.size(), 3u); // 1F and 1R
    const double right = canvas().mLines[1]->x_raw_right;
    const double top = canvas().mLines[1]->y_raw_right;

    EXPECT_TRUE(plot->runMenuHandler("Unitskilometers"));
    EXPECT_EQ(model->distanceUnit, 1000);
    EXPECT_DOUBLE_EQ(canvas().points->xd_Data[22], 0.11);
    EXPECT_DOUBLE_EQ(canvas().mLines[1]->x_raw_right, right / 1000);
    EXPECT_TRUE(plot->runMenuHandler("Unitskilometers")); // already in force: nothing changes

    EXPECT_TRUE(plot->runMenuHandler("Unitssecondss"));
    EXPECT_DOUBLE_EQ(canvas().mLines[1]->y_raw_right, top / 1000);
    EXPECT_EQ(canvas().Y_Label, QStringLiteral("Time (s)"));

    const QString title = canvas().Y_Label;
    EXPECT_TRUE(plot->runMenuHandler("Unitskms"));
    EXPECT_FALSE(plot->runMenuHandler("Unitskms"));
    EXPECT_EQ(canvas().Y_Label, title); // the plot does not reload for a speed unit

    plot->Event_EnableMenuItems();
    const auto checked = [](const char* name) {
        return MenuPlot::instance().item(QString::fromLatin1(name))->checked();
    };
    EXPECT_TRUE(checked("Unitskilometers"));
    EXPECT_FALSE(checked("Unitsmetersm"));
    EXPECT_TRUE(checked("Unitssecondss"));
    EXPECT_FALSE(checked("Unitsmillisecondsms"));
    EXPECT_TRUE(checked("Unitskms"));
    EXPECT_FALSE(checked("Unitsms"));
    app->updateMenus(); // the program's commands are enabled in the plot's bar too
    EXPECT_TRUE(MenuPlot::instance().item(QStringLiteral("FileOpenModel"))->enabled());
    EXPECT_FALSE(MenuPlot::instance().item(QStringLiteral("WindowPlot"))->enabled());
}

TEST_F(PlotWindowTest, ViewTogglesHideMarkersAndLinesAndLastAcrossReloads)
{
    openPlot();
    const double xMax = canvas().x_Max;

    EXPECT_TRUE(plot->_ViewModelPoints_Action());
    EXPECT_EQ(plot->ViewModelPoints()->text(), QStringLiteral("Show &Model Points"));
    model->calculateTimes();
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(canvas().points->shape[static_cast<std::size_t>(k)], Utilities::noSymbol);
    EXPECT_EQ(canvas().points->pt_vis[1], 1); // hidden points keep their place in the limits
    EXPECT_EQ(canvas().points->shape[21], Utilities::starSymbol);
    EXPECT_EQ(canvas().points->legendRow("Forward Calc.")->marker, Utilities::noSymbol);
    EXPECT_DOUBLE_EQ(canvas().x_Max, xMax);
    plot->_ViewModelPoints_Action();
    EXPECT_EQ(canvas().points->shape[1], Utilities::circleSymbol);

    EXPECT_FALSE(plot->_ViewHideModelLines_Action());
    EXPECT_FALSE(canvas().showLines);
    model->calculateTimes();
    EXPECT_FALSE(canvas().showLines); // new line fits stay hidden
    plot->_ViewHideModelLines_Action();
    EXPECT_TRUE(canvas().showLines);

    // Without a data window only the legend and the error-bar switch change.
    EXPECT_FALSE(plot->_ViewDataPoints_Action());
    EXPECT_EQ(plot->ViewDataPoints()->text(), QStringLiteral("Show &Data Points"));
    EXPECT_EQ(canvas().points->legendRow("Forward Obs.")->marker, Utilities::noSymbol);
    EXPECT_EQ(canvas().points->legendRow("Reverse Obs.")->marker, Utilities::noSymbol);
    EXPECT_FALSE(canvas().points->showErrorBars);
    EXPECT_EQ(canvas().points->xd_Data.size(), 23u);
}

TEST_F(PlotWindowTest, ObservationsFillTheirSlotsFromTheTableCells)
{
    openPlot();
    // Ten rows numbered from FirstGeophone + 1; row 3 holds geophone 4 with no reverse time.
    const auto table = [](int first, std::vector<QStringList> extra) {
        std::vector<QStringList> rows;
        for (int r = 0; r < 10; ++r)
            rows.push_back({QString::number(r + 1 + first), QString(), QString(), QString(), QString()});
        for (QStringList& e : extra)
            rows[static_cast<std::size_t>(e.takeFirst().toInt())] = e;
        return rows;
    };
    const auto cells = [](const std::vector<QStringList>& rows, int revColumn) {
        ObservedCells c;
        c.rowCount = static_cast<int>(rows.size());
        c.revTimeColumn = revColumn;
        c.cell = [rows](int r, int col) { return rows[static_cast<std::size_t>(r)].value(col); };
        return c;
    };

    for (int first : {0, 100}) {
        Utilities::FirstGeophone = first;
        plot->loadObservations(cells(table(first, {{"3", QString::number(4 + first), "12.5", ""}}), 2));
        const SectionCanvas& c = canvas();
        ASSERT_EQ(c.points->xd_Data.size(), 43u);
        EXPECT_DOUBLE_EQ(c.points->xd_Data[29], 40);
        EXPECT_DOUBLE_EQ(y(c, 29), 12.5);
        EXPECT_EQ(c.points->shape[29], Utilities::upTriangle);
        EXPECT_EQ(c.points->pt_vis[29], 1);
        EXPECT_EQ(c.points->yd_err[29], -1);
        EXPECT_EQ(c.points->shape[30], Utilities::downTriangle);
        EXPECT_EQ(c.points->pt_vis[30], 0); // empty cell: a missing observation
        EXPECT_DOUBLE_EQ(y(c, 1), 1.25);    // model slots kept
    }
    Utilities::FirstGeophone = 0;

    // Error columns: times in 1 and 3, errors in 2 and 4; reduced times from their own shot.
    Utilities::useErrorBars = true;
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    plot->loadObservations(cells(table(0, {{"9", "10", "50", "2", "50", ""}}), 3));
    const SectionCanvas& c = canvas();
    EXPECT_NEAR(y(c, 41), 30, 1e-9); // geophone 10 at 100 m
    EXPECT_NEAR(y(c, 42), 48, 1e-9); // 10 m from the reverse shot
    EXPECT_DOUBLE_EQ(c.points->yd_err[41], 2);
    EXPECT_DOUBLE_EQ(c.points->yd_err[42], 0);

    // Hidden data points: markers go, visibility stays; a short table reads as missing data.
    plot->_ViewDataPoints_Action();
    EXPECT_EQ(c.points->shape[41], Utilities::noSymbol);
    EXPECT_EQ(c.points->pt_vis[41], 1);
    plot->loadObservations(cells({{"1", "5", "", "7", ""}}, 3));
    EXPECT_EQ(c.points->shape[23], Utilities::noSymbol);
    EXPECT_EQ(c.points->pt_vis[23], 1);
    EXPECT_EQ(c.points->pt_vis[41], 0);
    plot->_ViewDataPoints_Action();
    EXPECT_EQ(c.points->shape[23], Utilities::upTriangle);
    EXPECT_EQ(c.points->shape[24], Utilities::downTriangle);
    EXPECT_TRUE(c.points->showErrorBars);
}

TEST_F(PlotWindowTest, ObservationsOfASortedTableStayAtTheirGeophones)
{
    openPlot();
    // The user sorted the table on a time column: row r holds geophone (r + 3) mod 10 + 1.
    std::vector<QStringList> rows;
    for (int r = 0; r < 10; ++r) {
        const int g = (r + 3) % 10 + 1;
        rows.push_back({QString::number(g), QString::number(10 * g), QString::number(100 - g)});
    }
    ObservedCells cells;
    cells.rowCount = 10;
    cells.revTimeColumn = 2;
    cells.cell = [rows](int r, int col) { return rows[static_cast<std::size_t>(r)].value(col); };
    plot->loadObservations(cells);
    const SectionCanvas& c = canvas();
    for (int g = 1; g <= 10; ++g) {
        EXPECT_DOUBLE_EQ(c.points->xd_Data[static_cast<std::size_t>(21 + 2 * g)], 10.0 * g) << g;
        EXPECT_DOUBLE_EQ(y(c, 21 + 2 * g), 10.0 * g) << g;
        EXPECT_DOUBLE_EQ(y(c, 22 + 2 * g), 100.0 - g) << g;
    }
}

TEST_F(PlotWindowTest, ReadoutShowsVelocityAndInterceptInDisplayUnits)
{
    openPlot();
    model->speedUnit = 1000;
    plot->myPlotCanvas_message(lineMessage(2, 12.5)); // 2 m/ms = 2000 m/s
    EXPECT_EQ(plot->InfoText()->text(), QStringLiteral("App. Vel.=") + model->formattedString(2) +
                                            QStringLiteral(" km/s Interc.=") + model->formattedString(12.5) +
                                            QStringLiteral(" ms"));
    model->speedUnit = 1;
    model->timeUnit = 1;
    plot->myPlotCanvas_message(lineMessage(2, 0.5));
    EXPECT_EQ(plot->InfoText()->text(), QStringLiteral("App. Vel.=") + model->formattedString(2) +
                                            QStringLiteral(" m/s Interc.=") + model->formattedString(0.5) +
                                            QStringLiteral(" s"));

    // Reduced plot: the true apparent velocity, 1 / (1/2000 + 1/5000) for a plotted 2000 m/s.
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    model->timeUnit = 0.001;
    plot->myPlotCanvas_message(lineMessage(2, 0));
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=") +
                                                    model->formattedString(1.0 / (1.0 / 2000 + 1.0 / 5000))));

    plot->myPlotCanvas_message(blankTextMessage());
    EXPECT_EQ(plot->InfoText()->text(), QString());
    CanvasMessage other;
    other.add("a", 1.0);
    other.add("b", 2.0);
    plot->InfoText()->setText(QStringLiteral("x"));
    plot->myPlotCanvas_message(other);
    EXPECT_EQ(plot->InfoText()->text(), QString());
    plot->myPlotCanvas_message(noMatchMessage());
    EXPECT_EQ(plot->InfoText()->text(), QString());
}

// The readout speaks of the line under the pointer and of nothing else: an Update that lays the lines
// anew leaves no report of the old line for a unit switch to bring back, and the pointer leaving the
// plot from a line takes the line's readout with it.
TEST_F(PlotWindowTest, TheReadoutGoesWithItsLine)
{
    openPlot();
    const auto hoverLine = [this] {
        const LineThing& line = *canvas().mLines[1];
        mouse(&canvas(), QEvent::MouseMove, line.x, line.y, Qt::NoButton, Qt::NoButton);
        return plot->InfoText()->text();
    };
    ASSERT_TRUE(hoverLine().startsWith(QStringLiteral("App. Vel.=")))
        << plot->InfoText()->text().toStdString();

    // An offset typed in the model window and Update: the lines are laid anew, the readout is cleared.
    model->EditShotOffset()->setText(QStringLiteral("6"));
    model->EditShotOffset_LostFocus();
    ASSERT_TRUE(model->CalcButton()->isEnabled());
    QTest::mouseClick(model->CalcButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(model->model.shotOffset, 6);
    EXPECT_EQ(plot->InfoText()->text(), QString());
    // Units > km/s in the plot: nothing to read, since no line is under the pointer.
    test::choose(test::openMenu(plot, QStringLiteral("UnitsMenu")), QStringLiteral("Unitskms"));
    QCoreApplication::processEvents();
    ASSERT_EQ(model->speedUnit, 1000);
    EXPECT_EQ(plot->InfoText()->text(), QString());
    // Back on the line it reads the line laid now, in the unit now in force.
    const QString now = hoverLine();
    EXPECT_TRUE(now.startsWith(QStringLiteral("App. Vel.=")) && now.contains(QStringLiteral(" km/s")))
        << now.toStdString();

    // The pointer leaves the plot from the line: the readout goes, and no unit switch brings it back.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&canvas(), &leave);
    EXPECT_EQ(plot->InfoText()->text(), QString());
    test::choose(test::openMenu(plot, QStringLiteral("UnitsMenu")), QStringLiteral("Unitsms"));
    QCoreApplication::processEvents();
    EXPECT_EQ(plot->InfoText()->text(), QString());
    const QString again = hoverLine();
    EXPECT_TRUE(again.startsWith(QStringLiteral("App. Vel.=")) && again.contains(QStringLiteral(" m/s")))
        << "back on the line after the pointer left, it reads again: " << again.toStdString();
}

TEST_F(PlotWindowTest, TheReadoutIsReadWhole)
{
    openPlot();
    QLabel* readout = plot->InfoText();
    const auto shownWhole = [readout] {
        return readout->fontMetrics().horizontalAdvance(readout->text()) <= readout->contentsRect().width();
    };
    // Four and seven significant digits, slow and fast lines, at the design size and a wide window.
    for (int digits : {4, 7}) {
        Utilities::significantDigits = digits;
        for (double velocity : {0.3123456, 2.123456, 12.34567}) {
            plot->myPlotCanvas_message(lineMessage(velocity, 45.7891234));
            EXPECT_TRUE(shownWhole()) << readout->text().toStdString() << " in " << readout->width() << " px";
        }
    }
    plot->resize(1200, 600);
    plot->myPlotCanvas_message(lineMessage(12.34567, 145.7891234));
    EXPECT_TRUE(shownWhole()) << readout->text().toStdString();
    // The scroll bar beside it keeps its room and starts where the placard ends.
    const QWidget* bar = plot->findChild<QWidget*>(QStringLiteral("HorzScrollBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().left(),
              plot->findChild<QWidget*>(QStringLiteral("InfoPlacard"))->geometry().right() + 2);
    EXPECT_GE(bar->width(), 48);
    Utilities::significantDigits = 3;
}

TEST_F(PlotWindowTest, DraggingALineFitEditsThePlotAndOffersTheInversion)
{
    openPlot();
    canvas().Refresh(true);
    QApplication::processEvents();
    model->FromPlotButton()->setEnabled(false);

    // Switching away untouched leaves the button alone.
    QApplication::setActiveWindow(plot);
    QApplication::setActiveWindow(model);
    EXPECT_FALSE(model->FromPlotButton()->isEnabled());

    dragLine(*canvas().mLines[1], 0, 20);
    EXPECT_EQ(model->StatusText()->text(), QStringLiteral("Model produced times, plot edited"));
    EXPECT_TRUE(canvas().isChanged);
    QApplication::setActiveWindow(plot);
    QApplication::setActiveWindow(model);
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());
    EXPECT_FALSE(MenuPlot::instance().item(QStringLiteral("ViewModelPoints"))->visible());

    // A reload forgets the edit and the selection.
    model->calculateTimes();
    EXPECT_FALSE(canvas().isChanged);
    EXPECT_EQ(canvas().LineEditing, nullptr);
}

TEST_F(PlotWindowTest, ALineFitsLabelAndHandlesStayInsideThePlotWithTheLine)
{
    openPlot();
    dippingModel();
    model->calculateTimes();
    plot->show();
    SectionCanvas& c = canvas();
    c.grab();
    // The third layer's forward line dragged up until its label stands above the plot, in the
    // legend's row; then the first layer's forward line dragged left and up until its left end
    // (with its handle, the line being selected) lies among the time axis's labels.
    LineThing& high = *c.mLines[5];
    ASSERT_EQ(high.label, "3F");
    dragLine(high, 0, c.y_top - 4 - high.y);
    ASSERT_LT(high.y, c.y_top);
    LineThing& line = *c.mLines[1];
    dragLine(line, (c.x_bottom - 23) - line.x_left, -40);
    ASSERT_EQ(c.LineEditing.get(), &line);
    ASSERT_LT(line.x_left, c.x_bottom - 20);
    ASSERT_GT(line.x_left, 5);
    const QImage shown = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage plot = c.offscreenPicture.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), plot.size());

    // Outside the plot box (and the half handle at its edges) the canvas shows the static plot
    // alone: no disc, label or handle of the line.
    const QRect box = QRect(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom)).adjusted(-4, -4, 4, 4);
    int outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!box.contains(x, y) && shown.pixel(x, y) != plot.pixel(x, y))
                ++outside;
    EXPECT_EQ(outside, 0);
    // Inside, the lines, the label and the handle at the right end still show.
    int inside = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            inside += shown.pixel(x, y) != plot.pixel(x, y);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(QColor(shown.pixel(line.x_right, line.y_right)), QColor(Qt::black)) << "the right handle";
}

TEST_F(PlotWindowTest, ClosingForgetsTheWindowAndReopensAtItsPlace)
{
    openPlot();
    plot->setTop(120);
    plot->setLeft(140);
    plot->setHeight(300);
    plot->setWidth(500);
    const int top = plot->top(), left = plot->left();
    QApplication::setActiveWindow(plot);
    canvas().isChanged = true; // an edited plot closed: the button still goes off
    EXPECT_TRUE(plot->closeWindow());
    QApplication::setActiveWindow(model);
    EXPECT_TRUE(model->myPlotWindow.isNull());
    EXPECT_FALSE(model->FromPlotButton()->isEnabled());
    EXPECT_EQ(model->plotWinLimits[3], 300);
    EXPECT_EQ(model->plotWinLimits[4], 500);

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MenuPlot::instance()
        .item(QStringLiteral("ViewHideModelLines"))
        ->setText(QStringLiteral("Show &Line Fits"));
    PlotWindow* again = openPlot();
    // A new window shows its line fits, and its View item says so.
    EXPECT_TRUE(again->myPlotCanvas()->showLines);
    app->updateMenus();
    EXPECT_EQ(again->ViewHideModelLines()->text(), QStringLiteral("Hide &Line Fits"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->top(), top);
    EXPECT_EQ(again->left(), left);
    EXPECT_EQ(again->height(), 300);
    EXPECT_EQ(again->width(), 500);
}

TEST_F(PlotWindowTest, ResizingAZoomedPlotRelaysItsScrollBars)
{
    openPlot();
    plot->show();
    SectionCanvas& c = canvas();
    CanvasScrollBar& h = *plot->HorzScrollBar();
    CanvasScrollBar& v = *plot->VertScrollBar();
    auto zoomKeyMouse = [&c](QEvent::Type type, int x, int y, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
        const QPointF p(x, y);
        QMouseEvent e(type, p, c.mapToGlobal(p), button, buttons, Qt::ControlModifier);
        QCoreApplication::sendEvent(&c, &e);
    };
    // Zoomed on a band 300 by 200 pixels, then scrolled to the far right and bottom.
    c.lastUpTicks = -1000;
    zoomKeyMouse(QEvent::MouseButtonPress, 100, 60, Qt::LeftButton, Qt::LeftButton);
    zoomKeyMouse(QEvent::MouseMove, 400, 260, Qt::NoButton, Qt::LeftButton);
    zoomKeyMouse(QEvent::MouseButtonRelease, 400, 260, Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(c.unzoomed);
    h.setValue(h.maximum());
    v.setValue(v.maximum());
    ASSERT_GT(c.scWidth, c.width() + 300);
    ASSERT_LT(c.scHeight, c.height() + 300);

    // Wider by 300 pixels (the content is still wider) and higher by 300 (now taller than the
    // content): the bars reach just the content's edges, and the content fills the canvas.
    plot->setWidth(plot->width() + 300);
    plot->setHeight(plot->height() + 300);
    EXPECT_FALSE(c.unzoomed);
    EXPECT_EQ(h.maximum(), c.scWidth - c.width());
    EXPECT_EQ(h.value(), h.maximum());
    EXPECT_EQ(c.scLeft, -h.value());
    EXPECT_GE(c.scHeight, c.height());
    EXPECT_EQ(v.maximum(), c.scHeight - c.height());
    EXPECT_EQ(c.scTop, -v.value());
    // The plot is laid out in the content as it now stands: no blank band past its edges.
    EXPECT_EQ(c.x_top, c.scLeft + c.scWidth - 10);
    EXPECT_EQ(c.y_bottom, c.scTop + c.scHeight - 35);
    EXPECT_LE(c.x_top, c.width());
    EXPECT_LE(c.y_bottom, c.height());
    EXPECT_GE(c.x_top, c.width() - 10);

    // Smaller again: the ranges follow that way too.
    plot->setWidth(plot->width() - 400);
    plot->setHeight(plot->height() - 400);
    EXPECT_EQ(h.maximum(), c.scWidth - c.width());
    EXPECT_EQ(v.maximum(), c.scHeight - c.height());
    EXPECT_EQ(c.scLeft, -h.value());
    EXPECT_EQ(c.scTop, -v.value());
}

// A page setup of a paper size in points (1/72 inch) with margins of a quarter inch.
QString paper(int width, int height)
{
    return QStringLiteral("QuorvelPageSetup;size=%1x%2;orientation=portrait;margins=18,18,18,18")
        .arg(width)
        .arg(height);
}

// The rightmost column of text ink (black) in rows [top, bottom) of a picture, or -1.
int rightmostTextColumn(const QImage& image, int top, int bottom)
{
    int right = -1;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                right = std::max(right, x);
    return right;
}

// A 10 km spread whose last distance tick stands a pixel or two inside the plot's right edge: its label
// "10000" and the markers of the latest times are drawn whole, on the screen, in a picture, on paper and
// in the section window.
TEST_F(PlotWindowTest, TheLastTickLabelAndTheLatestMarkersAreDrawnWhole)
{
    model->EditNumGeophones()->setText(QStringLiteral("11"));
    model->EditNumGeophones_LostFocus();
    model->EditGeophoneSpace()->setText(QStringLiteral("1000"));
    model->EditGeophoneSpace_LostFocus();
    model->EditShotOffset()->setText(QStringLiteral("20"));
    model->EditShotOffset_LostFocus();
    model->calculateTimes();
    openPlot();
    plot->resize(500, 400);
    plot->show();
    SectionCanvas& c = canvas();
    ASSERT_DOUBLE_EQ(c.x_Max, 10040);
    const int L = 6;
    const auto labelBand = [&](int yBottom, int dpi) {
        return std::pair{yBottom + L * dpi / 72, yBottom + (L + 14) * dpi / 72};
    };
    // The latest time (the reverse shot's first geophone and the forward shot's last): its marker stands
    // wholly inside the frame, every pixel of its column drawn.
    std::size_t top = 1;
    for (std::size_t i = 1; i < c.points->yd_Data.size(); ++i)
        if (c.points->pt_vis[i] != 0 && c.points->yd_Data[i] > c.points->yd_Data[top])
            top = i;
    const auto markerWhole = [&](const QImage& image) {
        const int x = c.XS(c.points->xd_Data[top]), y = c.YS(c.points->yd_Data[top]);
        EXPECT_GT(y - c.symbolSize, c.y_top) << "the marker's top inside the frame";
        EXPECT_LT(c.x_bottom, x - c.symbolSize);
        for (int row = y - c.symbolSize; row <= y + c.symbolSize; ++row)
            EXPECT_NE(image.pixel(x, row), qRgb(255, 255, 255)) << "row " << row;
    };
    // The label stands under the right end of the plot (plotRight) and ends before the edge.
    const auto labelWhole = [&](const QImage& image, int yBottom, int dpi, int rightEdge, int plotRight) {
        const auto [from, to] = labelBand(yBottom, dpi);
        const int right = rightmostTextColumn(image, from, to);
        EXPECT_GT(right, plotRight) << "the last label is there";
        EXPECT_LT(right, rightEdge - 1) << "and ends before the edge";
    };

    SCOPED_TRACE("screen");
    const QImage screen = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    labelWhole(screen, c.y_bottom, 72, screen.width(), c.x_top);
    markerWhole(screen);

    SCOPED_TRACE("picture");
    const QImage picture = c.MakePicture()->toImage().convertToFormat(QImage::Format_RGB32);
    labelWhole(picture, c.y_bottom, 72, picture.width(), c.x_top);
    markerWhole(picture);

    SCOPED_TRACE("paper");
    script.setPrintToImage(true);
    app->PageSettings = paper(300, 250);
    script.answerPrint(72);
    ASSERT_TRUE(plot->_FilePrint_Action());
    const QImage page = script.printedPage().convertToFormat(QImage::Format_RGB32);
    const std::optional<QRect> frame = test::outlinedRect(page, c.ColorTicks);
    ASSERT_TRUE(frame.has_value());
    labelWhole(page, frame->bottom(), 72, page.width(), frame->right());

    SCOPED_TRACE("section");
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);
    section->resize(500, 300);
    SectionCanvas& sc = *section->mySectionCanvas();
    const QImage drawn = sc.grab().toImage().convertToFormat(QImage::Format_RGB32);
    labelWhole(drawn, sc.y_bottom, 72, drawn.width(), sc.x_top);
}

// The columns of a picture holding a vertical run of one colour at least `least` pixels long: an
// error bar, which no marker is as tall as. Each is given by its column and the rows it spans.
struct ColourRun {
    int column = 0, from = 0, to = 0;
};
std::vector<ColourRun> verticalRuns(const QImage& image, const QColor& colour, int least)
{
    const auto near = [&colour](QRgb p) {
        return std::abs(qRed(p) - colour.red()) <= 8 && std::abs(qGreen(p) - colour.green()) <= 8 &&
               std::abs(qBlue(p) - colour.blue()) <= 8;
    };
    std::vector<ColourRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        int start = -1;
        for (int y = 0; y <= image.height(); ++y) {
            const bool on = y < image.height() && near(image.pixel(x, y));
            if (on && start < 0)
                start = y;
            if (!on && start >= 0) {
                if (y - start >= least)
                    runs.push_back({x, start, y - 1});
                start = -1;
            }
        }
    }
    return runs;
}

// Observed times near the top and the bottom of the plot with large errors: their bars stand
// wholly inside the frame, clear of the legend above it and of the tick labels below, on the
// screen, in a picture and on a printed page at the printer's resolution.
TEST_F(PlotWindowTest, ErrorBarsStayInsideThePlotFrame)
{
    openPlot();
    plot->resize(573, 420);
    Utilities::useErrorBars = true;
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->changeErrorsView();
    fw::ListBox& table = *data->DataListBox();
    table.setCell(9, 1, QStringLiteral("12.5")); // geophone 10, the latest time
    table.setCell(9, 2, QStringLiteral("5"));
    table.setCell(0, 1, QStringLiteral("0.2")); // geophone 1, the earliest
    table.setCell(0, 2, QStringLiteral("3"));
    data->DataListBox_Change();
    plot->bringToFront();
    SectionCanvas& c = canvas();
    ASSERT_EQ(c.points->xd_Data.size(), 43u);

    // Both bars are there, each a long run in the forward colour, and lies within the frame rows.
    const auto barsWithin = [&](const QImage& image, const QRect& frame, int markerSide) {
        const std::vector<ColourRun> runs = verticalRuns(image, c.ColorVis, 3 * markerSide);
        std::set<int> barColumns;
        for (const ColourRun& r : runs) {
            barColumns.insert(r.column);
            EXPECT_GE(r.from, frame.top()) << "column " << r.column << " runs above the frame";
            EXPECT_LE(r.to, frame.bottom()) << "column " << r.column << " runs below the frame";
        }
        EXPECT_GE(barColumns.size(), 2u) << "the two bars are drawn";
    };
    const int side = 2 * 3 + 1;
    const QRect screenFrame(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom));
    {
        SCOPED_TRACE("screen");
        const QImage screen = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        barsWithin(screen, screenFrame, side);
        // The upper bar ends in its cap, whole, inside the frame.
        const std::size_t g10 = 41;
        const int x = c.XS(c.points->xd_Data[g10]);
        const int top = c.YS(c.points->yd_Data[g10]) - toPixel(c.points->yd_err[g10] * c.scale_y);
        ASSERT_GE(top, c.y_top);
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(QColor(screen.pixel(x + dx, top)), c.ColorVis) << dx;
    }
    {
        SCOPED_TRACE("picture");
        const QImage picture = c.MakePicture()->toImage().convertToFormat(QImage::Format_RGB32);
        const std::optional<QRect> frame = test::outlinedRect(picture, c.ColorTicks);
        ASSERT_TRUE(frame.has_value());
        barsWithin(picture, *frame, side);
    }
    script.setPrintToImage(true);
    for (const int dpi : {72, 300}) {
        SCOPED_TRACE(testing::Message() << "paper at " << dpi << " dpi");
        app->PageSettings = paper(612, 792);
        script.answerPrint(dpi);
        ASSERT_TRUE(plot->_FilePrint_Action());
        const QImage page = script.printedPage().convertToFormat(QImage::Format_RGB32);
        const std::optional<QRect> frame = test::outlinedRect(page, c.ColorTicks);
        ASSERT_TRUE(frame.has_value());
        barsWithin(page, *frame, 2 * inchesToPixels(3, dpi) + 1);
    }
    script.answerButton(QStringLiteral("Don't Save"));
}

// The same data gets the same axes whatever the order of the commands: an error bar counts for the
// time axis exactly while it is drawn, through View > Hide/Show Data Points and unit switches.
TEST_F(PlotWindowTest, HidingAndShowingDataPointsGivesTheAxesOfWhatIsShown)
{
    openPlot();
    Utilities::useErrorBars = true;
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->changeErrorsView();
    fw::ListBox& table = *data->DataListBox();
    table.setCell(0, 1, QStringLiteral("5")); // geophone 1: 5 ms +- 900 ms
    table.setCell(0, 2, QStringLiteral("900"));
    data->DataListBox_Change();
    plot->bringToFront();
    SectionCanvas& c = canvas();
    const auto axis = [&c] { return std::pair(c.y_Min, c.y_Max); };
    // Chosen from the plot's own bar, as the user does; each command's effect is checked after it.
    const auto command = [this](const char* name) { app->handleMenuItem(QString::fromLatin1(name)); };
    const auto withBar = axis();
    EXPECT_DOUBLE_EQ(withBar.first, -895);
    EXPECT_DOUBLE_EQ(withBar.second, 905);

    command("ViewDataPoints");
    ASSERT_EQ(plot->ViewDataPoints()->text(), QStringLiteral("Show &Data Points"));
    const auto withoutBar = axis();
    EXPECT_DOUBLE_EQ(withoutBar.first, 0); // the shots
    EXPECT_LT(withoutBar.second, 20) << "the bar is not drawn: the axis ends at the latest time";
    EXPECT_GE(withoutBar.second, 12.5);

    command("Unitssecondss");
    ASSERT_EQ(model->timeUnit, 1);
    command("Unitsmillisecondsms");
    ASSERT_EQ(model->timeUnit, 0.001);
    EXPECT_EQ(axis(), withoutBar);

    command("ViewDataPoints");
    ASSERT_EQ(plot->ViewDataPoints()->text(), QStringLiteral("Hide &Data Points"));
    EXPECT_EQ(axis(), withBar);
    // The bar stands whole inside the frame again.
    EXPECT_GE(c.YS(905), c.y_top);
    EXPECT_LE(c.YS(-895), c.y_bottom);

    // Hidden, then a recalculation and a data edit: still the axes of what is shown.
    command("ViewDataPoints");
    model->calculateTimes();
    table.setCell(1, 1, QStringLiteral("6"));
    data->DataListBox_Change();
    EXPECT_EQ(axis(), withoutBar);
    script.answerButton(QStringLiteral("Don't Save"));
}

TEST_F(PlotWindowTest, PrintedPlotKeepsItsScreenProportionsAtThePrintersResolution)
{
    openPlot();
    dippingModel();
    model->calculateTimes();
    SectionCanvas& c = canvas();
    const QRect screen(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom));
    const double aspect = static_cast<double>(screen.width()) / screen.height();
    script.setPrintToImage(true);
    const struct {
        int dpi;
        int paperWidth, paperHeight; // points
    } cases[] = {
        {72, 612, 792},  {300, 612, 792},
        {600, 612, 792}, {1200, 612, 396}, // half a letter page on its side, to keep the page's picture small
        {600, 792, 360},                   // a wide strip: the page's height limits the plot
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dpi << " dpi, " << k.paperWidth << " x " << k.paperHeight);
        app->PageSettings = paper(k.paperWidth, k.paperHeight);
        script.answerPrint(k.dpi);
        ASSERT_TRUE(plot->_FilePrint_Action());
        const QImage page = script.printedPage();
        ASSERT_FALSE(page.isNull());
        // The page is the printer's printable area in its own dots.
        EXPECT_NEAR(page.width(), (k.paperWidth - 36) * k.dpi / 72.0, 2);
        EXPECT_NEAR(page.height(), (k.paperHeight - 36) * k.dpi / 72.0, 2);

        const std::optional<QRect> frame = test::outlinedRect(page, c.ColorTicks);
        ASSERT_TRUE(frame.has_value());
        // The frame keeps the screen's proportions (within its pen), and fills the page's width
        // or its height.
        EXPECT_NEAR(static_cast<double>(frame->width()) / frame->height(), aspect, 0.02 * aspect);
        EXPECT_TRUE(frame->width() > 0.75 * page.width() || frame->height() > 0.5 * page.height())
            << frame->width() << " x " << frame->height();
        // Everything printed lies on the page, the caption under the frame included.
        const QRect ink = test::inkBounds(page);
        EXPECT_GT(ink.left(), 0);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.right(), page.width() - 1);
        EXPECT_LT(ink.bottom(), page.height() - 1);
        EXPECT_GT(ink.bottom(), frame->bottom() + 35 * k.dpi / 72);
        // The forward line fit of the top layer is drawn inside the frame.
        EXPECT_GT(test::colourArea(page.copy(*frame), QColor(0xFF, 0x20, 0x20)).count, 10 * k.dpi / 72);
    }
    // The screen keeps its own layout.
    EXPECT_EQ(c.dpi, 72);
    EXPECT_EQ(QRect(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom)), screen);
}

// The legend row wraps onto more rows on paper narrower than it: every row's marker and text
// prints, and nothing runs past the page's right edge.
TEST_F(PlotWindowTest, PrintedLegendStaysOnNarrowPaper)
{
    openPlot();
    dippingModel();
    model->calculateTimes();
    SectionCanvas& c = canvas();
    script.setPrintToImage(true);
    // The legend's red and blue markers and its text above the frame of a printed page.
    struct Legend {
        long long red = 0, blue = 0, text = 0;
        QImage page;
    };
    auto printLegend = [&](int dpi, int paperWidth, int paperHeight) {
        app->PageSettings = paper(paperWidth, paperHeight);
        script.answerPrint(dpi);
        EXPECT_TRUE(plot->_FilePrint_Action());
        Legend l;
        l.page = script.printedPage();
        if (l.page.isNull())
            return l;
        const std::optional<QRect> frame = test::outlinedRect(l.page, c.ColorTicks);
        if (!frame)
            return l;
        // Above the frame: the legend (and the same overshoot of the top points on every page).
        const QImage band = l.page.copy(0, 0, l.page.width(), std::max(1, frame->top()));
        l.red = test::colourArea(band, c.ColorVis, 40).count;
        l.blue = test::colourArea(band, c.ColorSel, 40).count;
        l.text = test::colourArea(band, Qt::black, 100).count;
        return l;
    };
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const Legend wide = printLegend(dpi, 612, 792);
        ASSERT_FALSE(wide.page.isNull());
        ASSERT_GT(wide.red, 0);
        ASSERT_GT(wide.blue, 0);
        ASSERT_GT(wide.text, 0);
        for (const int paperWidth : {324, 252, 216}) { // 4.5, 3.5 and 3 inch wide cards
            SCOPED_TRACE(testing::Message() << paperWidth << " points wide");
            const Legend narrow = printLegend(dpi, paperWidth, 432);
            ASSERT_FALSE(narrow.page.isNull());
            const QRect ink = test::inkBounds(narrow.page);
            EXPECT_GT(ink.left(), 0);
            EXPECT_GT(ink.top(), 0);
            EXPECT_LT(ink.right(), narrow.page.width() - 1);
            // The whole legend is there: as much of its colours and text as on the wide page.
            EXPECT_NEAR(narrow.red, wide.red, 0.1 * wide.red);
            EXPECT_NEAR(narrow.blue, wide.blue, 0.1 * wide.blue);
            EXPECT_NEAR(narrow.text, wide.text, 0.1 * wide.text);
        }
    }
}

// In a narrow window the legend wraps onto a second line above the plot: the saved picture shows
// every row whole, as a wide window's does.
TEST_F(PlotWindowTest, SavedPictureOfANarrowPlotShowsTheWholeLegend)
{
    openPlot();
    dippingModel();
    model->calculateTimes();
    SectionCanvas& c = canvas();
    QTemporaryDir dir;
    struct Legend {
        long long red = 0, blue = 0, text = 0;
        int inkRight = 0, width = 0;
    };
    auto savedLegend = [&](int windowWidth) {
        plot->resize(windowWidth, 420);
        c.grab(); // painted as on the screen
        const QString path = dir.filePath(QStringLiteral("plot%1.png").arg(windowWidth));
        script.answerFile(path);
        EXPECT_TRUE(plot->_FileSaveModel_Action());
        const QImage picture(path);
        Legend l;
        const std::optional<QRect> frame = test::outlinedRect(picture, c.ColorTicks);
        if (picture.isNull() || !frame)
            return l;
        const QImage band = picture.copy(0, 0, picture.width(), frame->top());
        l.red = test::colourArea(band, c.ColorVis, 40).count;
        l.blue = test::colourArea(band, c.ColorSel, 40).count;
        l.text = test::colourArea(band, Qt::black, 100).count;
        l.inkRight = test::inkBounds(band).right();
        l.width = picture.width();
        return l;
    };
    const Legend wide = savedLegend(800);
    ASSERT_GT(wide.red, 0);
    ASSERT_GT(wide.blue, 0);
    ASSERT_GT(wide.text, 0);
    for (const int width : {420, 330}) {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        const Legend narrow = savedLegend(width);
        ASSERT_GT(narrow.width, 0);
        EXPECT_LT(narrow.inkRight, narrow.width - 2);
        EXPECT_NEAR(narrow.red, wide.red, 0.1 * wide.red);
        EXPECT_NEAR(narrow.blue, wide.blue, 0.1 * wide.blue);
        EXPECT_NEAR(narrow.text, wide.text, 0.1 * wide.text);
    }
    // Laid out narrow while the model points were hidden, then shown again: their rows find room.
    plot->_ViewModelPoints_Action();
    plot->resize(800, 420);
    const Legend shown = [&] {
        plot->resize(330, 420);
        c.grab();
        plot->_ViewModelPoints_Action();
        return savedLegend(330);
    }();
    EXPECT_LT(shown.inkRight, shown.width - 2);
    EXPECT_NEAR(shown.red, wide.red, 0.1 * wide.red);
    EXPECT_NEAR(shown.blue, wide.blue, 0.1 * wide.blue);
    EXPECT_NEAR(shown.text, wide.text, 0.1 * wide.text);
}

TEST_F(PlotWindowTest, AxisTickLabelsNeverTouch)
{
    openPlot();
    const struct {
        int geophones;
        double spacing, offset; // m
        int windowWidth;
    } cases[] = {
        {10, 10, 10, 800},   {24, 2.5, 1.25, 800},
        {48, 5, 2.5, 800},   {101, 100, 50, 1600}, // a 10 km spread at full-screen width
        {101, 100, 50, 800}, {12, 1, 0.5, 573},
    };
    for (const auto& k : cases) {
        model->EditNumGeophones()->setText(QString::number(k.geophones));
        model->EditNumGeophones_LostFocus();
        model->EditGeophoneSpace()->setText(QString::number(k.spacing));
        model->EditGeophoneSpace_LostFocus();
        model->EditShotOffset()->setText(QString::number(k.offset));
        model->EditShotOffset_LostFocus();
        setLayers({{8, 600, 1}, {15, 1800, -2}, {0, 4200, 0}});
        model->calculateTimes();
        plot->resize(k.windowWidth, 500);
        canvas().grab(); // painted as on the screen, which lays it out anew
        test::expectTickLabelsApart(canvas(), std::to_string(k.geophones) + " geophones " +
                                                  std::to_string(k.spacing) + " m apart, " +
                                                  std::to_string(k.windowWidth) + " wide");
    }
}

TEST_F(PlotWindowTest, CopySaveAndPrintThePlot)
{
    openPlot();
    EXPECT_TRUE(plot->_EditCopy_Action());
    EXPECT_TRUE(fw::Clipboard::hasPicture());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.png"));
    script.answerFile(path);
    EXPECT_TRUE(plot->_FileSaveModel_Action());
    EXPECT_GT(QFileInfo(path).size(), 0);
    script.answerCancel();
    EXPECT_FALSE(plot->_FileSaveModel_Action());

    // The first print asks for a page setup and keeps it; the next goes to the print dialog.
    script.setPrintOutput(dir.filePath(QStringLiteral("plot.pdf")));
    script.answerCancel();
    EXPECT_FALSE(plot->_FilePrint_Action());
    EXPECT_TRUE(app->PageSettings.isEmpty());
    script.answerOk();
    script.answerPrint(300);
    EXPECT_TRUE(plot->_FilePrint_Action());
    EXPECT_FALSE(app->PageSettings.isEmpty());
    script.clear();
    script.answerPrint(300);
    EXPECT_TRUE(plot->_FilePrint_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::Print);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("plot.pdf"))).size(), 0);
}

TEST_F(PlotWindowTest, LineFitsFollowTheLayersAndWarnWhenAboveThePlot)
{
    openPlot();
    dippingModel();
    model->calculateTimes();
    ASSERT_EQ(canvas().mLines.size(), 7u);
    const char* labels[] = {"1F", "1R", "2F", "2R", "3F", "3R"};
    for (int k = 1; k <= 6; ++k) {
        const LineThing& line = *canvas().mLines[static_cast<std::size_t>(k)];
        EXPECT_EQ(line.label, labels[k - 1]);
        EXPECT_LE(line.x_raw_left, line.x_raw_right);
    }
    EXPECT_EQ(canvas().mLines[1]->myColor, Rgb::hex(0xFF2020));
    EXPECT_EQ(canvas().mLines[6]->myColor, Rgb::hex(0x7000A0));
    EXPECT_TRUE(script.asked().empty());

    // A thick slow top layer: the refractor's lines lie above the plot; one notice, "OK" only.
    setLayers({{100, 500, 0}, {0, 5000, 0}});
    script.answerButton(QStringLiteral("OK"));
    model->calculateTimes();
    ASSERT_EQ(canvas().mLines.size(), 5u);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::Modal);
    EXPECT_TRUE(script.asked()[0].text.contains(QStringLiteral("will not show on the current plot")));
    EXPECT_TRUE(script.unanswered().empty());
    EXPECT_TRUE(AlertWindow::instance().cancelButton()->isVisibleTo(&AlertWindow::instance()));
}

TEST_F(PlotWindowTest, ModelFromPlotInvertsTheLineFitsOrReportsWhyNot)
{
    dippingModel();
    openPlot();
    const std::vector<layer> before = model->model.layers;

    // Line 3 (2F) steeper than line 1 (1F): apparent velocities decrease with depth.
    LineThing& f2 = *canvas().mLines[3];
    f2.y_raw_right = f2.y_raw_left + 1000 * (f2.x_raw_right - f2.x_raw_left);
    script.answerOk();
    model->FromPlotButton_Action();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith(
        QStringLiteral("You have apparent velocities decreasing with depth into layer 2.")));
    EXPECT_TRUE(model->FromPlotButton()->isEnabled());
    for (std::size_t k = 1; k < before.size(); ++k)
        EXPECT_EQ(model->model.layers[k].velocity, before[k].velocity);

    // The predicted lines give the model back.
    model->calculateTimes();
    model->FromPlotButton_Action();
    EXPECT_EQ(model->StatusText()->text(),
              QStringLiteral("Model derived from plot lines produced times and curves "));
    EXPECT_FALSE(model->FromPlotButton()->isEnabled());
    ASSERT_EQ(model->model.layers.size(), before.size());
    for (std::size_t k = 1; k < before.size(); ++k) {
        EXPECT_NEAR(model->model.layers[k].velocity, before[k].velocity, 1e-6 * before[k].velocity) << k;
        EXPECT_NEAR(model->model.layers[k].dip, before[k].dip, 1e-6) << k;
    }
    EXPECT_NEAR(model->model.layers[1].thickness, 8, 1e-6);
    EXPECT_EQ(model->ListBox1()->rowCount(), 3);
}

TEST_F(PlotWindowTest, DataWindowEditsReachThePlotUntilItCloses)
{
    openPlot();
    model->OpenDataWindow();
    ASSERT_FALSE(model->myDataWindow.isNull());
    DataWindow* data = model->myDataWindow;
    data->DataListBox()->setCell(3, 1, QStringLiteral("12.5"));
    data->DataListBox_Change();
    ASSERT_EQ(canvas().points->xd_Data.size(), 43u);
    EXPECT_EQ(plot->myDataWindow, data);
    EXPECT_DOUBLE_EQ(y(canvas(), 29), 12.5);
    EXPECT_EQ(canvas().points->pt_vis[29], 1);
    EXPECT_EQ(canvas().points->pt_vis[30], 0);

    // A recalculation and a time unit change keep the observations in step.
    model->calculateTimes();
    EXPECT_EQ(canvas().points->pt_vis[29], 1);
    plot->runMenuHandler("Unitssecondss");
    EXPECT_DOUBLE_EQ(y(canvas(), 29), 0.0125);

    script.answerButton(QStringLiteral("Don't Save"));
    EXPECT_TRUE(data->closeWindow());
    EXPECT_TRUE(plot->myDataWindow.isNull());
    EXPECT_EQ(canvas().points->xd_Data.size(), 23u);
}

TEST_F(PlotWindowTest, PreferencesKeepTheOpenPlotWindowsPlace)
{
    openPlot();
    plot->setTop(130);
    plot->setLeft(150);
    plot->setHeight(320);
    plot->setWidth(480);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs"));
    ASSERT_TRUE(PrefsWindow::SavePrefs(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("plotWindow,%1,%2,320,480").arg(plot->top()).arg(plot->left())))
        << text.toStdString();
}

// A spacing typed and entered but not calculated, then Units > kilometres from the plot: the plot, the
// section and the times table still show the times at the places they were computed for, in kilometres.
// Update Times and Plots then moves them to the new spread.
TEST_F(PlotWindowTest, AUnitSwitchKeepsTheTimesAtTheSpreadTheyWereComputedFor)
{
    openPlot();
    SectionWindow* section = model->OpenSectionWindow();
    ASSERT_NE(section, nullptr);
    const SectionCanvas& sc = *section->mySectionCanvas();
    const double sectionEndInMetres = sc.x_Max;
    ASSERT_LT(sectionEndInMetres, 500);

    // 1000 typed as the spacing, then Tab, as the user does it.
    model->bringToFront();
    QApplication::setActiveWindow(model);
    QLineEdit* spacing = model->EditGeophoneSpace();
    spacing->setFocus(Qt::MouseFocusReason);
    spacing->selectAll();
    QTest::keyClicks(spacing, QStringLiteral("1000"));
    QTest::keyClick(spacing, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(model->model.spacing, 1000);
    ASSERT_EQ(model->StatusText()->text(), QStringLiteral("Model not yet calculated"));

    plot->bringToFront();
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("Unitskilometers")));
    ASSERT_EQ(model->distanceUnit, 1000);

    // Geophone 10 at 100 m with its 12.5 ms; the reverse shot at 110 m; the axis ends near it.
    const SectionCanvas& c = canvas();
    EXPECT_DOUBLE_EQ(c.points->xd_Data[static_cast<std::size_t>(modelForwardSlot(10))], 0.1);
    EXPECT_NEAR(c.points->yd_Data[static_cast<std::size_t>(modelForwardSlot(10))], 12.5, 1e-9);
    EXPECT_DOUBLE_EQ(c.points->xd_Data[static_cast<std::size_t>(reverseShotSlot(10))], 0.11);
    EXPECT_LT(c.x_Max, 1.0) << "the distance axis runs to the uncalculated spread";
    // The section draws the same spread, in kilometres.
    EXPECT_NEAR(sc.x_Max, sectionEndInMetres / 1000, 1e-9);
    // The times table as well.
    EXPECT_EQ(model->TimesListBox()->cell(9, 1), model->formattedString(0.1));
    EXPECT_EQ(model->TimesListBox()->cell(9, 2), model->formattedString(12.5));
    // The field shows the spacing typed, in kilometres.
    EXPECT_EQ(spacing->text(), QStringLiteral("1"));

    // Update Times and Plots: the new spread and its times everywhere.
    model->CalcButton_Action();
    EXPECT_DOUBLE_EQ(c.points->xd_Data[static_cast<std::size_t>(modelForwardSlot(10))], 9.01);
    EXPECT_NEAR(c.points->yd_Data[static_cast<std::size_t>(modelForwardSlot(10))], 9010 / 8000.0 * 1000,
                1e-6);
    EXPECT_GT(c.x_Max, 9.0);
    EXPECT_GT(sc.x_Max, 9.0);
    EXPECT_EQ(model->TimesListBox()->cell(9, 1), model->formattedString(9.01));
}

// Dragging the upper handle of the reverse direct-wave line leaves its lower end on the reverse shot: the
// intercept there, computed from the other end, is 0 within rounding and reads 0.
TEST_F(PlotWindowTest, AnInterceptWithinRoundingOfZeroReadsZero)
{
    openPlot();
    SectionCanvas& c = canvas();
    c.Refresh(true);
    QApplication::processEvents();
    LineThing* line = nullptr;
    for (const auto& l : c.mLines)
        if (l && l->label == "1R")
            line = l.get();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->y_raw_right, 0) << "the line starts at the reverse shot";

    // Drags of the upper handle until one leaves the intercept a few units in the last place off 0.
    double raw = 0;
    for (int step = 1; step <= 20 && raw == 0; ++step) {
        mouse(&c, QEvent::MouseButtonPress, line->x, line->y, Qt::LeftButton, Qt::LeftButton);
        mouse(&c, QEvent::MouseButtonRelease, line->x, line->y, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(c.EditHandles[1] && c.EditHandles[2]);
        const EditHandle upper =
            c.EditHandles[1]->y < c.EditHandles[2]->y ? *c.EditHandles[1] : *c.EditHandles[2];
        int x = upper.x, y = upper.y;
        mouse(&c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
        for (int k = 0; k < 2; ++k) {
            x += step % 3 + 1;
            y -= step;
            mouse(&c, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        }
        mouse(&c, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(line->y_raw_right, 0) << "the lower end stays on the shot";
        raw = line->TrueIntercept(c.x_Max);
    }
    ASSERT_NE(raw, 0) << "no drag left rounding noise in the intercept";
    ASSERT_LT(std::fabs(raw), 1e-9);
    const QString text = plot->InfoText()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("App. Vel.="))) << text.toStdString();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral(" Interc.=") + model->formattedString(0) + QStringLiteral(" ms")))
        << text.toStdString();
}
