// The preferences dialog and the preferences file it writes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"
#include "support/fulldisk.h"
#include "support/programtest.h"
#include "support/screenshot.h"

using namespace quorvel;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class PrefsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // A configuration folder of this process's own: test programs run side by side.
        quorvel::test::useOwnConfigFolder();
    }

    void SetUp() override
    {
        QFile::remove(preferencesFilePath());
        startProgram();
    }

    // The program started as main starts it, writing its preferences when it quits.
    void startProgram()
    {
        app = std::make_unique<App>();
        app->setTerminateFunction([this] { ++quits; });
        ModelTable::savePrefs = [] { PrefsWindow::SavePrefs(); };
        app->start();
        model = ModelTable::existingDefaultWindow();
        ASSERT_NE(model, nullptr);
    }

    void TearDown() override
    {
        test::closeProgram(app);
        QFile::remove(preferencesFilePath());
        Menu::instance().item(QStringLiteral("Unitskms"))->setChecked(false);
    }

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    ModelTable* model = nullptr;
    int quits = 0;
};

} // namespace

TEST_F(PrefsTest, SavePrefsWritesTheTwelveLines)
{
    model->setGeometry(30, 40, 500, 600);
    model->plotWinLimits = {0, 100, 110, 400, 500};
    Utilities::useErrorBars = true;
    Utilities::ReductionVelocity = 6500.5;
    model->changeTokm();

    ASSERT_TRUE(PrefsWindow::SavePrefs());
    const QRect g = model->geometry();
    const QString modelLine =
        QStringLiteral("modelWindow,%1,%2,%3,%4").arg(g.top()).arg(g.left()).arg(g.height()).arg(g.width());
    EXPECT_EQ(fileLines(preferencesFilePath()),
              (QStringList{"SigDigits,3", "UseErrorBars,true", "LayersDefined,0", "DistanceUnit,1000",
                           "TimeUnit,0.001", "SpeedUnit,1", "UseReduction,false", "ReductionVelocity,6500.5",
                           modelLine, "dataWindow,0,0,0,0", "plotWindow,100,110,400,500",
                           "SectionWindow,0,0,0,0"}));

    // A new window reads back what was written.
    Utilities::ReductionVelocity = 1;
    Utilities::useErrorBars = false;
    ModelTable second;
    second.readPreferences(preferencesFilePath(), true);
    EXPECT_EQ(second.distanceUnit, 1000);
    EXPECT_EQ(Utilities::ReductionVelocity, 6500.5);
    EXPECT_TRUE(Utilities::useErrorBars);
    EXPECT_EQ(second.plotWinLimits[3], 400);
}

TEST_F(PrefsTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // A folder in the way of the file: it cannot be replaced by a file.
    const QString blocked = dir.filePath("QuorvelPrefs");
    ASSERT_TRUE(QDir().mkpath(blocked + "/keep"));
    EXPECT_FALSE(PrefsWindow::SavePrefs(blocked));
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith("The preferences could not be saved"));
    EXPECT_TRUE(QDir(blocked + "/keep").exists());

    // A file in a folder that is not there: nothing is created and the old file is untouched.
    ASSERT_TRUE(PrefsWindow::SavePrefs());
    const QStringList before = fileLines(preferencesFilePath());
    EXPECT_FALSE(PrefsWindow::SavePrefs(dir.filePath("missing/QuorvelPrefs")));
    EXPECT_EQ(fileLines(preferencesFilePath()), before);
}

TEST_F(PrefsTest, OkOntoAFullDiskReportsItAndKeepsTheOldFile)
{
    Utilities::significantDigits = 3;
    ASSERT_TRUE(PrefsWindow::SavePrefs());
    const QStringList before = fileLines(preferencesFilePath());
    ASSERT_EQ(before.size(), 12);

    PrefsWindow* w = PrefsWindow::instance();
    w->PopupMenu1()->setCurrentIndex(3);
    {
        test::FullDisk full(40); // below the size of the file
        ASSERT_TRUE(full.active());
        w->OKButton_Action();
    }
    EXPECT_EQ(fileLines(preferencesFilePath()), before) << "the old file is whole";
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_TRUE(script.asked()[0].text.startsWith("The preferences could not be saved"))
        << script.asked()[0].text.toStdString();
    EXPECT_EQ(QDir(QFileInfo(preferencesFilePath()).absolutePath()).entryList(QDir::Files),
              QStringList{"QuorvelPrefs"})
        << "no temporary left behind";
}

// What stands where the preferences file belongs, or where its link points, and is no file: a named pipe
// or a device is left as it is by Quit and by OK, and nothing is written through it or said about it. A
// link to a file (or to a file not there yet) keeps being followed: the file it points at is written.
TEST_F(PrefsTest, QuitAndOkLeaveAPipeOrADeviceWhereThePreferencesBelongAlone)
{
    QTemporaryDir elsewhere;
    const QString prefs = preferencesFilePath();
    const QString folder = QFileInfo(prefs).absolutePath();
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    const auto kindAt = [](const QString& path, bool followLinks) {
        struct stat info {};
        const QByteArray name = QFile::encodeName(path);
        if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
            return 0u;
        return unsigned(info.st_mode & S_IFMT);
    };
    const auto pipe = [](const QString& path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    // The null device made anew in a folder of the test's own (only a super-user can).
    const auto device = [](const QString& path) {
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    };
    const auto file = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("SigDigits,2\n") == 12;
    };
    const auto link = [&](const std::function<bool(const QString&)>& make) {
        return
            [&, make](const QString& path) { return (!make || make(target)) && QFile::link(target, path); };
    };
    const struct Case {
        const char* name;
        std::function<bool(const QString&)> make; // what is put where the file belongs; false: not here
        unsigned kindAfter;                       // of what the path leads to, after Quit or OK
        bool written;                             // the twelve lines are where the path leads
    } cases[] = {
        {"a named pipe", pipe, S_IFIFO, false},
        {"a device", device, S_IFCHR, false},
        {"a link to a named pipe", link(pipe), S_IFIFO, false},
        {"a link to a device", link(device), S_IFCHR, false},
        {"a link to a file", link(file), S_IFREG, true},
        {"a link to a file not there yet", link(nullptr), S_IFREG, true},
    };
    const std::function<void()> commands[] = {
        [&] { EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileQuit"))); },
        [&] { PrefsWindow::instance()->OKButton_Action(); },
    };
    for (const Case& c : cases) {
        for (int command = 0; command < 2; ++command) {
            SCOPED_TRACE(testing::Message() << c.name << (command == 0 ? ", Quit" : ", OK"));
            QFile::remove(prefs);
            QFile::remove(target);
            ASSERT_TRUE(QDir().mkpath(folder));
            if (!c.make(prefs)) {
                ASSERT_TRUE(c.kindAfter == S_IFCHR) << "only a device may be out of reach";
                continue;
            }
            const bool linked = kindAt(prefs, false) == S_IFLNK;
            // The program started with it in place.
            test::closeProgram(app);
            startProgram();
            script.clear();
            quits = 0;
            commands[command]();
            EXPECT_TRUE(script.asked().empty()) << script.asked().front().text.toStdString();
            EXPECT_EQ(quits, command == 0 ? 1 : 0);
            EXPECT_EQ(kindAt(prefs, false), linked ? unsigned(S_IFLNK) : c.kindAfter)
                << "a link stays a link";
            EXPECT_EQ(kindAt(prefs, true), c.kindAfter);
            if (c.written) {
                const QStringList lines = fileLines(linked ? target : prefs);
                EXPECT_EQ(lines.size(), 12);
                EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("SigDigits,")));
            }
            // No file was made beside it, nor beside what its link points at.
            EXPECT_EQ(
                QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("QuorvelPrefs")});
            if (linked) {
                EXPECT_EQ(
                    QDir(elsewhere.path())
                        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList{QStringLiteral("target")});
            }
        }
    }
    QFile::remove(prefs);
}

TEST_F(PrefsTest, OneWindowFilledFromTheSettings)
{
    Utilities::significantDigits = 2;
    Utilities::useErrorBars = true;
    Utilities::FirstGeophone = 4;
    Utilities::UseLayerDips = 2;
    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    Menu::instance().item(QStringLiteral("Unitskms"))->setChecked(true);

    EXPECT_TRUE(app->handleMenuItem("EditPreferences"));
    PrefsWindow* w = PrefsWindow::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(PrefsWindow::existingInstance(), w);
    EXPECT_EQ(w->title(), "Preferences");
    EXPECT_EQ(w->PopupMenu1()->currentText(), "2");
    EXPECT_TRUE(w->UncertaintyCheckbox()->isChecked());
    EXPECT_EQ(w->FirstGeophEF()->text(), "5");
    EXPECT_TRUE(w->DipAsDepthRB()->isChecked());
    EXPECT_FALSE(w->DipAsAngleRB()->isChecked() || w->DipAsThickRB()->isChecked());
    EXPECT_TRUE(w->ReductionChgeckBox()->isChecked());
    EXPECT_EQ(w->ReductionTextField()->text(), "5");
    EXPECT_EQ(w->REductionUnitsText()->text(), "km/s");
    w->show();
    quorvel::test::grabToPng(w, "prefswindow");

    // Closed, the next request makes a fresh window from the settings.
    w->FirstGeophEF()->setText("99");
    w->CancelButton_Action();
    EXPECT_EQ(Utilities::FirstGeophone, 4);
    EXPECT_FALSE(QFile::exists(preferencesFilePath()));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrefsWindow* again = PrefsWindow::instance();
    EXPECT_EQ(again->FirstGeophEF()->text(), "5");
    again->CancelButton_Action();
}

TEST_F(PrefsTest, ADialogWithoutMenuBarShowsAllOfItselfAtItsDesignSize)
{
    EXPECT_TRUE(app->handleMenuItem("EditPreferences"));
    PrefsWindow* w = PrefsWindow::instance();
    ASSERT_TRUE(w->isVisible());
    QApplication::processEvents(); // lays the window out as the screen shows it
    EXPECT_EQ(w->size(), QSize(352, 255));
    EXPECT_EQ(w->menuWidget(), nullptr) << "no menu bar inside the dialog";
    EXPECT_TRUE(w->findChildren<QMenuBar*>().isEmpty());
    EXPECT_EQ(w->menuItem(QStringLiteral("Unitskms")), Menu::instance().item(QStringLiteral("Unitskms")))
        << "its commands are still the application's";

    // Every control lies wholly inside the window, the two buttons at their design places.
    for (QWidget* c : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect inWindow(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(inWindow)) << c->objectName().toStdString();
    }
    EXPECT_EQ(QRect(w->OKButton()->mapTo(w, QPoint(0, 0)), w->OKButton()->size()), QRect(247, 220, 69, 20));
    EXPECT_EQ(QRect(w->CancelButton()->mapTo(w, QPoint(0, 0)), w->CancelButton()->size()),
              QRect(156, 220, 69, 20));
    // The picture shows them: the buttons' own pixels differ from the plain window background.
    const QImage shot = w->grab().toImage();
    const QColor background = shot.pixelColor(5, shot.height() - 5);
    for (QWidget* b : {static_cast<QWidget*>(w->OKButton()), static_cast<QWidget*>(w->CancelButton())}) {
        const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
        int differing = 0;
        for (int x = r.left(); x <= r.right() && r.bottom() < shot.height(); ++x)
            differing += shot.pixelColor(x, r.bottom()) != background;
        EXPECT_GT(differing, r.width() / 2) << "bottom edge of " << b->objectName().toStdString();
    }

    // Enlarged, the buttons keep their distance to the right and bottom edges.
    w->resize(452, 305);
    EXPECT_EQ(w->OKButton()->mapTo(w, QPoint(0, 0)), QPoint(347, 270));
    w->CancelButton_Action();
}

TEST_F(PrefsTest, OkWithNothingTouchedRecomputesNothingAndWritesTheFile)
{
    PrefsWindow* w = PrefsWindow::instance();
    ASSERT_FALSE(model->isChanged());
    model->StatusText()->setText(QStringLiteral("before OK"));
    w->OKButton_Action();
    EXPECT_EQ(model->StatusText()->text(), QStringLiteral("before OK")) << "no recalculation";
    EXPECT_FALSE(model->isChanged());
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(fileLines(preferencesFilePath()).size(), 12);
    EXPECT_TRUE(script.asked().empty());
}

TEST_F(PrefsTest, OkAppliesEachChangeToTheWindowsItTouches)
{
    ModelTable* second = new ModelTable();
    second->open();
    Utilities::UseLayerDips = 0;
    model->model.layers[1].velocity = 1234.4;
    model->updateLayers();
    model->setChanged(false); // as read from a file
    ASSERT_EQ(model->ListBox1()->cell(0, 2), "1230");
    PrefsWindow* w = PrefsWindow::instance();
    w->PopupMenu1()->setCurrentIndex(3);
    w->FirstGeophEF()->setText("5");
    w->DipAsThickRB()->setChecked(true);
    w->UncertaintyCheckbox()->setChecked(true);
    w->ReductionChgeckBox()->setChecked(true);
    w->ReductionTextField()->setText("2500");
    for (ModelTable* m : {model, second})
        m->StatusText()->setText(QStringLiteral("before OK"));
    w->OKButton_Action();

    EXPECT_EQ(Utilities::significantDigits, 4);
    EXPECT_EQ(Utilities::FirstGeophone, 4);
    EXPECT_EQ(Utilities::UseLayerDips, 1);
    EXPECT_TRUE(Utilities::useErrorBars);
    EXPECT_TRUE(Utilities::UseReduction);
    EXPECT_EQ(Utilities::ReductionVelocity, 2500);
    for (ModelTable* m : {model, second}) {
        EXPECT_EQ(m->TimesListBox()->cell(0, 0), "5") << "renumbered in every model window";
        EXPECT_EQ(m->ListBox1()->heading(1), "Thickness (SP1)") << "every model window switches its mode";
    }
    EXPECT_EQ(model->ListBox1()->cell(0, 2), "1234") << "values rewritten in four digits";
    for (ModelTable* m : {model, second}) {
        EXPECT_EQ(m->StatusText()->text(), QStringLiteral("Model shown produced times and curves"))
            << "the reduction changed: every model window recomputes";
        EXPECT_FALSE(m->isChanged()) << "a recomputation of the same model changes nothing to save";
    }
    EXPECT_TRUE(fileLines(preferencesFilePath()).contains("ReductionVelocity,2500"));

    // Typing 05 where 5 is shown, and a velocity the reduction does not use, change nothing.
    Utilities::UseReduction = false;
    model->setChanged(false);
    // refreshAllValues rewrites the rows but no heading; updateTimes would rewrite the headings.
    model->TimesListBox()->setHeading(1, "stale");
    w = PrefsWindow::instance();
    w->FirstGeophEF()->setText("05");
    w->ReductionTextField()->setText("3000");
    model->StatusText()->setText(QStringLiteral("before OK"));
    w->OKButton_Action();
    EXPECT_EQ(model->TimesListBox()->heading(1), "stale");
    EXPECT_EQ(Utilities::ReductionVelocity, 3000);
    EXPECT_EQ(model->StatusText()->text(), QStringLiteral("before OK")) << "no recalculation";
}

// A new reduction velocity, or the reduction switched on or off, reaches the plot of every model window, not
// only the plot of the first one.
TEST_F(PrefsTest, AReductionChangeReachesEveryModelWindowsPlot)
{
    Utilities::UseReduction = false;
    ModelTable* second = new ModelTable();
    second->open();
    second->show();
    // A spread of its own, so that the two plots differ.
    second->model.spacing = 25;
    second->calculateTimes();
    PlotWindow* plots[] = {model->OpenPlotWindow(), second->OpenPlotWindow()};
    ASSERT_NE(plots[0], nullptr);
    ASSERT_NE(plots[1], nullptr);
    std::vector<double> unreduced[2];
    for (int i = 0; i < 2; ++i)
        unreduced[i] = plots[i]->myPlotCanvas()->points->yd_Data;

    // Each forward model point lies lower by its distance from the shot over the velocity: metres over m/s,
    // shown in ms.
    const auto expectReduction = [&](double velocity, const char* label) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "the first model window's plot" : "the second model window's plot");
            const SectionCanvas& c = *plots[i]->myPlotCanvas();
            EXPECT_EQ(c.Y_Label, label);
            ASSERT_EQ(c.points->yd_Data.size(), unreduced[i].size());
            int points = 0;
            for (std::size_t k = 1; k < c.points->yd_Data.size(); ++k) {
                if (c.points->pt_vis[k] != 1 || c.points->shape[k] == Utilities::starSymbol)
                    continue;
                ++points;
                const double shift = velocity > 0 ? c.points->xd_Data[k] / velocity * 1000 : 0;
                EXPECT_NEAR(c.points->yd_Data[k], unreduced[i][k] - shift,
                            1e-9 * (1 + std::abs(unreduced[i][k])))
                    << "point " << k;
            }
            EXPECT_EQ(points, 10);
        }
    };

    PrefsWindow* w = PrefsWindow::instance();
    w->ReductionChgeckBox()->setChecked(true);
    w->ReductionTextField()->setText("2500");
    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(w->isClosed());
    expectReduction(2500, "Time (ms) - X/2500 m/s");

    w = PrefsWindow::instance();
    w->ReductionTextField()->setText("4000");
    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    expectReduction(4000, "Time (ms) - X/4000 m/s");

    w = PrefsWindow::instance();
    w->ReductionChgeckBox()->setChecked(false);
    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    expectReduction(0, "Time (ms)");
    EXPECT_TRUE(script.unanswered().empty());
}

// The dialog closed by OK, Cancel or Escape gives the keys back to the window that had them before it, window
// manager or not: what the user types next lands there.
TEST_F(PrefsTest, ClosingTheDialogGivesTheKeysBackToTheWindowBefore)
{
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    const std::pair<const char*, std::function<void(PrefsWindow*)>> ways[] = {
        {"OK", [](PrefsWindow* w) { QTest::mouseClick(w->OKButton(), Qt::LeftButton); }},
        {"Cancel", [](PrefsWindow* w) { QTest::mouseClick(w->CancelButton(), Qt::LeftButton); }},
        {"Escape", [](PrefsWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    for (fw::Window* before : std::initializer_list<fw::Window*>{model, data})
        for (const auto& [name, close] : ways) {
            SCOPED_TRACE(std::string(name) +
                         (before == model ? " from the model window" : " from the data window"));
            before->bringToFront();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), before);
            ASSERT_TRUE(app->handleMenuItem(QStringLiteral("EditPreferences")));
            QApplication::processEvents();
            PrefsWindow* w = PrefsWindow::existingInstance();
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(QApplication::activeWindow(), w);
            close(w);
            QApplication::processEvents();
            EXPECT_TRUE(w->isClosed());
            EXPECT_EQ(QApplication::activeWindow(), before);
        }
}

TEST_F(PrefsTest, TheErrorBarsLeaveThePlotWithTheErrorColumns)
{
    Utilities::useErrorBars = true;
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->DataListBox()->columnCount(), 5);
    for (int r = 0; r < 3; ++r) {
        data->DataListBox()->setCell(r, 1, QString::number(10 + r));
        data->DataListBox()->setCell(r, 2, QStringLiteral("2"));
        data->DataListBox()->setCell(r, 3, QString::number(20 + r));
        data->DataListBox()->setCell(r, 4, QStringLiteral("3"));
    }
    PlotWindow* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    const auto errorBars = [plot] {
        const std::vector<double>& errors = plot->myPlotCanvas()->points->yd_err;
        return std::count_if(errors.begin() + 1, errors.end(), [](double e) { return e > 0; });
    };
    ASSERT_EQ(errorBars(), 6);

    PrefsWindow* w = PrefsWindow::instance();
    w->UncertaintyCheckbox()->setChecked(false);
    w->OKButton_Action();
    ASSERT_EQ(data->DataListBox()->columnCount(), 3);
    EXPECT_EQ(errorBars(), 0) << "no error bar stays on the plot without the error columns";
    EXPECT_TRUE(script.unanswered().empty());
    Utilities::useErrorBars = false;
}

TEST_F(PrefsTest, VelocityIsReadInTheUnitItsLabelShows)
{
    Utilities::ReductionVelocity = 5000;
    Menu::instance().item(QStringLiteral("Unitskms"))->setChecked(true);
    PrefsWindow* w = PrefsWindow::instance();
    // Switching units while the dialog is open changes neither field nor label.
    Menu::instance().item(QStringLiteral("Unitskms"))->setChecked(false);
    EXPECT_EQ(w->REductionUnitsText()->text(), "km/s");
    w->ReductionTextField()->setText("6");
    w->OKButton_Action();
    EXPECT_EQ(Utilities::ReductionVelocity, 6000);
}

TEST_F(PrefsTest, RefusesAVelocityThatIsNotAboveZero)
{
    Utilities::ReductionVelocity = 5000;
    for (const char* text : {"0", "-1500", "", "abc", "1e999"}) {
        SCOPED_TRACE(text);
        script.clear();
        PrefsWindow* w = PrefsWindow::instance();
        w->PopupMenu1()->setCurrentIndex(0);
        w->ReductionTextField()->setText(text);
        w->OKButton_Action();
        EXPECT_FALSE(w->isClosed());
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, "The reduction velocity must be a number greater than zero.");
        EXPECT_EQ(w->ReductionTextField()->text(), "5000") << "the stored value is put back";
        EXPECT_EQ(Utilities::significantDigits, 3) << "nothing was applied";
        EXPECT_EQ(Utilities::ReductionVelocity, 5000);
        EXPECT_FALSE(QFile::exists(preferencesFilePath()));
    }
}

// A first geophone number that is not one whole number ("1 234", "12abc", "2.5") is refused as the
// reduction velocity is, never read as the number it starts with nor cut to its whole part.
TEST_F(PrefsTest, RefusesAFirstGeophoneNumberThatIsNotOneWholeNumber)
{
    for (const char* text : {"1 234", "12abc", "abc", "2.5"}) {
        SCOPED_TRACE(text);
        script.clear();
        PrefsWindow* w = PrefsWindow::instance();
        w->PopupMenu1()->setCurrentIndex(0);
        w->FirstGeophEF()->setText(text);
        w->OKButton_Action();
        EXPECT_FALSE(w->isClosed());
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, "The first geophone number must be a whole number.");
        EXPECT_EQ(w->FirstGeophEF()->text(), "1") << "the stored value is put back";
        EXPECT_EQ(Utilities::significantDigits, 3) << "nothing was applied";
        EXPECT_EQ(Utilities::FirstGeophone, 0);
        EXPECT_FALSE(QFile::exists(preferencesFilePath()));
    }
}

TEST_F(PrefsTest, ClosingHandsTheDecisionToTheModelWindow)
{
    // The model window hidden behind the dialog: closing the dialog ends the program.
    PrefsWindow* w = PrefsWindow::instance();
    w->show();
    model->closeWindow();
    EXPECT_FALSE(model->isClosed()) << "hidden while the dialog is open";
    EXPECT_EQ(quits, 0);
    w->CancelButton_Action();
    EXPECT_EQ(quits, 1);
}

TEST_F(PrefsTest, ReturnPressesOkAndEscapeCancel)
{
    auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    PrefsWindow* w = PrefsWindow::instance();
    w->FirstGeophEF()->setText("3");
    press(w->FirstGeophEF(), Qt::Key_Escape);
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(Utilities::FirstGeophone, 0);

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = PrefsWindow::instance();
    w->FirstGeophEF()->setText("3");
    press(w->FirstGeophEF(), Qt::Key_Return);
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(Utilities::FirstGeophone, 2);
}

// The spread fields show the stored metres exactly after Preferences OK and after a refused value, in
// metres and in kilometres, whatever the significant digits; the model keeps them.
TEST_F(PrefsTest, OkAndARefusedValueShowTheSpreadFieldsExactly)
{
    Utilities::significantDigits = 3;
    QLineEdit* spacing = model->EditGeophoneSpace();
    QLineEdit* offset = model->EditShotOffset();
    spacing->setText(QStringLiteral("1000.3"));
    model->EditGeophoneSpace_LostFocus();
    ASSERT_EQ(model->model.spacing, 1000.3);

    for (const bool km : {false, true}) {
        SCOPED_TRACE(km ? "km" : "m");
        if (km) {
            ASSERT_TRUE(app->handleMenuItem(QStringLiteral("Unitskilometers")));
        }
        const QString shownSpacing = km ? QStringLiteral("1.0003") : QStringLiteral("1000.3");
        const QString shownOffset = km ? QStringLiteral("0.01") : QStringLiteral("10");

        ASSERT_TRUE(app->handleMenuItem(QStringLiteral("EditPreferences")));
        PrefsWindow::instance()->OKButton_Action();
        EXPECT_EQ(spacing->text(), shownSpacing);
        EXPECT_EQ(offset->text(), shownOffset);

        // A refused spacing puts the stored value back the same way.
        spacing->setText(QStringLiteral("0"));
        model->EditGeophoneSpace_LostFocus();
        EXPECT_EQ(spacing->text(), shownSpacing);
        // Another value typed into the offset field, and the offset given back: the spacing is not
        // taken from its field's text.
        offset->setText(QStringLiteral("11"));
        model->EditShotOffset_LostFocus();
        offset->setText(shownOffset);
        model->EditShotOffset_LostFocus();
        model->EditGeophoneSpace_LostFocus();
        EXPECT_EQ(model->model.spacing, 1000.3);
        EXPECT_EQ(model->model.shotOffset, 10);
    }
}
