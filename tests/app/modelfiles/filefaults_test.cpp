// Files from outside through the real readers and windows: small data and model files, each showing one way a
// file could bring in what the user could never have typed, and what the user then sees (cells, misfit,
// messages, title, modified mark); edits refused as the model file would refuse them; window places from a
// preferences file.
#include "modelfiles_fixture.h"

#include "app/datawindow/datawindow.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/utilities.h"
#include "framework/listbox.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <functional>

using quorvel::DataWindow;
using quorvel::ModelTable;
using Kind = quorvel::fw::ScriptedDialogs::Kind;

inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

const QByteArray spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";

// The start model's own times at place p, in ms: 8000 m/s from shots 10 m off, 10 geophones 10 m apart.
QByteArray exactLine(int p)
{
    return "Time," + QByteArray::number(p) + "," + QByteArray::number(1.25 * p) + "," +
           QByteArray::number(1.25 * (11 - p)) + "\n";
}

class FileFaults : public ModelFilesTest {
  protected:
    void TearDown() override
    {
        quorvel::Utilities::useErrorBars = false;
        quorvel::Utilities::FirstGeophone = 0;
        quorvel::Utilities::UseLayerDips = 0;
        ModelFilesTest::TearDown();
    }

    // File > Open File of the model window on a file with this text; `answers` queues the answers to what
    // the reading then asks.
    void open(ModelTable* m, const QString& name, const QByteArray& text,
              const std::function<void()>& answers = {})
    {
        script.answerFile(writeFile(name, text));
        if (answers)
            answers();
        m->bringToFront();
        EXPECT_TRUE(m->_FileOpenModel_Action());
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& asked : script.asked())
            if (asked.kind == Kind::MessageBox || asked.kind == Kind::Modal)
                texts << asked.text;
        return texts;
    }

    static QStringList column(DataWindow* data, int c, int rows)
    {
        QStringList cells;
        for (int r = 0; r < rows; ++r)
            cells << data->DataListBox()->cell(r, c);
        return cells;
    }
};

// One fixture per way a data file could invent an observation or hide one.
TEST_F(FileFaults, DataFilesShowWhatTheyHoldAndNeverInventAPick)
{
    ModelTable* m = start();
    ASSERT_EQ(m->timeUnit, 0.001);
    QByteArray thirty;
    for (int p = 1; p <= 30; ++p)
        thirty += exactLine(p);
    QByteArray flood;
    for (int i = 0; i < 10000; ++i)
        flood += "Time,4\n";
    const QString shortLine = QStringLiteral("Line 5: A time line was too short and was ignored");
    // Ten thousand short lines: the first hundred are listed by their lines, the rest counted.
    QStringList floodNotices;
    for (int line = 4; line < 104; ++line)
        floodNotices << QStringLiteral("Line %1: A time line was too short and was ignored").arg(line);
    floodNotices << QStringLiteral("9900 more problems are not listed.");
    // More than five lines with problems: one message lists every one of them.
    const auto listed = [](const QStringList& notices) {
        return QStringLiteral("These lines of the file had problems; what could not be read in them was left "
                              "out:\n") +
               notices.join(QLatin1Char('\n'));
    };
    // Seven lines with a field left out, after `before` lines of times.
    const auto sevenBad = [&](const QByteArray& before) {
        QByteArray text = spread + before;
        QStringList notices;
        const int first = 4 + static_cast<int>(before.count('\n'));
        for (int p = 2; p <= 8; ++p) {
            text += "Time," + QByteArray::number(p) + ",-," + QByteArray::number(1.25 * (11 - p)) + "\n";
            notices << QStringLiteral(
                           "Line %1: the forward time of geophone %2 (\"-\") is not a number; it was "
                           "left out.")
                           .arg(first + p - 2)
                           .arg(p);
        }
        return std::pair{text, notices};
    };
    const auto [sevenText, sevenNotices] = sevenBad(exactLine(1));
    // The line listed is the one not used (line 4), not the line that replaced it.
    const auto [replacedText, replacedNotices] = sevenBad("Time,1,2,2\n" + exactLine(1));
    const QString replaced = QStringLiteral(
        "Line 4: the times of geophone 1 are given again on line 5, which is used in their place.");

    const struct Case {
        const char* name;
        QByteArray text;
        QStringList messages;
        QStringList forward, reverse; // rows 1 to 4
        QString misfit;
    } cases[] = {
        {"a gap: place 2 has no line",
         spread + exactLine(1) + exactLine(3),
         {},
         {"1.25", "", "3.75", ""},
         {"12.5", "", "10", ""},
         "RMS Misfit = 0 ms"},
        {"a short line leaves its place empty",
         spread + exactLine(1) + "Time,2,5\n" + exactLine(3),
         {shortLine},
         {"1.25", "", "3.75", ""},
         {"12.5", "", "10", ""},
         "RMS Misfit = 0 ms"},
        {"fields that are not numbers are left out, the good times beside them kept",
         spread + exactLine(1) + "Time,2,nan,11.25\nTime,3,3.75,abc\n",
         {"Line 5: the forward time of geophone 2 (\"nan\") is not a number; it was left out.",
          "Line 6: the reverse time of geophone 3 (\"abc\") is not a number; it was left out."},
         {"1.25", "", "3.75", ""},
         {"12.5", "11.25", "", ""},
         "RMS Misfit = 0 ms"},
        {"a geophone place that is not one whole number leaves its line out, named",
         spread + exactLine(1) + "Time,3x,3.75,10\nTime,3 4,3.75,10\nTime,2.9,7,7\n",
         {"Line 5: the geophone place \"3x\" is not a number; the line was ignored.",
          "Line 6: the geophone place \"3 4\" is not a number; the line was ignored.",
          "Line 7: the geophone place \"2.9\" is not a whole number; the line was ignored."},
         {"1.25", "", "", ""},
         {"12.5", "", "", ""},
         "RMS Misfit = 0 ms"},
        {"an empty field is no observation",
         spread + exactLine(1) + "Time,2,,11.25\nTime,3,3.75,\n",
         {},
         {"1.25", "", "3.75", ""},
         {"12.5", "11.25", "", ""},
         "RMS Misfit = 0 ms"},
        {"a byte-order mark",
         "\xEF\xBB\xBF" + spread + exactLine(1) + exactLine(2),
         {},
         {"1.25", "2.5", "", ""},
         {"12.5", "11.25", "", ""},
         "RMS Misfit = 0 ms"},
        {"places beyond the spread",
         spread + thirty,
         {"The file holds times for 20 geophones beyond the 10 of the spread; they were not read."},
         {"1.25", "2.5", "3.75", "5"},
         {"12.5", "11.25", "10", "8.75"},
         "RMS Misfit = 0 ms"},
        {"a second line for a place: the notice names the line whose times are not used",
         spread + "Time,1,2,2\n" + exactLine(1),
         {replaced},
         {"1.25", "", "", ""},
         {"12.5", "", "", ""},
         "RMS Misfit = 0 ms"},
        {"seven lines with a field left out, every one named",
         sevenText,
         {listed(sevenNotices)},
         {"1.25", "", "", ""},
         {"12.5", "11.25", "10", "8.75"},
         "RMS Misfit = 0 ms"},
        {"a replaced line among many, listed as the line not used",
         replacedText,
         {listed(QStringList{replaced} + replacedNotices)},
         {"1.25", "", "", ""},
         {"12.5", "11.25", "10", "8.75"},
         "RMS Misfit = 0 ms"},
        {"ten thousand short lines",
         spread + flood + exactLine(1),
         {listed(floodNotices)},
         {"1.25", "", "", ""},
         {"12.5", "", "", ""},
         "RMS Misfit = 0 ms"},
        {"a huge pick",
         spread + "Time,1,1e308,12.5\n",
         {},
         {"1e+308", "", "", ""},
         {"12.5", "", "", ""},
         "RMS Misfit = 7.071068e+307 ms"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        const QString name = QStringLiteral("case%1.txt").arg(++n);
        open(m, name, c.text, [&] {
            for (int i = 0; i < c.messages.size(); ++i)
                script.answerOk();
        });
        DataWindow* data = m->myDataWindow;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_TRUE(script.unanswered().empty());
        EXPECT_EQ(column(data, 1, 4), c.forward);
        EXPECT_EQ(column(data, 2, 4), c.reverse);
        if (c.messages.value(0).startsWith("The file holds times"))
            EXPECT_EQ(column(data, 1, 10).last(), "12.5");
        else
            EXPECT_EQ(column(data, 1, 10).mid(4), QStringList(6, QString())) << "rows 5 to 10 hold nothing";
        EXPECT_EQ(data->RMSText()->text(), c.misfit);
        EXPECT_EQ(data->title(), name);
        EXPECT_FALSE(data->isWindowModified());
    }
}

// A file read over a table that held other times shows the file alone, and a save writes only what it showed;
// a read that fills nothing leaves the table, its title and its modified mark as they were.
TEST_F(FileFaults, ReadingADataFileTellsTheTruthAboutTheTable)
{
    ModelTable* m = start();
    QByteArray full = spread;
    for (int p = 1; p <= 10; ++p)
        full += exactLine(p);
    open(m, "full.txt", full);
    DataWindow* data = m->myDataWindow;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(column(data, 1, 10).last(), "12.5");

    // The same count, places 1 to 3 only.
    script.clear();
    open(m, "three.txt", spread + exactLine(1) + exactLine(2) + exactLine(3));
    EXPECT_TRUE(script.asked().size() == 1u) << "only the file dialog";
    EXPECT_EQ(column(data, 1, 10), (QStringList{"1.25", "2.5", "3.75", "", "", "", "", "", "", ""}));
    EXPECT_EQ(column(data, 2, 10), (QStringList{"12.5", "11.25", "10", "", "", "", "", "", "", ""}));
    EXPECT_EQ(data->title(), "three.txt");
    EXPECT_FALSE(data->isWindowModified());
    const QString saved = dir.filePath("saved.txt");
    ASSERT_TRUE(data->SaveData(saved));
    const QStringList lines = fileLines(saved);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[6], "Time,3,3.75,10");
    for (int p = 4; p <= 10; ++p)
        EXPECT_EQ(lines[3 + p], QStringLiteral("Time,%1, , ").arg(p));

    // A smaller count and "No": the rows the file does not reach are emptied as well.
    open(m, "full2.txt", full);
    script.clear();
    open(m, "small.txt",
         "NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,10\n" + exactLine(1) + exactLine(2) +
             exactLine(3),
         [&] { script.answerButton("No"); });
    EXPECT_EQ(m->model.numGeophone, 10);
    EXPECT_EQ(column(data, 1, 10), (QStringList{"1.25", "2.5", "3.75", "", "", "", "", "", "", ""}));
    EXPECT_EQ(data->title(), "small.txt");
    EXPECT_FALSE(data->isWindowModified());

    // An illegal count fills nothing, whatever the answer: the typed time, the title and the mark stay.
    data->DataListBox()->editCell(5, 1);
    ASSERT_NE(data->DataListBox()->activeEditor(), nullptr);
    data->DataListBox()->activeEditor()->setText("7.5");
    data->DataListBox()->commitEdit();
    ASSERT_TRUE(data->isWindowModified());
    for (const char* answer : {"No", "Yes"}) {
        script.clear();
        // The first count makes the file a data file; the reader takes the last.
        open(m, "zero.txt",
             "NumberGeophones,10\nNumberGeophones,0\nShotOffset,10\nGeophoneSpacing,10\nTime,1,99,99\n", [&] {
                 script.answerButton("Don't Save"); // the typed time is offered for saving first
                 script.answerOk();
                 script.answerButton(answer);
             });
        EXPECT_EQ(messages().value(0), "Line 2: Illegal number of geophones") << answer;
        EXPECT_EQ(data->title(), "small.txt") << answer;
        EXPECT_TRUE(data->isWindowModified()) << answer;
        EXPECT_TRUE(data->changed) << answer;
        EXPECT_EQ(column(data, 1, 10), (QStringList{"1.25", "2.5", "3.75", "", "", "7.5", "", "", "", ""}))
            << answer;
        EXPECT_EQ(m->model.numGeophone, 10);
    }
}

// A data file's notices name each geophone by the number the table shows it under once the count question is
// answered: the file's numbering after "Yes", the window's own after "No", which keeps the model's spread.
TEST_F(FileFaults, DataNoticesNameGeophonesAsTheTableNumbersThem)
{
    ModelTable* m = start();
    m->EditNumGeophones()->setText(QStringLiteral("4"));
    m->EditNumGeophones_LostFocus();
    ASSERT_EQ(m->model.numGeophone, 4);
    quorvel::Utilities::FirstGeophone = 4;
    // Place 5 given twice lies beyond the spread that "No" keeps: neither of its lines is used then.
    const QByteArray text = "NumberGeophones,6\nShotOffset,10\nGeophoneSpacing,10\nFirstGeophone,10\n"
                            "Time,1,1,2\nTime,1,1.25,12.5\nTime,2,y,30\nTime,5,1,1\nTime,5,2,2\n";
    const auto notices = [](int first, const char* placeFive) {
        return QStringList{
            QStringLiteral(
                "Line 5: the times of geophone %1 are given again on line 6, which is used in their "
                "place.")
                .arg(first),
            QStringLiteral(
                "Line 7: the forward time of geophone %1 (\"y\") is not a number; it was left out.")
                .arg(first + 1),
            QStringLiteral("Line 8: the times of geophone %1 are given again on line 9").arg(first + 4) +
                placeFive};
    };
    const struct {
        const char* answer;
        int first; // the number of the first row afterwards
        int rows;
        const char* placeFive; // how the notice about place 5 ends
        QStringList after;     // what is said once the table is filled
    } cases[] = {              // "No" keeps the window's numbering, from 4 + 1
                 {"No",
                  5,
                  4,
                  ".",
                  {"The file holds times for 1 geophone beyond the 4 of the spread; they were not read."}},
                 {"Yes", 11, 6, ", which is used in their place.", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        script.clear();
        open(m, "numbered.txt", text, [&] {
            script.answerButton(c.answer);
            script.answerOk();
            script.answerOk();
        });
        DataWindow* data = m->myDataWindow;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(
            messages(),
            QStringList{"Currently have 4 geophones but file has 6.  Make model consistent with data?"} +
                notices(c.first, c.placeFive) + c.after);
        QStringList numbers;
        for (int r = 0; r < c.rows; ++r)
            numbers << QString::number(c.first + r);
        EXPECT_EQ(column(data, 0, c.rows), numbers);
        EXPECT_EQ(column(data, 1, 2), (QStringList{"1.25", ""}));
        EXPECT_EQ(column(data, 2, 2), (QStringList{"12.5", "30"}));
    }
}

// A file read as one kind only names each line of the other kind that is not used, as a file turned away
// names its lines: layer lines too short beside the times of a data file, time lines too short beside a
// model. Read as both, each short line is named once, by the reader whose line it is.
TEST_F(FileFaults, LinesOfTheKindNotReadAreNamed)
{
    ModelTable* m = start();
    const QByteArray fourPhones = "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\n";
    const QString shortLayer = QStringLiteral(": A layer line was too short and was ignored");
    const QString shortTime = QStringLiteral(": A time line was too short and was ignored");

    // The data opens and the model keeps its layers: the layer lines are named.
    open(m, "data.txt", fourPhones + "Layer,1,8,500\nLayer,2,20,1500\nTime,1,5,40\nTime,2,6,30\n", [&] {
        script.answerOk();
        script.answerOk();
        script.answerButton("Yes");
    });
    EXPECT_EQ(messages(),
              (QStringList{"Line 4" + shortLayer, "Line 5" + shortLayer,
                           "Currently have 10 geophones but file has 4.  Make model consistent with data?"}));
    DataWindow* data = m->myDataWindow;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->title(), "data.txt");
    EXPECT_EQ(column(data, 1, 4), (QStringList{"5", "6", "", ""}));
    EXPECT_EQ(m->model.numGeophone, 4);
    ASSERT_EQ(m->model.layerCount(), 1);
    EXPECT_EQ(m->model.layers[1].velocity, 8000);

    // The model opens and no data is read: the time lines are named, and the first geophone number.
    m->setChanged(false);
    script.clear();
    open(m, "model.txt",
         fourPhones + "Layer,1,8,500,0\nLayer,2,9e10,1500,0\nFirstGeophone,10\nTime,1,5\nTime,2,6\n");
    EXPECT_EQ(messages(),
              (QStringList{"Line 6: no observed times were read from this file, so its first geophone number "
                           "was ignored.",
                           "Line 7" + shortTime, "Line 8" + shortTime}));
    EXPECT_EQ(m->title(), "model.txt");
    ASSERT_EQ(m->model.layerCount(), 2);
    EXPECT_EQ(m->model.layers[1].velocity, 500);
    EXPECT_EQ(data->title(), "data.txt");

    m->setChanged(false);
    script.clear();
    open(m, "both.txt", fourPhones + "Layer,1,8,400,0\nLayer,2\nLayer,2,9e10,1500,0\nTime,1,5,40\nTime,2\n");
    EXPECT_EQ(messages(), (QStringList{"Line 5" + shortLayer, "Line 8" + shortTime}));
    EXPECT_EQ(m->model.layers[1].velocity, 400);
    EXPECT_EQ(data->title(), "both.txt");
}

// A file turned away for what it lacks says why when its reader can, naming the line, and names every line
// that would not have been used, those after the line refused too; a line given again in a file turned away
// is not said to be used in the earlier one's place.
TEST_F(FileFaults, AFileTurnedAwaySaysWhy)
{
    ModelTable* m = start();
    const QString listed = QStringLiteral("\n\nThese lines of the file had problems and were not used:\n");
    const QString listedData = QStringLiteral(
        "\n\nThese lines of the file had problems; what could not be read in them was left out:\n");
    open(m, "spacing.txt",
         "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,0\nLayer,1,9e10,3000,0\nLayer,2,8\nTime,1,5\n");
    EXPECT_EQ(messages(), QStringList{"File was missing needed parts for defining a model\n"
                                      "Line 3: the geophone spacing is 0 m; it must be above 0." +
                                      listed +
                                      "Line 5: A layer line was too short and was ignored\n"
                                      "Line 6: A time line was too short and was ignored"});

    // From the data window, what it lacks for observed data.
    m->OpenDataWindow();
    DataWindow* data = m->myDataWindow;
    ASSERT_NE(data, nullptr);
    script.clear();
    script.answerFile(writeFile("count.txt", "NumberGeophones,0.4\nShotOffset,10\nGeophoneSpacing,10\n"
                                             "Time,1,5,40\nTime,1,6,30\nLayer,1,8\n"));
    EXPECT_TRUE(data->_FileOpenModel_Action());
    EXPECT_EQ(messages(), QStringList{"File was missing needed parts for defining observed data\n"
                                      "Line 1: the number of geophones \"0.4\" is not a whole number." +
                                      listedData +
                                      "Line 4: the times of geophone 1 are given again on line 5.\n"
                                      "Line 6: A layer line was too short and was ignored"});

    // A file without a spacing line says so; read whole, it is turned away all the same: nothing of it is
    // used.
    script.clear();
    open(m, "nospacing.txt", "NumberGeophones,10\nShotOffset,10\nLayer,1,5,500,0\nLayer,1,6,600,0\n");
    EXPECT_EQ(messages(), QStringList{"File was missing needed parts for defining a model\n"
                                      "The file has no \"GeophoneSpacing\" line other than 0." +
                                      listed + "Line 3: layer 1 is given again on line 4."});

    // A model file refused for a gap, with a layer given twice.
    script.clear();
    open(m, "gap.txt", spread + "Layer,1,5,500,0\nLayer,1,6,600,0\nLayer,3,9e10,900,0\n");
    EXPECT_EQ(messages(), QStringList{"This model file cannot be used.\n"
                                      "Line 6: layer 3 follows a gap: layer 2 is missing." +
                                      listed + "Line 4: layer 1 is given again on line 5."});
    ASSERT_EQ(m->model.layerCount(), 1);
    EXPECT_EQ(m->title(), "Model Table");
    EXPECT_EQ(data->title(), "Data");
}

// A file's offset in metres, taken while distances show in kilometres, is the model's offset exactly, so the
// same file read again asks nothing.
TEST_F(FileFaults, AFilesSpreadTakenInKilometresSettles)
{
    ModelTable* m = start();
    ASSERT_TRUE(m->changeTokm());
    for (const QByteArray& offset :
         {QByteArray("4.1"), QByteArray("0.3"), QByteArray("1910.3412345678901")}) {
        SCOPED_TRACE(offset.toStdString());
        const QByteArray text =
            "NumberGeophones,10\nShotOffset," + offset + "\nGeophoneSpacing,10\nTime,1,1,2\n";
        script.clear();
        open(m, "km.txt", text, [&] { script.answerButton("Yes"); });
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(m->model.shotOffset, offset.toDouble());
        m->EditShotOffset_LostFocus(); // leaving the field untouched changes nothing
        EXPECT_EQ(m->model.shotOffset, offset.toDouble());
        script.clear();
        open(m, "km.txt", text);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    }
}

// In km display the spread fields show the metres with the decimal point moved, never binary rounding
// digits, after a unit switch and after a model file; the questions quote km too; the shown text read back
// is the same metres.
TEST_F(FileFaults, KilometreFieldsShowTheMetresExactly)
{
    ModelTable* m = start();
    m->EditShotOffset()->setText(QStringLiteral("4.1"));
    m->EditShotOffset_LostFocus();
    ASSERT_EQ(m->model.shotOffset, 4.1);
    ASSERT_TRUE(m->changeTokm());
    EXPECT_EQ(m->EditShotOffset()->text(), "0.0041");
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "0.01");
    m->EditShotOffset()->setText(QStringLiteral("0.0041"));
    m->EditShotOffset_LostFocus();
    EXPECT_EQ(m->model.shotOffset, 4.1);

    open(m, "km-model.txt", "NumberGeophones,10\nShotOffset,4.3\nGeophoneSpacing,10.7\nLayer,1,9e10,8000,0\n",
         [&] {
             script.answerButton("Don't Save");
             script.answerButton("Yes");
             script.answerButton("Yes");
         });
    EXPECT_EQ(messages(),
              (QStringList{"Currently have shots offset by 0.0041 km but file has 0.0043 km.  Make model "
                           "consistent with file",
                           "Currently have geophones spaced at 0.01 km but file has 0.0107 km.  Make model "
                           "consistent with file"}));
    EXPECT_EQ(m->EditShotOffset()->text(), "0.0043");
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "0.0107");
    EXPECT_EQ(m->model.spacing, 10.7);
    ASSERT_TRUE(m->changeToMeters());
    EXPECT_EQ(m->EditShotOffset()->text(), "4.3");
}

// Model files the spread fields or the editors would refuse are refused, naming the line; the window keeps
// its model, title and fields. A byte-order mark is no reason to refuse.
TEST_F(FileFaults, ModelFilesHoldOnlyWhatTheEditorsAccept)
{
    ModelTable* m = start();
    const QString cannot = QStringLiteral("This model file cannot be used.\n");
    const struct Case {
        const char* name;
        QByteArray text;
        QString message;
    } cases[] = {
        {"a negative offset", "NumberGeophones,10\nShotOffset,-40\nGeophoneSpacing,10\nLayer,1,10,500,0\n",
         cannot + "Line 2: the shot offset is -40 m; it must be above 0."},
        {"an endless spread",
         "NumberGeophones,10\nShotOffset,1e308\nGeophoneSpacing,1e308\nLayer,1,10,500,0\n",
         cannot +
             "Line 3: the spread of 10 geophones, shot offset 1e+308 m and spacing 1e+308 m is too long."},
        {"a dip of 90 degrees", spread + "Layer,1,10,500,90\nLayer,2,9e10,900,0\n",
         cannot + "Line 4: layer 1 has a dip of 90 degrees; a dip must lie between -90 and 90."},
        {"a velocity of 1e-310", spread + "Layer,1,9e10,1e-310,0\n",
         cannot + "Its layers under this spread give travel times out of range."},
        // A field that is not one number is never read as the number it starts with, nor as 0.
        {"a thickness of 1 234", spread + "Layer,1,1 234,500,0\nLayer,2,9e10,900,0\n",
         cannot + "Line 4: layer 1's thickness \"1 234\" is not a number."},
        {"a velocity of 12abc", spread + "Layer,1,10,12abc,0\nLayer,2,9e10,900,0\n",
         cannot + "Line 4: layer 1's velocity \"12abc\" is not a number."},
        {"a dip of -", spread + "Layer,1,10,500,-\nLayer,2,9e10,900,0\n",
         cannot + "Line 4: layer 1's dip \"-\" is not a number."},
        {"a layer number of 1x", spread + "Layer,1x,10,500,0\nLayer,2,9e10,900,0\n",
         cannot + "Line 4: the layer number \"1x\" is not a number."},
        {"a layer number of 1.7", spread + "Layer,1,10,1000,0\nLayer,1.7,20,1500,0\nLayer,2,9e10,2000,0\n",
         cannot + "Line 5: the layer number \"1.7\" is not a whole number."},
        {"an offset of 12abc", "NumberGeophones,10\nShotOffset,12abc\nGeophoneSpacing,10\nLayer,1,10,500,0\n",
         cannot + "Line 2: the shot offset \"12abc\" is not a number."},
        {"a count of 1 234", "NumberGeophones,1 234\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,10,500,0\n",
         cannot + "Line 1: the number of geophones \"1 234\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        open(m, "bad.txt", c.text, [&] { script.answerOk(); });
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(m->model.shotOffset, 10);
        EXPECT_EQ(m->model.spacing, 10);
        ASSERT_EQ(m->model.layerCount(), 1);
        EXPECT_EQ(m->model.layers[1].velocity, 8000);
        EXPECT_EQ(m->title(), "Model Table");
        EXPECT_EQ(m->EditShotOffset()->text(), "10");
    }

    // A refused file names, after the refusal, each line it would not have used either.
    script.clear();
    open(m, "unnumbered.txt", spread + "Layer,0,10,500,0\nLayer,-1,10,500,0\n", [&] { script.answerOk(); });
    EXPECT_EQ(messages(),
              QStringList{cannot +
                          "The file holds no layer.\n\n"
                          "These lines of the file had problems and were not used:\n"
                          "Line 4: \"0\" is no layer's number (layers start at 1); the line was ignored.\n"
                          "Line 5: \"-1\" is no layer's number (layers start at 1); the line was "
                          "ignored."});
    EXPECT_TRUE(script.unanswered().empty());
    ASSERT_EQ(m->model.layerCount(), 1);
    EXPECT_EQ(m->title(), "Model Table");
    script.clear();
    open(m, "unnumbered-data.txt", spread + "Time,0,1,1\nTime,1,x,1\nFirstGeophone,0.5\n",
         [&] { script.answerOk(); });
    EXPECT_EQ(
        messages(),
        QStringList{"This data file cannot be used.\n"
                    "Line 6: the first geophone number \"0.5\" is not a whole number.\n\n"
                    "These lines of the file had problems; what could not be read in them was left out:\n"
                    "Line 4: the geophone place \"0\" is below 1; the line was ignored.\n"
                    "Line 5: the forward time of geophone 1 (\"x\") is not a number; it was left out."});
    EXPECT_TRUE(script.unanswered().empty());

    // A second line for a layer replaces the first, and says so.
    script.clear();
    open(m, "twice.txt", spread + "Layer,1,10,1000,0\nLayer,1,20,1500,0\nLayer,2,9e10,2000,0\n",
         [&] { script.answerOk(); });
    EXPECT_EQ(messages(),
              QStringList{"Line 4: layer 1 is given again on line 5, which is used in its place."});
    ASSERT_EQ(m->model.layerCount(), 2);
    EXPECT_EQ(m->model.layers[1].thickness, 20);
    EXPECT_EQ(m->model.layers[1].velocity, 1500);
    EXPECT_EQ(m->title(), "twice.txt");

    // More notices than boxes: one box lists them under a heading that says they were not used, and the
    // replaced line is the one listed (line 4), not the line that replaced it.
    script.clear();
    open(m, "many.txt",
         spread + "Layer,1,10,1000,0\nLayer,1,20,1500,0\nLayer,0,1,1,1\nLayer,-1,1,1,1\nLayer,-0,1,1,1\n"
                  "Layer,-2,1,1,1\nLayer,3\nLayer,2,9e10,2000,0\n",
         [&] { script.answerOk(); });
    EXPECT_EQ(messages(),
              QStringList{"These lines of the file had problems and were not used:\n"
                          "Line 4: layer 1 is given again on line 5, which is used in its place.\n"
                          "Line 6: \"0\" is no layer's number (layers start at 1); the line was ignored.\n"
                          "Line 7: \"-1\" is no layer's number (layers start at 1); the line was ignored.\n"
                          "Line 8: \"-0\" is no layer's number (layers start at 1); the line was ignored.\n"
                          "Line 9: \"-2\" is no layer's number (layers start at 1); the line was ignored.\n"
                          "Line 10: A layer line was too short and was ignored"});
    ASSERT_EQ(m->model.layerCount(), 2);
    EXPECT_EQ(m->model.layers[1].velocity, 1500);

    // With a byte-order mark before a layer line the file loads, and saved it reads back asking nothing.
    script.clear();
    open(m, "bom.txt", "\xEF\xBB\xBFLayer,1,10,500,2\nLayer,2,9e10,1500,0\n" + spread);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    ASSERT_EQ(m->model.layerCount(), 2);
    EXPECT_EQ(m->model.layers[1].dip, 2);
    EXPECT_EQ(m->title(), "bom.txt");
    ASSERT_TRUE(m->SaveModel(dir.filePath("again.txt")));
    script.clear();
    EXPECT_TRUE(m->OpenModel(dir.filePath("again.txt")));
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(m->model.layers[1].thickness, 10);
}

// Cell edits the model file could not hold beep and put the shown value back, in every display mode.
TEST_F(FileFaults, CellEditsTheFileCannotHoldAreRefused)
{
    ModelTable* m = start();
    m->addLayer();
    const auto enter = [&](int row, int column, const QString& text) {
        quorvel::fw::ListBox& box = *m->ListBox1();
        box.editCell(row, column);
        ASSERT_NE(box.activeEditor(), nullptr);
        box.activeEditor()->setText(text);
        box.commitEdit();
    };
    const struct Case {
        int mode, row, column;
        const char* typed;
    } cases[] = {
        {1, 0, 3, "1e19"},   // thickness under SP2: a dip of -90 degrees
        {2, 0, 3, "1e19"},   // depth under SP2
        {0, 0, 2, "1e-310"}, // a velocity whose times run to "no arrival"
        {1, 1, 2, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        quorvel::Utilities::UseLayerDips = c.mode;
        m->ToggleDipDisplay();
        const quorvel::ModelDocument before = m->model;
        const QString shown = m->ListBox1()->cell(c.row, c.column);
        const int beeps = script.beeps();
        enter(c.row, c.column, c.typed);
        EXPECT_EQ(script.beeps(), beeps + 1);
        EXPECT_EQ(m->ListBox1()->cell(c.row, c.column), shown);
        EXPECT_EQ(m->model.layers[1].dip, before.layers[1].dip);
        EXPECT_EQ(m->model.layers[1].velocity, before.layers[1].velocity);
        EXPECT_EQ(m->model.layers[2].velocity, before.layers[2].velocity);
    }
}

// Whatever sizes and places a preferences file gives, every window opens wholly on the screen.
TEST_F(FileFaults, WindowsFromThePreferencesFileOpenOnTheScreen)
{
    QDir().mkpath(QFileInfo(quorvel::preferencesFilePath()).absolutePath());
    QFile prefs(quorvel::preferencesFilePath());
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("modelWindow,900,1500,-100,-100\ndataWindow,5000,-3000,500,900\n"
                "plotWindow,900,1500,-100,-100\nSectionWindow,-50,900,2000000,-7\n");
    prefs.close();
    ModelTable* m = start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto onScreen = [&](const quorvel::fw::Window* w) {
        const QRect r = w->geometry();
        return r.width() > 0 && r.height() > 0 && screen.contains(r);
    };
    EXPECT_TRUE(onScreen(m)) << screen.width() << "x" << screen.height() << " " << m->geometry().x() << ","
                             << m->geometry().y() << " " << m->geometry().width() << "x"
                             << m->geometry().height();
    m->OpenDataWindow();
    EXPECT_TRUE(onScreen(m->myDataWindow));
    EXPECT_TRUE(onScreen(m->OpenPlotWindow()));
    EXPECT_TRUE(onScreen(m->OpenSectionWindow()));
}

// Windows closed small come back at the size they were closed at after a restart: only a size below a
// window's own least size is raised (the model window's least size is not the others').
TEST_F(FileFaults, SmallWindowsKeepTheirSizeAcrossARestart)
{
    ModelTable* m = start();
    m->OpenDataWindow();
    quorvel::fw::Window* data = m->myDataWindow;
    quorvel::fw::Window* section = m->OpenSectionWindow();
    quorvel::fw::Window* plot = m->OpenPlotWindow();
    data->setGeometry(200, 150, 368, 396);
    section->setGeometry(300, 160, 300, 300);
    plot->setGeometry(320, 170, 230, 120);
    const QRect dataPlace = data->geometry(), sectionPlace = section->geometry(),
                plotPlace = plot->geometry();
    ASSERT_EQ(sectionPlace.size(), QSize(300, 300)) << "the section window takes this size";
    ASSERT_TRUE(data->closeWindow() && section->closeWindow() && plot->closeWindow());
    ASSERT_TRUE(quorvel::PrefsWindow::SavePrefs());

    // The next run.
    ModelFilesTest::TearDown();
    app = std::make_unique<quorvel::App>();
    app->setTerminateFunction([] {});
    quorvel::ModelTable::savePrefs = [] {};
    m = start();
    m->OpenDataWindow();
    EXPECT_EQ(m->myDataWindow->geometry(), dataPlace);
    EXPECT_EQ(m->OpenSectionWindow()->geometry(), sectionPlace);
    EXPECT_EQ(m->OpenPlotWindow()->geometry(), plotPlace);
}

} // namespace
