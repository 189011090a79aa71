// Typed and observed values are never lost on the way in: File > Open File offers to save what a file
// would replace, a lower geophone count drops the last geophones of a sorted table, hidden error columns
// keep their values, a model file with fewer geophones asks about unsaved observations, and only
// regular files are opened. Through the real model, data and plot windows, the menu routing, the
// preferences dialog and the scripted dialogs.
#include "datawindowtest.h"

#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "core/data/rmsmisfit.h"
#include "core/text/numbertext.h"
#include "framework/menubar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <utility>

namespace quorvel {
namespace {

using Kind = fw::ScriptedDialogs::Kind;

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString writeText(const QString& path, const QString& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
}

const QString tenGeophones = QStringLiteral("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n");
const QString fiveGeophones = QStringLiteral("NumberGeophones,5\nShotOffset,10\nGeophoneSpacing,10\n");

// Forward 4.5 ms and reverse 6 ms at every place from 1 to n: a file that fills every time cell.
QString timeLines(int n)
{
    QString lines;
    for (int p = 1; p <= n; ++p)
        lines += QStringLiteral("Time,%1,4.5,6\n").arg(p);
    return lines;
}

class KeepingData : public test::DataWindowTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataWindowTest::SetUp());
        model->setChanged(false);
    }

    static QStringList numbers(int from, int to, int step = 1)
    {
        QStringList list;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step)
            list << QString::number(i);
        return list;
    }

    void typeCount(int n)
    {
        model->EditNumGeophones()->setText(QString::number(n));
        model->EditNumGeophones_LostFocus();
    }

    // Paste Model Times with geophone i at forward i ms and reverse 2 * (11 - i) ms, then the
    // "Reverse time" heading clicked: the rows read 10 down to 1.
    void pasteAndSortOnReverseTime()
    {
        for (int i = 1; i <= 10; ++i) {
            model->model.phones[i].forwardTime = 0.001 * i;
            model->model.phones[i].reverseTime = 0.002 * (11 - i);
        }
        takeModelTimesAsCalculated();
        data->bringToFront();
        ASSERT_TRUE(app->handleMenuItem(QStringLiteral("EditPasteModelTimes")));
        table().sortByColumn(2);
        ASSERT_EQ(column(0), numbers(10, 1, -1));
    }

    bool asked(const QString& start) const
    {
        for (const auto& a : script.asked())
            if (a.text.startsWith(start))
                return true;
        return false;
    }

    void setErrorsInPreferences(bool on)
    {
        PrefsWindow* prefs = PrefsWindow::instance();
        prefs->UncertaintyCheckbox()->setChecked(on);
        prefs->OKButton_Action();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // With the error columns ticked in the preferences, a time of 12 ms and its error of 0.75 ms
    // typed for the first geophone.
    void typeTimeAndErrorShown()
    {
        setErrorsInPreferences(true);
        enter(0, 1, "12");
        enter(0, 2, "0.75");
    }

    // The answers when Open File picks `file` over unsaved work: Save, a cancelled save dialog, the
    // question again, then Save into `saved`.
    void answerSaveAfterACancelledSave(const QString& file, const QString& saved)
    {
        script.clear();
        script.answerFile(file);
        script.answerButton("Save");
        script.answerCancel();
        script.answerButton("Save");
        script.answerFile(saved);
    }

    // A program just started, for the next case of a test.
    void restart()
    {
        TearDown();
        SetUp();
    }
};

const QString dataQuestion =
    QStringLiteral("Do you want to save changes to the data before opening another file?");
const QString modelQuestion =
    QStringLiteral("Do you want to save changes to the model before opening another file?");

// ---- File > Open File offers to save what the file replaces ----

TEST_F(KeepingData, OpenFileAsksBeforeADataFileReplacesUnsavedObservations)
{
    const QString file = writeText(path("d.txt"), tenGeophones + timeLines(10));
    // From the data window's menu and from the model window's.
    for (const bool fromModelWindow : {false, true}) {
        SCOPED_TRACE(fromModelWindow ? "model window" : "data window");
        const auto openFile = [&] {
            if (fromModelWindow)
                model->bringToFront();
            else
                data->bringToFront();
            EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        };
        enter(1, 1, "7.25");
        ASSERT_TRUE(data->changed);
        const QString title = data->title();

        // Cancel: nothing is read and the typed time stays unsaved.
        script.clear();
        script.answerFile(file);
        script.answerCancel();
        openFile();
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].kind, Kind::MessageDialog);
        EXPECT_EQ(script.asked()[1].text, dataQuestion);
        EXPECT_EQ(script.asked()[1].explanation, "If you don't save, your changes will be lost. ");
        EXPECT_EQ(script.asked()[1].buttons, (QStringList{"Save", "Cancel", "Don't Save"}));
        EXPECT_EQ(cell(1, 1), "7.25");
        EXPECT_EQ(cell(0, 1), "");
        EXPECT_TRUE(data->changed);
        EXPECT_TRUE(data->isWindowModified());
        EXPECT_EQ(data->title(), title);

        // Save, a cancelled save dialog, the question again, Save into a file: the typed time is in
        // that file, then the chosen file is read.
        const QString saved = path(fromModelWindow ? "saved-m.txt" : "saved-d.txt");
        answerSaveAfterACancelledSave(file, saved);
        openFile();
        EXPECT_EQ(script.asked().size(), 5u);
        EXPECT_EQ(script.asked()[2].text, "myQuorvelData.txt") << "a name Open File lists";
        EXPECT_TRUE(readText(saved).contains("Time,2,7.25,"));
        EXPECT_EQ(cell(0, 1), "4.5");
        EXPECT_EQ(data->title(), "d.txt");
        EXPECT_FALSE(data->changed);

        // Don't Save: the file is read.
        table().setCell(0, 1, QString());
        enter(1, 1, "8.25");
        script.clear();
        script.answerFile(file);
        script.answerButton("Don't Save");
        openFile();
        EXPECT_EQ((QStringList{cell(0, 1), cell(1, 1)}), (QStringList{"4.5", "4.5"}));
        EXPECT_FALSE(data->changed);
        // Saved observations are replaced without a question.
        script.clear();
        script.answerFile(file);
        openFile();
        EXPECT_EQ(script.asked().size(), 1u);
        model->setChanged(false);
        table().setCell(0, 1, QString());
        table().setCell(1, 1, QString());
    }
}

TEST_F(KeepingData, OpenFileAsksBeforeAModelFileReplacesAnUnsavedModel)
{
    const QString file = writeText(path("m.txt"), tenGeophones + "Layer,1,9e+10,2000,0\n");
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    ASSERT_FALSE(model->myPlotWindow.isNull());
    // From the model window, the data window, and the plot window (the application's command).
    const std::pair<const char*, std::function<fw::Window*()>> origins[] = {
        {"model window", [&]() -> fw::Window* { return model; }},
        {"data window", [&]() -> fw::Window* { return data; }},
        {"plot window", [&]() -> fw::Window* { return model->myPlotWindow; }},
    };
    for (const auto& [name, window] : origins) {
        SCOPED_TRACE(name);
        const auto openFile = [&] {
            window()->bringToFront();
            app->handleMenuItem(QStringLiteral("FileOpenModel"));
        };
        model->model.layers[1].velocity = 8000;
        model->setChanged(true);

        script.clear();
        script.answerFile(file);
        script.answerCancel();
        openFile();
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].text, modelQuestion);
        EXPECT_EQ(script.asked()[1].buttons, (QStringList{"Save", "Cancel", "Don't Save"}));
        EXPECT_EQ(model->model.layers[1].velocity, 8000);
        EXPECT_TRUE(model->isChanged());

        const QString saved = path(QStringLiteral("saved-%1.txt").arg(name));
        answerSaveAfterACancelledSave(file, saved);
        openFile();
        EXPECT_EQ(script.asked().size(), 5u);
        EXPECT_EQ(script.asked()[2].text, "myQuorvelModel.txt");
        EXPECT_TRUE(readText(saved).contains("Layer,1,9e+10,8000,0"));
        EXPECT_EQ(model->model.layers[1].velocity, 2000);

        model->model.layers[1].velocity = 8000;
        script.clear();
        script.answerFile(file);
        script.answerButton("Don't Save");
        openFile();
        EXPECT_EQ(model->model.layers[1].velocity, 2000);
        EXPECT_TRUE(script.unanswered().empty());
    }
}

TEST_F(KeepingData, AFileOfBothKindsAsksAboutEachOnceAndNotAgainAboutFewerGeophones)
{
    const QString both = writeText(path("both.txt"), fiveGeophones + "Layer,1,9e+10,2000,0\n" + timeLines(5));
    model->setChanged(true);
    enter(7, 1, "7.25");

    // The model's question, then the data's; a cancel of the second reads nothing.
    script.answerFile(both);
    script.answerButton("Don't Save");
    script.answerCancel();
    EXPECT_TRUE(model->_FileOpenModel_Action());
    ASSERT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(script.asked()[1].text, modelQuestion);
    EXPECT_EQ(script.asked()[2].text, dataQuestion);
    EXPECT_EQ(model->model.layers[1].velocity, 8000);
    EXPECT_EQ(cell(7, 1), "7.25");

    // "Don't Save" to both and "Yes" to the file's count: the observations given up are not asked
    // about a second time.
    script.clear();
    script.answerFile(both);
    script.answerButton("Don't Save");
    script.answerButton("Don't Save");
    script.answerButton("Yes");
    EXPECT_TRUE(model->_FileOpenModel_Action());
    EXPECT_EQ(script.asked().size(), 4u);
    EXPECT_FALSE(asked("Changing number of geophones"));
    EXPECT_EQ(model->model.numGeophone, 5);
    EXPECT_EQ(column(0), numbers(1, 5));
    EXPECT_EQ(cell(0, 1), "4.5");

    // The same for a data file alone, whose count reaches the model through the count field.
    const QString ten = writeText(path("ten.txt"), tenGeophones + timeLines(10));
    script.clear();
    script.answerFile(ten);
    script.answerButton("Yes");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(model->model.numGeophone, 10);
    enter(7, 1, "7.25");
    script.clear();
    script.answerFile(writeText(path("five.txt"), fiveGeophones + timeLines(5)));
    script.answerButton("Don't Save");
    script.answerButton("Yes");
    data->bringToFront();
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    EXPECT_FALSE(asked("Changing number of geophones"));
    EXPECT_EQ(model->model.numGeophone, 5);

    // Once the command is over, lowering the count by hand asks again.
    enter(0, 2, "3");
    script.clear();
    script.answerButton("No");
    typeCount(4);
    EXPECT_TRUE(asked("Changing number of geophones"));
    EXPECT_EQ(model->model.numGeophone, 5);
}

// ---- keys typed after a command ----

// A survey's picks read from a file, a velocity typed into the layer table, Update Times and Plots
// clicked, then "2" and Tab typed: the keys go where the user was working, never into the geophone
// count, and the picks stay. The same after Model from Plot.
TEST_F(KeepingData, KeysTypedAfterUpdateOrModelFromPlotLeaveTheSpreadAndThePicks)
{
    const QString file = writeText(path("survey.txt"), tenGeophones + timeLines(10));
    script.answerFile(file);
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_EQ(column(1), QStringList(10, "4.5"));
    ASSERT_FALSE(data->hasUnsavedWork());

    model->bringToFront();
    QApplication::setActiveWindow(model);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), model.data());
    fw::ListBox& layers = *model->ListBox1();
    const auto typeAndTab = [&] {
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::sendPostedEvents();
    };
    const auto expectPicksKept = [&](const char* road) {
        SCOPED_TRACE(road);
        EXPECT_EQ(model->model.numGeophone, 10);
        EXPECT_EQ(model->EditNumGeophones()->text(), "10");
        EXPECT_EQ(column(1), QStringList(10, "4.5"));
        EXPECT_EQ(column(2), QStringList(10, "6"));
        EXPECT_FALSE(data->hasUnsavedWork());
        EXPECT_TRUE(script.asked().empty());
    };

    // The velocity typed key by key into the half-space's cell, then the button clicked.
    layers.editCell(0, 2);
    ASSERT_NE(layers.activeEditor(), nullptr);
    layers.activeEditor()->selectAll();
    QTest::keyClicks(layers.activeEditor(), "2500");
    script.clear();
    QTest::mouseClick(model->CalcButton(), Qt::LeftButton);
    ASSERT_EQ(model->model.layers[1].velocity, 2500);
    ASSERT_FALSE(model->CalcButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &layers);
    EXPECT_FALSE(model->EditNumGeophones()->hasSelectedText());
    typeAndTab();
    expectPicksKept("Update Times and Plots");

    // The plot laid its lines; back in the model window a layer row is clicked, then Model from Plot.
    ASSERT_NE(model->OpenPlotWindow(), nullptr);
    model->bringToFront();
    QApplication::setActiveWindow(model);
    QApplication::processEvents();
    QTest::mouseClick(layers.viewport(), Qt::LeftButton, {},
                      layers.visualRect(layers.model()->index(0, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), &layers);
    ASSERT_TRUE(model->FromPlotButton()->isEnabled());
    script.clear();
    QTest::mouseClick(model->FromPlotButton(), Qt::LeftButton);
    ASSERT_EQ(model->StatusText()->text(), "Model derived from plot lines produced times and curves ");
    EXPECT_EQ(QApplication::focusWidget(), &layers);
    EXPECT_FALSE(model->EditNumGeophones()->hasSelectedText());
    typeAndTab();
    expectPicksKept("Model from Plot");
}

// A spread value typed and entered by Update Times and Plots, or a spread field clicked before Model
// from Plot: the command has entered the field, and a key typed next ("5", then Tab) must not go on
// writing into it: the spread and the picks stay as they are.
TEST_F(KeepingData, KeysTypedAfterACommandFromASpreadFieldLeaveTheSpread)
{
    script.answerFile(writeText(path("survey.txt"), tenGeophones + timeLines(10)));
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_NE(model->OpenPlotWindow(), nullptr);
    model->bringToFront();
    QApplication::setActiveWindow(model);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), model.data());

    struct Road {
        const char* name;
        QLineEdit* field;
        const char* typed; // typed over the field's text; nothing: only clicked
        UnixButton* command;
        int count;
        double offset;
        double spacing;
    };
    const Road roads[] = {
        {"count clicked, Model from Plot", model->EditNumGeophones(), nullptr, model->FromPlotButton(), 10,
         10, 10},
        {"count typed, Update", model->EditNumGeophones(), "12", model->CalcButton(), 12, 10, 10},
        {"count typed back, Update", model->EditNumGeophones(), "10", model->CalcButton(), 10, 10, 10},
        {"offset typed, Update", model->EditShotOffset(), "12", model->CalcButton(), 10, 12, 10},
        {"spacing typed, Update", model->EditGeophoneSpace(), "11", model->CalcButton(), 10, 12, 11},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QTest::mouseClick(road.field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), road.field);
        if (road.typed) {
            road.field->selectAll();
            QTest::keyClicks(road.field, road.typed);
        }
        ASSERT_TRUE(road.command->isEnabled());
        script.clear();
        QTest::mouseClick(road.command, Qt::LeftButton);
        ASSERT_FALSE(model->CalcButton()->isEnabled());
        QTest::keyClicks(QApplication::focusWidget(), "5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::sendPostedEvents();
        EXPECT_EQ(model->model.numGeophone, road.count);
        EXPECT_EQ(model->model.shotOffset, road.offset);
        EXPECT_EQ(model->model.spacing, road.spacing);
        EXPECT_EQ(model->EditNumGeophones()->text(), QString::number(road.count));
        EXPECT_EQ(model->EditShotOffset()->text(), QString::number(road.offset));
        EXPECT_EQ(model->EditGeophoneSpace()->text(), QString::number(road.spacing));
        EXPECT_EQ(column(1).mid(0, 10), QStringList(10, "4.5"));
        EXPECT_TRUE(script.asked().empty());
        // The calculation stands: no value waits for Update.
        EXPECT_FALSE(model->CalcButton()->isEnabled());
    }
}

// Fewer geophones ask first whenever rows with picks would go, saved in a file or not; once they have
// gone, the table no longer matches its file.
TEST_F(KeepingData, AFewerGeophonesCountAsksBeforeAnyPicksGo)
{
    script.answerFile(writeText(path("survey.txt"), tenGeophones + timeLines(8)));
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    ASSERT_FALSE(data->hasUnsavedWork());

    script.clear();
    script.answerButton("No");
    typeCount(6);
    EXPECT_TRUE(asked("Changing number of geophones"));
    EXPECT_EQ(model->model.numGeophone, 10);
    EXPECT_EQ(table().rowCount(), 10);
    EXPECT_FALSE(data->hasUnsavedWork());

    // Rows 9 and 10 hold no pick: nothing to ask.
    script.clear();
    typeCount(8);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(table().rowCount(), 8);
    EXPECT_FALSE(data->hasUnsavedWork());

    script.answerButton("Yes");
    typeCount(6);
    EXPECT_TRUE(asked("Changing number of geophones"));
    EXPECT_EQ(table().rowCount(), 6);
    EXPECT_TRUE(data->changed);
    EXPECT_TRUE(data->isWindowModified());
    data->bringToFront();
    app->updateMenus();
    EXPECT_TRUE(data->menuItem(QStringLiteral("FileSaveModel"))->enabled()) << "Save Data";
}

// ---- a model file with fewer geophones ----

TEST_F(KeepingData, AModelFileWithFewerGeophonesAsksAboutUnsavedObservations)
{
    const QString file = writeText(path("m5.txt"), fiveGeophones + "Layer,1,9e+10,2000,0\n");
    enter(7, 1, "7.25");

    // "No": the window keeps its count and the observations; the layers come from the file.
    script.answerFile(file);
    script.answerButton("Yes"); // take the file's count
    script.answerButton("No");  // do not proceed without saving the data
    EXPECT_TRUE(model->_FileOpenModel_Action());
    ASSERT_EQ(script.asked().size(), 3u);
    EXPECT_EQ(script.asked()[2].kind, Kind::Modal);
    EXPECT_TRUE(script.asked()[2].text.startsWith(
        "Changing number of geophones will remove some unsaved data.  Proceed without saving data?"));
    EXPECT_EQ(script.asked()[2].buttons.size(), 2);
    EXPECT_EQ(model->model.numGeophone, 10);
    EXPECT_EQ(model->EditNumGeophones()->text(), "10");
    EXPECT_EQ(model->model.layers[1].velocity, 2000);
    EXPECT_EQ(table().rowCount(), 10);
    EXPECT_EQ(cell(7, 1), "7.25");
    EXPECT_TRUE(data->changed);

    // "Yes": the rows beyond the count go.
    script.clear();
    script.answerFile(file);
    script.answerButton("Don't Save"); // the model is unsaved since the last read
    script.answerButton("Yes");
    script.answerButton("Yes");
    data->bringToFront();
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    EXPECT_TRUE(asked("Changing number of geophones"));
    EXPECT_EQ(model->model.numGeophone, 5);
    EXPECT_EQ(table().rowCount(), 5);

    // Saved observations, or more geophones, ask nothing more than the count.
    script.clear();
    script.answerButton("Yes");
    model->setChanged(false);
    data->changed = false;
    ASSERT_TRUE(model->OpenModel(writeText(path("m10.txt"), tenGeophones + "Layer,1,9e+10,2000,0\n")));
    enter(7, 1, "7.25");
    script.answerButton("Yes");
    ASSERT_TRUE(
        model->OpenModel(writeText(path("m12.txt"), "NumberGeophones,12\nShotOffset,10\nGeophoneSpacing,10\n"
                                                    "Layer,1,9e+10,2000,0\n")));
    EXPECT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(table().rowCount(), 12);
}

// ---- a sorted table and a lower count ----

TEST_F(KeepingData, ALowerCountDropsTheLastGeophonesOfASortedTable)
{
    const QString modelFile = writeText(path("m5.txt"), fiveGeophones + "Layer,1,9e+10,8000,0\n");
    const QString dataFile = writeText(path("d5.txt"), fiveGeophones + "Time,1,0.5,30\n");
    struct Caller {
        const char* name;
        std::function<void()> lower;
        bool timesFromTheTable; // a data file fills the times of the places it holds
    };
    const Caller callers[] = {
        {"count field",
         [&] {
             script.answerButton("Yes"); // proceed without saving the pasted times
             typeCount(5);
         },
         true},
        {"model file",
         [&] {
             script.answerButton("Yes"); // the file's count
             script.answerButton("Yes"); // proceed without saving
             ASSERT_TRUE(model->OpenModel(modelFile));
         },
         true},
        {"data file",
         [&] {
             script.answerButton("Yes"); // the file's count
             script.answerButton("Yes"); // proceed without saving
             data->OpenData(dataFile);
         },
         false},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.name);
        typeCount(10);
        model->calculateTimes();
        pasteAndSortOnReverseTime();
        script.clear();
        c.lower();
        EXPECT_TRUE(script.unanswered().empty());
        ASSERT_EQ(model->model.numGeophone, 5);
        EXPECT_EQ(column(0), numbers(1, 5)) << "geophones 1 to 5 stay, in geophone order";
        // Each row keeps its own geophone's pasted times (place 1 may hold the file's).
        for (int r = c.timesFromTheTable ? 0 : 1; r < 5; ++r) {
            const int g = r + 1;
            EXPECT_TRUE(cell(r, 1) == model->formattedString(g) || cell(r, 1).isEmpty())
                << g << " " << cell(r, 1).toStdString();
            EXPECT_TRUE(cell(r, 2) == model->formattedString(2 * (11 - g)) || cell(r, 2).isEmpty())
                << g << " " << cell(r, 2).toStdString();
        }
        if (c.timesFromTheTable) {
            EXPECT_EQ(column(1), (QStringList{model->formattedString(1), model->formattedString(2),
                                              model->formattedString(3), model->formattedString(4),
                                              model->formattedString(5)}));
        }

        // Raising the count again adds geophones 6 and 7 once each, and a save holds each place once.
        typeCount(7);
        EXPECT_EQ(column(0), numbers(1, 7));
        ASSERT_TRUE(data->SaveData(path("after.txt")));
        const QString saved = readText(path("after.txt"));
        for (int place = 1; place <= 7; ++place)
            EXPECT_EQ(saved.count(QStringLiteral("Time,%1,").arg(place)), 1) << place;
        data->changed = false;
        model->setChanged(false);
    }
}

// ---- the error columns turned off and on in the preferences ----

TEST_F(KeepingData, UntickingUncertaintiesKeepsTheErrorsForTickingAgain)
{
    setErrorsInPreferences(true);
    ASSERT_EQ(table().columnCount(), 5);
    enter(0, 1, "12");
    enter(0, 2, "0.5");
    enter(0, 3, "30");
    enter(3, 4, "1.5");
    const bool changedBefore = data->changed;

    const auto inSeconds = [](double ms) { return QString::fromStdString(numberToText(ms / 1000)); };
    setErrorsInPreferences(false);
    EXPECT_EQ(table().columnCount(), 3);
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2)}), (QStringList{"12", "30"}));
    EXPECT_EQ(data->changed, changedBefore);

    // Sorted and shown in seconds while hidden, the errors still come back to their geophones.
    for (int r = 0; r < 10; ++r)
        table().setCell(r, 1, QString::number(100 - r));
    table().sortByColumn(1);
    ASSERT_EQ(cell(0, 0), "10");
    model->ChangeToSecond();
    setErrorsInPreferences(true);
    ASSERT_EQ(table().columnCount(), 5);
    for (int r = 0; r < table().rowCount(); ++r) {
        const QString g = cell(r, 0);
        EXPECT_EQ(cell(r, 2), g == "1" ? inSeconds(0.5) : "") << g.toStdString();
        EXPECT_EQ(cell(r, 4), g == "4" ? inSeconds(1.5) : "") << g.toStdString();
    }
    EXPECT_EQ(column(3).at(column(0).indexOf("1")), inSeconds(30));
}

TEST_F(KeepingData, HiddenErrorsFollowSavingReadingAndTheCount)
{
    setErrorsInPreferences(true);
    enter(0, 2, "0.5");
    enter(8, 4, "1.5");
    setErrorsInPreferences(false);

    // Saved while hidden, the file lacks the errors: showing them again marks the data unsaved.
    ASSERT_TRUE(data->SaveData(path("no-errors.txt")));
    EXPECT_FALSE(readText(path("no-errors.txt")).contains("0.5"));
    EXPECT_FALSE(data->changed);
    // A lower count drops the errors of the geophones that go.
    script.answerButton("Yes");
    typeCount(8);
    typeCount(10);
    setErrorsInPreferences(true);
    EXPECT_EQ(cell(0, 2), "0.5");
    EXPECT_EQ(cell(8, 4), "");
    EXPECT_TRUE(data->changed);
    EXPECT_TRUE(data->isWindowModified());

    // A data file read while they are hidden replaces them with the rest of the observations.
    setErrorsInPreferences(false);
    script.clear();
    script.answerFile(writeText(path("d.txt"), tenGeophones + timeLines(10)));
    script.answerButton("Don't Save");
    EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
    setErrorsInPreferences(true);
    EXPECT_EQ(column(2), QStringList(10, QString()));
    EXPECT_FALSE(data->changed);
}

// Errors kept aside by unticking "Use Uncertainties on Data" and left out of the last save are unsaved work:
// closing the data window, quitting and opening another file ask, and a save from the question keeps them.
TEST_F(KeepingData, ErrorsKeptAsideAndInNoSavedFileAreAskedAbout)
{
    const QString explanation = QStringLiteral(
        "If you don't save, your changes will be lost. The errors kept aside while \"Use Uncertainties on "
        "Data\" is unticked are in no saved file; saving here writes them with the times. ");
    const QString other = writeText(path("other.txt"), tenGeophones + timeLines(10));
    const struct {
        const char* name;
        const char* cancel;
        bool fileDialogFirst;
        std::function<bool()> act; // true when the window went or the file was read
    } ways[] = {
        {"closing the data window", "Cancel", false, [&] { return data->closeWindow(); }},
        {"quitting", "Cancel Quit", false, [&] { return app->quit(); }},
        {"opening another file", "Cancel", true,
         [&] {
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
             return data->title() == "other.txt";
         }},
    };
    bool first = true;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way from a program just started: closing the data window and quitting end it.
        if (!std::exchange(first, false))
            restart();
        // Ticked, a time and its error typed, unticked, then Save Data: the file has the time alone.
        typeTimeAndErrorShown();
        setErrorsInPreferences(false);
        script.clear();
        script.answerFile(path("times.txt"));
        ASSERT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
        EXPECT_TRUE(readText(path("times.txt")).contains("Time,1,12, \n"));
        EXPECT_FALSE(data->changed);
        EXPECT_TRUE(data->isWindowModified()) << "the error is in no file";

        // Cancelled: nothing goes.
        script.clear();
        if (way.fileDialogFirst)
            script.answerFile(other);
        script.answerButton(way.cancel);
        EXPECT_FALSE(way.act());
        ASSERT_EQ(script.asked().size(), way.fileDialogFirst ? 2u : 1u);
        const auto& question = script.asked().back();
        EXPECT_TRUE(question.text.startsWith("Do you want to save changes to the data before"))
            << question.text.toStdString();
        EXPECT_EQ(question.explanation, explanation);
        ASSERT_FALSE(data.isNull());
        EXPECT_FALSE(data->isClosed());
        EXPECT_EQ(data->title(), "times.txt");

        // Saved from the question, the file holds the error beside its time.
        script.clear();
        if (way.fileDialogFirst)
            script.answerFile(other);
        script.answerButton("Save");
        script.answerFile(path("kept.txt"));
        EXPECT_TRUE(way.act());
        EXPECT_TRUE(readText(path("kept.txt")).contains("Time,1,12,0.75, , \n"))
            << readText(path("kept.txt")).toStdString();
        EXPECT_TRUE(script.unanswered().empty());
    }
}

// Closing asks about errors kept aside exactly when no saved file holds them, and a save from the question
// keeps them.
TEST_F(KeepingData, ClosingAsksAboutKeptAsideErrorsThatNoFileHolds)
{
    const struct {
        const char* name;
        bool savedBeforeUnticking;
    } cases[] = {{"saved with the errors shown, then unticked", true}, {"unticked before any save", false}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false))
            restart();
        typeTimeAndErrorShown();
        if (c.savedBeforeUnticking) {
            ASSERT_TRUE(data->SaveData(path("with-errors.txt")));
        }
        setErrorsInPreferences(false);
        EXPECT_EQ(data->isWindowModified(), !c.savedBeforeUnticking);
        script.clear();
        if (!c.savedBeforeUnticking) {
            script.answerButton("Save");
            script.answerFile(path("closing.txt"));
        }
        EXPECT_TRUE(data->closeWindow());
        if (c.savedBeforeUnticking) {
            EXPECT_TRUE(script.asked().empty());
        } else {
            ASSERT_FALSE(script.asked().empty());
            EXPECT_TRUE(script.asked()[0].explanation.contains("kept aside"));
            EXPECT_TRUE(readText(path("closing.txt")).contains("Time,1,12,0.75, , \n"));
        }
    }
}

// ---- only regular files are opened ----

TEST_F(KeepingData, OpenFileRefusesWhatIsNotARegularFile)
{
    const QString pipe = path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = path("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(app->handleMenuItem(QStringLiteral("WindowPlot")));
    enter(0, 1, "7.25");
    model->setChanged(true);

    const struct {
        QString path;
        QString message;
    } files[] = {
        {QStringLiteral("/dev/zero"),
         QStringLiteral("\"zero\" is a device, not a file, and cannot be opened.")},
        {pipe, QStringLiteral("\"pipe\" is a named pipe, not a file, and cannot be opened.")},
        {folder, QStringLiteral("\"folder\" is a folder, not a file, and cannot be opened.")},
    };
    const std::pair<const char*, std::function<fw::Window*()>> origins[] = {
        {"model window", [&]() -> fw::Window* { return model; }},
        {"data window", [&]() -> fw::Window* { return data; }},
        {"plot window", [&]() -> fw::Window* { return model->myPlotWindow; }},
    };
    for (const auto& [name, window] : origins)
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(name) + " " + f.path.toStdString());
            script.clear();
            script.answerFile(f.path);
            script.answerOk();
            window()->bringToFront();
            QElapsedTimer clock;
            clock.start();
            app->handleMenuItem(QStringLiteral("FileOpenModel"));
            EXPECT_LT(clock.elapsed(), 5000);
            ASSERT_EQ(script.asked().size(), 2u) << "refused before any save question";
            EXPECT_EQ(script.asked()[1].kind, Kind::MessageBox);
            EXPECT_EQ(script.asked()[1].text, f.message);
            EXPECT_EQ(cell(0, 1), "7.25");
            EXPECT_TRUE(data->changed);
            EXPECT_TRUE(model->isChanged());
            EXPECT_EQ(model->title(), "Model Table");
        }
}

// ---- a lower count and what it leaves of the misfit and the modified mark ----

// The count cut to 5 takes geophone 9's pick away: the misfit reads as for a table without picks at once,
// not at the next Update. Errors kept aside only at geophone 10 go with their row: nothing is left to save
// and the data window's modified mark goes too.
TEST_F(KeepingData, ACountCutLeavesTheMisfitAndTheMarkOfTheRowsLeft)
{
    enter(8, 1, "5"); // geophone 9 at 90 m: 11.25 ms in the model
    ASSERT_TRUE(label().contains("6.25")) << label().toStdString();
    script.answerButton("Yes"); // proceed without saving the pick
    typeCount(5);
    ASSERT_TRUE(asked("Changing number of geophones"));
    ASSERT_EQ(table().rowCount(), 5);
    // The times shown were calculated for ten geophones: no misfit until Update, then that of the rows left.
    EXPECT_EQ(label(), QString::fromLatin1(misfitForAnotherSpreadLabel));
    model->CalcButton_Action();
    EXPECT_EQ(label(), "RMS Misfit = 0 ms") << "what Update Times and Plots shows for the rows left";

    restart();
    setErrorsInPreferences(true);
    enter(9, 2, "0.75"); // an error without its time: no pick
    setErrorsInPreferences(false);
    // Saved while hidden: the file lacks the error, which is the only unsaved work.
    ASSERT_TRUE(data->SaveData(path("times.txt")));
    ASSERT_FALSE(data->changed);
    ASSERT_TRUE(data->isWindowModified());
    script.clear();
    script.answerButton("Yes");
    typeCount(5);
    ASSERT_TRUE(asked("Changing number of geophones"));
    EXPECT_FALSE(data->hasUnsavedWork());
    EXPECT_FALSE(data->isWindowModified()) << "a mark with nothing to save";
    // Closing asks nothing.
    script.clear();
    EXPECT_TRUE(data->closeWindow());
    EXPECT_TRUE(script.asked().empty());
}

} // namespace
} // namespace quorvel
