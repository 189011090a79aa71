/*
 * Tests the model window: its start model and times, the preferences it reads, the layer and times
 * tables in each display mode and unit, the caution check, closing and quitting, and its pictures
 * and layout. Each test starts the program through `start`, drives the window or the menus, and
 * reads back cell texts, headings, menu check marks and the fixture's counters. These include the
 * answered dialogs in `script`, `quits` and `prefsWritten`. Expected numbers come from small
 * models whose times and depths can be worked by hand, as the comments below show.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefslocation.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "core/model/traveltimes.h"
#include "framework/folders.h"
#include "framework/help/unihelpviewer.h"
#include "framework/imagewell.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"
#include "support/screenshot.h"
#include "testconfig.h"

using namespace quorvel;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Collects every cell of row `r`, left to right, so a whole row can be compared in one
// expectation.
QStringList row(const fw::ListBox& box, int r)
{
    QStringList out;
    for (int c = 0; c < box.columnCount(); ++c)
        out << box.cell(r, c);
    return out;
}

// Collects each column heading in order, for comparison with the expected list.
QStringList headings(const fw::ListBox& box)
{
    QStringList out;
    for (int c = 0; c < box.columnCount(); ++c)
        out << box.heading(c);
    return out;
}

// Looks the menu item up by its name and dereferences it at once, so the name must be one the menu
// knows.
bool checked(const char* name)
{
    return Menu::instance().item(QLatin1String(name))->checked();
}

// One application per test, a scripted dialog service, and a preferences file of the test's choice.
class ModelWindowTest : public test::CountingProgramTest {
  protected:
    // Starts the program as main does: the application opens, then the first model window.
    ModelTable* start()
    {
        // The application comes first, because the first model window is opened from it.
        app->start();
        return ModelTable::existingDefaultWindow();
    }

    // A two-layer model with known times: layers 10 m / 500 m/s / dip 2 and 20 m / 1500 m/s / dip -1
    // over a half-space of 3000 m/s, under the start spread (L = 110 m).
    static void loadExampleModel(ModelTable& m)
    {
        // Layers are held at indices 1 to 3 and index 0 is never set. Table row r shows layer r+1,
        // so row 0 holds `layers[1]`.
        ModelDocument& doc = m.model;
        doc.layers.resize(4);
        doc.layers[1] = layer{10, 500, 2};
        doc.layers[2] = layer{20, 1500, -1};
        doc.layers[3] = layer{halfSpaceThickness, 3000, 0};
        // The table must have one row per layer before `updateLayers` fills it; rows are added
        // with their layer numbers, 2 and then 3.
        while (m.ListBox1()->rowCount() < 3)
            m.ListBox1()->addRow(QString::number(m.ListBox1()->rowCount() + 1));
        // Redraws the layer table from `doc.layers` in the current mode and units.
        m.updateLayers();
    }
};

} // namespace

TEST_F(ModelWindowTest, StartsIntoTheStartModelWithItsTimes)
{
    // Opens the program as a user would, with no preferences file written by this test.
    ModelTable* m = start();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ModelTable::defaultWindow(), m);
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(m->EditNumGeophones()->text(), "10");
    EXPECT_EQ(m->EditShotOffset()->text(), "10");
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "10");
    EXPECT_EQ(Utilities::significantDigits, 3);

    const fw::ListBox& layers = *m->ListBox1();
    // The start model is a single half-space, so it has one row: thickness "infinite", velocity
    // 8000, no angle.
    ASSERT_EQ(layers.rowCount(), 1);
    EXPECT_EQ(row(layers, 0), (QStringList{"1", "infinite", "8000", "---"}));
    // Only the velocity of the half-space can be edited; its thickness and angle cells are fixed.
    EXPECT_FALSE(layers.isCellEditable(0, 1));
    EXPECT_TRUE(layers.isCellEditable(0, 2));
    EXPECT_FALSE(layers.isCellEditable(0, 3));
    EXPECT_EQ(headings(layers), (QStringList{"Layer", "Thickness (m)", "Velocity (m/s)", "Angle (°)"}));

    // A half-space of 8000 m/s: every time is the direct wave, 1.25 ms per 10 m.
    const fw::ListBox& times = *m->TimesListBox();
    ASSERT_EQ(times.rowCount(), 10);
    // Geophone 1 is 10 m from the shot: 10 / 8000 s = 1.25 ms. Its reverse distance of 100 m gives
    // 100 / 8000 s = 12.5 ms, the reverse of geophone 10.
    EXPECT_EQ(row(times, 0), (QStringList{"1", "10.0", "1.25", "100", "12.5"}));
    EXPECT_EQ(row(times, 9), (QStringList{"10", "100", "12.5", "10.0", "1.25"}));
    EXPECT_EQ(headings(times), (QStringList{"Geophone", "Distance (m)", "Forward time (ms)",
                                            "Rev. distance (m)", "Reverse time (ms)"}));

    EXPECT_EQ(m->StatusText()->text(), "Model shown produced times and curves");
    // A freshly opened start model counts as unchanged, so closing it asks no question.
    EXPECT_FALSE(m->isChanged());
    EXPECT_FALSE(m->isWindowModified()); // cleared together with `changed`
    EXPECT_TRUE(m->DeleteLayerButton()->isEnabled());
    EXPECT_FALSE(m->FromPlotButton()->isEnabled());
    EXPECT_FALSE(m->CautionBox()->isVisible());
    // The menu check marks match the default units: metres, milliseconds and m/s.
    EXPECT_TRUE(checked("Unitsmetersm") && checked("Unitsmillisecondsms") && checked("Unitsms"));
}

TEST_F(ModelWindowTest, PreferencesChooseUnitsModeAndSettings)
{
    // Each case gives a preferences text and the values a first window should derive from it.
    struct Case {
        const char* file;
        double distance, time, speed;
        int mode, digits;
        const char* offsetText;
        const char* heading1;
        const char* forwardHeading;
    };
    // Read as `DistanceUnit` etc.: 1000 means km and, for time, 1 means s, while the defaults are
    // 1 and 0.001. `LayersDefined` sets the layer display mode and `SigDigits` the digits. The
    // `offsetText` and heading fields are not checked in this loop.
    const Case cases[] = {
        // Units as the program writes them.
        {"DistanceUnit,1000\nSpeedUnit,1000\nTimeUnit,1\n", 1000, 1, 1000, 0, 3, "10", "Thickness (km)",
         "Forward time (s)"},
        {"LayersDefined,2\nSigDigits,2\n", 1, 0.001, 1, 2, 2, "10", "Depth (SP1) (m)", "Forward time (ms)"},
        // Keys in any case; the last of two lines wins.
        {"sigdigits,1\nSIGDIGITS,4\nlayersdefined,1\n", 1, 0.001, 1, 1, 4, "10", "Thickness (SP1)",
         "Forward time (ms)"},
        // Values outside their sets fall back to the defaults instead of breaking the tables.
        {"DistanceUnit,1.5\nTimeUnit,0.0012\nSpeedUnit,abc\nSigDigits,7\nLayersDefined,5\n", 1, 0.001, 1, 0,
         3, "10", "Thickness (m)", "Forward time (ms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case replaces the preferences file before a new window reads it.
        writePrefs(c.file);
        ModelTable window;
        // Each case reads as a first window would.
        window.readPreferences(preferencesFilePath(), true);
        EXPECT_EQ(window.distanceUnit, c.distance);
        EXPECT_EQ(window.timeUnit, c.time);
        EXPECT_EQ(window.speedUnit, c.speed);
        EXPECT_EQ(Utilities::UseLayerDips, c.mode);
        EXPECT_EQ(Utilities::significantDigits, c.digits);
    }
    // Read at opening, the stored units switch the window.
    writePrefs("DistanceUnit,1000\nSpeedUnit,1000\nTimeUnit,1\nUseErrorBars,TRUE\nReductionVelocity,-3\n"
               "plotWindow,100,100,50,300\nsectionWindow,40,300,400,500\n");
    ModelTable* m = start();
    EXPECT_EQ(m->distanceUnit, 1000);
    EXPECT_EQ(m->model.shotOffset, 10000);
    EXPECT_EQ(m->EditShotOffset()->text(), "10");
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "10");
    EXPECT_EQ(m->StaticText2()->text(), "Shot offset (km)");
    EXPECT_EQ(headings(*m->ListBox1()),
              (QStringList{"Layer", "Thickness (km)", "Velocity (km/s)", "Angle (°)"}));
    // In km/s the half-space velocity 8000 m/s reads "8.00" with three significant digits.
    EXPECT_EQ(row(*m->ListBox1(), 0), (QStringList{"1", "infinite", "8.00", "---"}));
    // This row is unchanged, since only `heading(2)` follows the new time unit here.
    EXPECT_EQ(row(*m->TimesListBox(), 0), (QStringList{"1", "10.0", "1.25", "100", "12.5"}));
    EXPECT_EQ(m->TimesListBox()->heading(2), "Forward time (s)");
    EXPECT_TRUE(checked("Unitskilometers") && checked("Unitskms") && checked("Unitssecondss"));
    EXPECT_FALSE(checked("Unitsmetersm") || checked("Unitsms") || checked("Unitsmillisecondsms"));
    EXPECT_TRUE(Utilities::useErrorBars);
    // The stored -3 is not taken; the test expects 5000 in its place.
    EXPECT_EQ(Utilities::ReductionVelocity, 5000);
    // `plotWindow,100,100,50,300` fills indices 1 to 4, with index 3 as the height. A height of 50
    // is not kept, as `placeWindow` takes a place only above 100.
    EXPECT_LE(m->plotWinLimits[3], 100); // a height of 50 remembers nothing
    // `sectionWindow,40,300,400,500` is kept whole: index 3 holds 400 and index 4 holds 500.
    EXPECT_EQ(m->sectionWinLimits[3], 400);
    EXPECT_EQ(m->sectionWinLimits[4], 500);
    EXPECT_FALSE(m->isChanged());
}

// The times table rewrites only times that changed; what it shows must still follow every change of
// the digits, the time unit and the times themselves.
TEST_F(ModelWindowTest, TheTimesTableFollowsDigitsUnitsAndTimes)
{
    ModelTable* m = start();
    const fw::ListBox& times = *m->TimesListBox();
    // Samples three cells whose digits change with the settings: forward times of geophones 1 and
    // 10, and the reverse time of geophone 10.
    const auto forwardTimes = [&] {
        return QStringList{times.cell(0, 2), times.cell(9, 2), times.cell(9, 4)};
    };
    EXPECT_EQ(forwardTimes(), (QStringList{"1.25", "12.5", "1.25"}));
    Utilities::significantDigits = 2;
    // `refreshAllValues` alone must rewrite the texts: with two digits 1.25 rounds to "1.3" and
    // 12.5 to "13".
    m->refreshAllValues();
    EXPECT_EQ(forwardTimes(), (QStringList{"1.3", "13", "1.3"}));
    Utilities::significantDigits = 3;
    // Going back to three digits through `calculateTimes` must also rewrite the cells, although
    // the times themselves are the same.
    m->calculateTimes();
    EXPECT_EQ(forwardTimes(), (QStringList{"1.25", "12.5", "1.25"}));
    m->ChangeToSecond();
    m->calculateTimes();
    // In seconds 1.25 ms is 0.00125 s, written without its leading zero.
    EXPECT_EQ(forwardTimes(), (QStringList{".00125", ".0125", ".00125"}));
    m->ChangeToMillisecond();
    m->calculateTimes();
    EXPECT_EQ(forwardTimes(), (QStringList{"1.25", "12.5", "1.25"}));
    // Twice the speed: half the times.
    m->model.layers[1].velocity = 16000;
    m->calculateTimes();
    EXPECT_EQ(forwardTimes(), (QStringList{".625", "6.25", ".625"}));
}

TEST_F(ModelWindowTest, ASecondWindowKeepsTheProgramWideSettings)
{
    // Settings made after the first window are program-wide, and opening a second window must not
    // reset them.
    start();
    Utilities::FirstGeophone = 5;
    Utilities::significantDigits = 2;
    Utilities::UseReduction = true;
    auto* second = new ModelTable();
    second->open();
    EXPECT_EQ(Utilities::FirstGeophone, 5);
    EXPECT_EQ(Utilities::significantDigits, 2);
    EXPECT_TRUE(Utilities::UseReduction);
    // Its times are numbered from the first geophone number in force.
    EXPECT_EQ(row(*second->TimesListBox(), 0), (QStringList{"6", "10", "1.3", "100", "13"}));
    // The first window stays the default; a later window does not take its place.
    EXPECT_EQ(ModelTable::defaultWindow(), ModelTable::existingDefaultWindow());
    EXPECT_NE(ModelTable::defaultWindow(), second);
}

TEST_F(ModelWindowTest, LayerTableInEachDisplayModeAndUnit)
{
    ModelTable* m = start();
    // A two-layer model over a half-space, so each mode has thickness or depth cells to show.
    loadExampleModel(*m);
    const fw::ListBox& box = *m->ListBox1();
    struct Case {
        int mode;
        bool km;
        QStringList heads;
        QStringList row0, row1;
    };
    // Mode 1, layer 1 under SP2: 10 − 110·tan 2° ≈ 6.16 m. Mode 2, base of layer 2: 10 + 20 = 30 m
    // under SP1 and 30 + 110·tan 1° ≈ 31.9 m under SP2, so layer 2 is 31.9 − 6.16 ≈ 25.8 m thick
    // there. In km the same values read .0100, .00616 and so on.
    const Case cases[] = {
        {0,
         false,
         {"Layer", "Thickness (m)", "Velocity (m/s)", "Angle (°)"},
         {"1", "10.0", "500", "2.00"},
         {"2", "20.0", "1500", "-1.00"}},
        {1,
         false,
         {"Layer", "Thickness (SP1)", "Velocity (m/s)", "Thickness (SP2)"},
         {"1", "10.0", "500", "6.16"},
         {"2", "20.0", "1500", "25.8"}},
        {2,
         false,
         {"Layer", "Depth (SP1) (m)", "Velocity (m/s)", "Depth (SP2) (m)"},
         {"1", "10.0", "500", "6.16"},
         {"2", "30.0", "1500", "31.9"}},
        {2,
         true,
         {"Layer", "Depth (SP1) (km)", "Velocity (m/s)", "Depth (SP2) (km)"},
         {"1", ".0100", "500", ".00616"},
         {"2", ".0300", "1500", ".0319"}},
        {0,
         true,
         {"Layer", "Thickness (km)", "Velocity (m/s)", "Angle (°)"},
         {"1", ".0100", "500", "2.00"},
         {"2", ".0200", "1500", "-1.00"}},
        {1,
         true,
         {"Layer", "Thickness (SP1)", "Velocity (m/s)", "Thickness (SP2)"},
         {"1", ".0100", "500", ".00616"},
         {"2", ".0200", "1500", ".0258"}},
    };
    for (const Case& c : cases) {
        // Labels each case by a number, e.g. mode 2 in km gives 21.
        SCOPED_TRACE(c.mode * 10 + c.km);
        if (c.km)
            m->changeTokm();
        else
            m->changeToMeters();
        // The mode is a program-wide setting; `ToggleDipDisplay` redraws the table when it differs
        // from the mode shown.
        Utilities::UseLayerDips = c.mode;
        m->ToggleDipDisplay();
        EXPECT_EQ(headings(box), c.heads);
        EXPECT_EQ(row(box, 0), c.row0);
        EXPECT_EQ(row(box, 1), c.row1);
        // The half-space row reads the same in every mode and unit.
        EXPECT_EQ(row(box, 2), (QStringList{"3", "infinite", "3000", "---"}));
    }
    // The same mode again changes nothing; a speed change keeps the mode's columns.
    m->ListBox1()->setCell(0, 1, "untouched");
    m->ToggleDipDisplay();
    EXPECT_EQ(box.cell(0, 1), "untouched");
    // Speed changes alone, so depths stay in km and only the velocity column becomes km/s: 500 m/s
    // reads ".500".
    EXPECT_TRUE(m->Changetokps());
    EXPECT_EQ(row(box, 0), (QStringList{"1", ".0100", ".500", ".00616"}));
    EXPECT_EQ(row(box, 2), (QStringList{"3", "infinite", "3.00", "---"}));
    EXPECT_EQ(box.heading(2), "Velocity (km/s)");

    // A table with more rows than layers is cut to one row per layer.
    m->model.layers.resize(3);
    m->model.layers[2].thickness = halfSpaceThickness;
    m->updateLayers();
    EXPECT_EQ(box.rowCount(), 2);
    EXPECT_EQ(row(box, 1), (QStringList{"2", "infinite", "1.50", "---"}));
    // The upper layer keeps editable thickness and angle cells; the half-space has neither.
    EXPECT_TRUE(box.isCellEditable(0, 1) && box.isCellEditable(0, 3));
    EXPECT_FALSE(box.isCellEditable(1, 1) || box.isCellEditable(1, 3));
}

TEST_F(ModelWindowTest, UnitChangesRelabelAndNeverMarkTheModelChanged)
{
    ModelTable* m = start();
    // Mode 1 is used so the headings checked below carry no unit.
    Utilities::UseLayerDips = 1;
    m->ToggleDipDisplay();

    EXPECT_TRUE(m->changeTokm());
    EXPECT_EQ(m->ListBox1()->heading(1), "Thickness (SP1)");
    EXPECT_EQ(m->ListBox1()->heading(3), "Thickness (SP2)");
    EXPECT_EQ(m->StaticText3()->text(), "Geophone spacing (km)");
    // 10 m in km is 0.01; the field shows it as "0.01", while the table cells use the ".0100"
    // form.
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "0.01");
    EXPECT_EQ(m->TimesListBox()->heading(1), "Distance (km)");
    EXPECT_EQ(m->TimesListBox()->heading(3), "Rev. distance (km)");
    EXPECT_EQ(m->TimesListBox()->cell(0, 1), ".0100");
    // Changing to the unit already in force still returns true, unlike the speed change below.
    EXPECT_TRUE(m->changeTokm()); // already km: True, nothing changes

    EXPECT_TRUE(m->changeToMeters());
    EXPECT_EQ(m->StaticText2()->text(), "Shot offset (m)"); // no colon after a change
    EXPECT_EQ(m->EditShotOffset()->text(), "10");
    EXPECT_TRUE(checked("Unitsmetersm"));
    EXPECT_FALSE(checked("Unitskilometers"));

    EXPECT_TRUE(m->ChangeToSecond());
    EXPECT_EQ(m->TimesListBox()->heading(4), "Reverse time (s)");
    EXPECT_EQ(m->TimesListBox()->cell(0, 2), ".00125");
    EXPECT_TRUE(m->ChangeToSecond());
    EXPECT_TRUE(m->ChangeToMillisecond());
    EXPECT_EQ(m->TimesListBox()->cell(0, 2), "1.25");

    // The speed changes return false when the unit is already in force.
    EXPECT_FALSE(m->ChangeTomps()); // already m/s
    EXPECT_TRUE(m->Changetokps());
    EXPECT_FALSE(m->Changetokps());
    EXPECT_TRUE(checked("Unitskms"));
    EXPECT_FALSE(checked("Unitsms"));

    // The menu commands reach the same changes.
    EXPECT_TRUE(app->handleMenuItem("Unitsms"));
    EXPECT_EQ(m->speedUnit, 1);
    EXPECT_TRUE(app->handleMenuItem("Unitskilometers"));
    EXPECT_EQ(m->distanceUnit, 1000);
    // Unit changes alter the display only, so the model stays unsaved-free.
    EXPECT_FALSE(m->isChanged());
    EXPECT_FALSE(m->isWindowModified());
}

TEST_F(ModelWindowTest, TimesTableSortsByNumberUntilTheNextUpdate)
{
    ModelTable* m = start();
    fw::ListBox& times = *m->TimesListBox();
    // Three geophones make a short table whose order is easy to read back.
    m->model.resizePhones(3);
    m->model.updatePhones();
    m->calculateTimes();
    ASSERT_EQ(times.rowCount(), 3);
    // The reverse times fall from geophone 1 to 3: sorted on them, the rows run backwards.
    times.sortByColumn(4);
    EXPECT_EQ((QStringList{times.cell(0, 0), times.cell(1, 0), times.cell(2, 0)}),
              (QStringList{"3", "2", "1"}));
    // `updateTimes` sets the geophone order back, whatever sort was in force.
    m->updateTimes();
    EXPECT_EQ((QStringList{times.cell(0, 0), times.cell(1, 0), times.cell(2, 0)}),
              (QStringList{"1", "2", "3"}));

    // Geophone numbers compare as numbers: 10 after 9.
    m->model.resizePhones(12);
    m->model.updatePhones();
    m->calculateTimes();
    // Sorts on another column first, so the sort on column 0 below does real work.
    times.sortByColumn(4);
    times.sortByColumn(0);
    // Compared as text "10" would come right after "1"; compared as numbers it follows "9" at row
    // 9.
    EXPECT_EQ(times.cell(8, 0), "9");
    EXPECT_EQ(times.cell(9, 0), "10");
    // Shrinking the spread after a sort must still leave exactly ten rows.
    m->model.resizePhones(10);
    m->calculateTimes();
    EXPECT_EQ(times.rowCount(), 10);
}

TEST_F(ModelWindowTest, CalculationCommitsAPendingCellEdit)
{
    ModelTable* m = start();
    // The window is shown so the cell editor can open.
    m->show();
    fw::ListBox& box = *m->ListBox1();
    std::vector<QString> seen;
    // Wraps the table's cell handler to record the text each commit carries, then passes it on to
    // the original handler.
    const auto handler = box.cellAction;
    box.cellAction = [&](int r, int c) {
        seen.push_back(box.cell(r, c));
        handler(r, c);
    };
    // Row 0, column 2 is the velocity of `layers[1]`, the half-space of the start model.
    box.editCell(0, 2);
    ASSERT_TRUE(box.isEditing());
    box.activeEditor()->setText("6000");
    // Calculating must first commit the open edit, or the times would use the old velocity.
    m->calculateTimes();
    EXPECT_FALSE(box.isEditing());
    // The edit reaches the handler exactly once, with the typed text.
    EXPECT_EQ(seen, (std::vector<QString>{"6000"}));
    EXPECT_EQ(m->model.layers[1].velocity, 6000);
    // The edit, calculated at once, still leaves the model unsaved.
    EXPECT_TRUE(m->isChanged());
    EXPECT_TRUE(m->isWindowModified());
}

TEST_F(ModelWindowTest, CautionBoxShowsTheModelCheck)
{
    ModelTable* m = start();
    loadExampleModel(*m);
    // Layer 2 at 400 m/s lies under layer 1 at 500 m/s, a velocity inversion.
    m->model.layers[2].velocity = 400; // slower than the layer above
    EXPECT_FALSE(m->checkDipsOK());
    // `isVisibleTo(m)` checks the box against its window, whether or not the window is shown.
    EXPECT_TRUE(m->CautionBox()->isVisibleTo(m));
    EXPECT_TRUE(m->isAlerted());
    // The click on the caution box opens a message; the scripted answer closes it.
    script.answerOk();
    m->CautionBox_MouseDown();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Velocity decreases with depth at some point; a spurious line for the "
                                      "hidden layer will be on any plot");
    // Restoring 1500 m/s removes the inversion, so the check passes and hides the box.
    m->model.layers[2].velocity = 1500;
    EXPECT_TRUE(m->checkDipsOK());
    EXPECT_FALSE(m->CautionBox()->isVisibleTo(m));
    EXPECT_EQ(m->cautionBoxStr, "Model is now free of crossing boundaries and velocity inversions");
}

// ---- closing and quitting ----

TEST_F(ModelWindowTest, ClosingWhileOtherWindowsAreOpenOnlyHides)
{
    // With a plot window open, the model window is not the last window.
    ModelTable* m = start();
    QPointer<fw::Window> plot = openFromMenu(m, "WindowPlot");
    ASSERT_FALSE(plot.isNull());
    m->setChanged(true);
    // `closeWindow` returns false and only hides the window. Even with unsaved changes, it asks
    // nothing and the program does not end.
    EXPECT_FALSE(m->closeWindow());
    EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(quits, 0);

    // Window > Model brings it back.
    app->_WindowModel_Action();
    EXPECT_TRUE(m->isVisible());

    // A help viewer alone does not keep it open: it is the last window.
    plot->close();
    // The help viewer does not count as a window that keeps the program open.
    QPointer<fw::Window> help = openFromMenu(m, "HelpGuide");
    ASSERT_NE(qobject_cast<fw::UniHelpViewer*>(help.data()), nullptr);
    // Now closing asks the save question; "Cancel Quit" keeps both the window and the program.
    script.answerButton("Cancel Quit");
    EXPECT_FALSE(m->closeWindow());
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(ModelWindowTest, SaveQuestionAnswers)
{
    QTemporaryDir dir;
    const QString savedModel = QDir(dir.path()).filePath("model.txt");
    // Each case lists the scripted answers in the order the dialogs ask them, with the expected
    // outcome and counters.
    struct Case {
        QStringList answers; // buttons, or "file:" / "cancel" for the save dialog
        bool closed;
        int questions;
        int prefs;
    };
    // A cancelled save dialog gives a second question, while a failing save path gives one. In
    // every closing case the preferences are written once.
    const Case cases[] = {
        {{"Cancel Quit"}, false, 1, 0},
        {{"Don't Save"}, true, 1, 1},
        // A cancelled save dialog asks the question again.
        {{"Save", "cancel", "Don't Save"}, true, 2, 1},
        // A save that fails cancels the close; nothing is written.
        {{"Save", "file:/nonexistent-folder/model.txt"}, false, 1, 0},
        // A saved model: the program ends, and the preferences are written on this path too.
        {{"Save", "file:" + savedModel}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.join(",").toStdString());
        // A fresh program per case, so `quits`, `prefsWritten` and the script start from zero.
        TearDown();
        SetUp();
        script.clear();
        ModelTable* m = start();
        // Guards against the window being deleted when the close succeeds.
        QPointer<ModelTable> guard(m);
        m->setChanged(true);
        // Answers are queued before the close, since the dialogs are asked during `closeWindow`.
        for (const QString& a : c.answers) {
            if (a == "cancel")
                script.answerCancel();
            else if (a.startsWith("file:"))
                script.answerFile(a.mid(5));
            else
                script.answerButton(a);
        }
        const bool closed = m->closeWindow();
        EXPECT_EQ(closed, c.closed);
        // Counts only message dialogs; the file dialogs answered by "file:" or "cancel" are not
        // questions.
        int questions = 0;
        for (const auto& asked : script.asked())
            if (asked.kind == fw::ScriptedDialogs::Kind::MessageDialog) {
                ++questions;
                EXPECT_EQ(asked.text, "Do you want to save changes to the model before closing?");
                EXPECT_EQ(asked.explanation, "If you don't save, your changes will be lost. ");
            }
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(prefsWritten, c.prefs);
        EXPECT_EQ(quits, c.closed ? 1 : 0);
        // Only the case that saves to the temporary folder expects a file to exist.
        if (c.answers.last() == "file:" + savedModel) {
            EXPECT_TRUE(QFile::exists(savedModel));
        }
        // A refused close leaves the model unsaved and in sight.
        if (!c.closed) {
            EXPECT_TRUE(m->isChanged());
            EXPECT_TRUE(m->isVisible());
        }
    }
}

TEST_F(ModelWindowTest, UnitsChosenSurviveAQuitThroughSave)
{
    // The real preferences writer is used, so a later window can read what was stored.
    ModelTable::savePrefs = nullptr; // the real preferences writer
    QTemporaryDir dir;
    ModelTable* m = start();
    m->changeTokm();
    m->ChangeToSecond();
    m->setChanged(true);
    script.answerButton("Save");
    script.answerFile(QDir(dir.path()).filePath("model.txt"));
    EXPECT_TRUE(m->closeWindow());
    EXPECT_EQ(quits, 1);

    // The next window to open, as in the next run, opens in the units of the last.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* next = new ModelTable();
    // `open` reads the preferences just written, so km and seconds carry over.
    next->open();
    EXPECT_EQ(next->distanceUnit, 1000);
    EXPECT_EQ(next->timeUnit, 1);
    EXPECT_EQ(next->TimesListBox()->heading(1), "Distance (km)");
}

TEST_F(ModelWindowTest, QuittingAsksOnceAndWritesThePreferences)
{
    ModelTable* m = start();
    // Nothing unsaved: no question, the preferences are written.
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(prefsWritten, 1);
    EXPECT_EQ(quits, 1);
    (void)m;
}

TEST_F(ModelWindowTest, ClosedSecondaryWindowsEndTheProgramOnlyWhenTheHiddenModelWindowIsLeft)
{
    ModelTable* m = start();
    QPointer<fw::Window> plot = openFromMenu(m, "WindowPlot");
    QPointer<fw::Window> data = openFromMenu(m, "WindowData");
    ASSERT_FALSE(plot.isNull() || data.isNull());
    // With nothing unsaved, closing the hidden window later asks nothing.
    m->setChanged(false);
    m->closeWindow(); // hidden
    plot->close();
    // The hidden model window and the data window keep the program running.
    EXPECT_EQ(quits, 0); // the data window is still open
    EXPECT_FALSE(m->isVisible());
    // Closing the last visible window leaves only the hidden model window, which ends the program
    // and writes the preferences.
    data->close();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(prefsWritten, 1);
    EXPECT_TRUE(script.asked().empty());
}

TEST_F(ModelWindowTest, HelpViewerLeftAloneClosesTheHiddenModelWindow)
{
    ModelTable* m = start();
    QPointer<fw::Window> plot = openFromMenu(m, "WindowPlot");
    QPointer<fw::Window> help = openFromMenu(m, "HelpGuide");
    ASSERT_FALSE(plot.isNull() || help.isNull());
    // Unsaved changes: ending the program must ask the save question.
    m->setChanged(true);
    m->closeWindow();
    ASSERT_FALSE(m->isVisible());
    script.answerButton("Don't Save");
    // Closing the plot leaves the help viewer alone with the hidden model window. That ends the
    // program after one question, answered "Don't Save".
    plot->close();
    EXPECT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(prefsWritten, 1);

    // A visible model window never ends the program.
    TearDown();
    SetUp();
    ModelTable* shown = start();
    openFromMenu(shown, "WindowSection")->close();
    openFromMenu(shown, "HelpGuide")->close();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(ModelWindowTest, SecondaryWindowsTakeARememberedPlaceOnlyAboveHeight100)
{
    fw::Window w;
    w.setGeometry(10, 20, 300, 200);
    // Limits are {unused, top, left, height, width}; a height of 100 is not above 100, so the
    // window keeps its place.
    ModelTable::placeWindow(w, {0, 40, 300, 100, 500});
    EXPECT_EQ(w.geometry(), QRect(10, 20, 300, 200));
    // Height 101 is above 100: the window moves to left 300, top 40, 500 wide and 101 high.
    ModelTable::placeWindow(w, {0, 40, 300, 101, 500});
    EXPECT_EQ(w.geometry(), QRect(300, 40, 500, 101));
}

TEST_F(ModelWindowTest, PicturesOfEachDisplayModeAndUnit)
{
    ModelTable* m = start();
    m->show();
    // Cuts a control's rectangle, in window coordinates, out of a picture of the whole window.
    const auto region = [m](const QImage& shot, QWidget* control) {
        return shot.copy(QRect(control->mapTo(m, QPoint(0, 0)), control->size()));
    };
    // Saves a picture of the start window and checks that the first label draws some ink.
    const QImage first = test::grabToPng(m, "modeltable-start");
    EXPECT_FALSE(
        test::inkBox(first, QRect(m->StaticText1()->mapTo(m, QPoint(0, 0)), m->StaticText1()->size()))
            .isEmpty())
        << "the labels are written";
    loadExampleModel(*m);
    m->calculateTimes();
    // Each display mode heads the layer table's columns differently.
    const char* names[] = {"modeltable-angles-m", "modeltable-thickness-m", "modeltable-depth-m"};
    std::vector<QImage> headings;
    // Modes 0 to 2 head the layer columns differently, so their header pictures must differ.
    for (int mode = 0; mode <= 2; ++mode) {
        Utilities::UseLayerDips = mode;
        m->ToggleDipDisplay();
        const QImage shot = test::grabToPng(m, names[mode]);
        headings.push_back(region(shot, m->ListBox1()->horizontalHeader()));
        EXPECT_FALSE(test::inkBox(headings.back()).isEmpty()) << mode;
    }
    EXPECT_NE(headings[0], headings[1]);
    EXPECT_NE(headings[1], headings[2]);

    // A velocity decrease shows the caution picture in colour where the window was plain.
    m->changeTokm();
    m->Changetokps();
    m->ChangeToSecond();
    m->model.layers[2].velocity = 400;
    // The caution box's area is taken before the check shows the box.
    const QImage before = region(m->grab().toImage(), m->CautionBox());
    m->checkDipsOK();
    ASSERT_TRUE(m->CautionBox()->isVisible());
    const QImage caution = region(test::grabToPng(m, "modeltable-depth-km-s-caution"), m->CautionBox());
    // Counts strongly coloured pixels (HSV saturation above 100); more than 100 are needed for the
    // picture to count as shown.
    int coloured = 0;
    for (int y = 0; y < caution.height(); ++y)
        for (int x = 0; x < caution.width(); ++x)
            coloured += caution.pixelColor(x, y).hsvSaturation() > 100;
    EXPECT_GT(coloured, 100) << "the caution picture shows";
    EXPECT_NE(caution, before);

    // Enlarged, the times table takes the new width and height.
    m->resize(700, 600);
    const QImage resized = test::grabToPng(m, "modeltable-resized");
    // The grab is in device pixels, so the expected size is scaled by the picture's pixel ratio.
    EXPECT_EQ(resized.size(), QSize(700, 600) * resized.devicePixelRatio());
    const QRect times(m->TimesListBox()->mapTo(m, QPoint(0, 0)), m->TimesListBox()->size());
    // The times table must reach within 50 px of the right and bottom edges of the 700 × 600
    // window.
    EXPECT_GT(times.right(), 650);
    EXPECT_GT(times.bottom(), 550);

    // The Units menu with its check marks after the changes above.
    app->updateMenus();
    QMenu* units = Menu::instance().item("UnitsMenu")->menu();
    ASSERT_NE(units, nullptr);
    units->popup(m->mapToGlobal(QPoint(60, 0)));
    EXPECT_FALSE(test::inkBox(test::grabToPng(units, "modeltable-units-menu")).isEmpty());
    units->hide();
}

TEST_F(ModelWindowTest, TheStatusMessageIsReadWholeAtTheMinimumWidth)
{
    ModelTable* m = start();
    ASSERT_NE(m, nullptr);
    m->show();
    // The smallest size the window allows, where the status line has the least room.
    m->resize(m->minimumWidth(), m->minimumHeight());
    QLabel* status = m->StatusText();
    // Sets the text, then asks how large it lays out when wrapped to the label's width; it fits if
    // neither size exceeds the label's contents.
    const auto fitsWhole = [status](const QString& text) {
        status->setText(text);
        const QRect room = status->contentsRect();
        const QRect needed =
            status->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    for (const char* text :
         {"Model not yet calculated", "Model shown produced times and curves",
          "Model derived from plot lines produced times and curves ", "Model produced times, plot edited"})
        EXPECT_TRUE(fitsWhole(QString::fromLatin1(text))) << text << " in " << status->width() << " px";
    // It keeps clear of the caution picture while that shows.
    m->CautionBox()->setVisible(true);
    EXPECT_FALSE(status->geometry().intersects(m->CautionBox()->geometry()));
    m->CautionBox()->setVisible(false);
    // Without the picture, the status line may extend past where the picture's left edge lies.
    EXPECT_GT(status->geometry().right(), m->CautionBox()->geometry().left());
    // Marks the model saved so the fixture's teardown asks no question.
    m->setChanged(false);
}

TEST_F(ModelWindowTest, TheStatusMessageIsReadWholeBesideTheCautionPictureAtTheMinimumWidth)
{
    ModelTable* m = start();
    ASSERT_NE(m, nullptr);
    m->show();
    // The minimum size again, now with the caution picture shown as well.
    m->resize(m->minimumWidth(), m->minimumHeight());
    // A velocity decrease shows the caution picture in the window's top right corner.
    loadExampleModel(*m);
    m->model.layers[2].velocity = 400;
    m->checkDipsOK();
    ASSERT_TRUE(m->CautionBox()->isVisible());
    QLabel* status = m->StatusText();
    const auto place = [m](const QWidget* w) { return QRect(w->mapTo(m, QPoint(0, 0)), w->size()); };
    // Every control the status line must not cover while the caution picture shows.
    const QWidget* others[] = {m->CautionBox(),        m->EditNumGeophones(), m->EditShotOffset(),
                               m->EditGeophoneSpace(), m->ListBox1(),         m->AddLayerButton(),
                               m->DeleteLayerButton(), m->CalcButton(),       m->FromPlotButton(),
                               m->TimesListBox()};
    for (const char* text :
         {"Model not yet calculated", "Model shown produced times and curves",
          "Model derived from plot lines produced times and curves ", "Model produced times, plot edited"}) {
        status->setText(QString::fromLatin1(text));
        // Lets queued layout changes run before the sizes are measured.
        QCoreApplication::sendPostedEvents();
        const QRect room = status->contentsRect();
        const QRect needed = status->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                                Qt::TextWordWrap, status->text());
        EXPECT_LE(needed.width(), room.width()) << text;
        EXPECT_LE(needed.height(), room.height()) << text;
        // The status line lies wholly inside the window.
        EXPECT_TRUE(QRect(QPoint(0, 0), m->size()).contains(place(status))) << text;
        for (const QWidget* other : others)
            EXPECT_FALSE(place(status).intersects(place(other)))
                << text << " covers " << other->metaObject()->className();
        // The times table must keep at least 40 px of height, however the status line is placed.
        EXPECT_GE(m->TimesListBox()->height(), 40) << "the times stay in sight";
    }
    // Without the picture, and in a wide window, it goes back beside the fields.
    m->CautionBox()->setVisible(false);
    EXPECT_LT(status->geometry().top(), m->ListBox1()->geometry().top());
    m->CautionBox()->setVisible(true);
    // In a wide window it stays above the layer table and left of the caution picture.
    m->resize(700, 500);
    EXPECT_LT(status->geometry().top(), m->ListBox1()->geometry().top());
    EXPECT_LT(status->geometry().right(), m->CautionBox()->geometry().left());
    m->setChanged(false);
}
