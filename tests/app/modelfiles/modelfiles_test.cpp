// The model window's file commands: saving and opening model files, File > Open of the window and
// of the application.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "framework/listbox.h"
#include "framework/scripteddialogs.h"
#include "modelfiles_fixture.h"
#include "support/fulldisk.h"

using namespace quorvel;
using Kind = fw::ScriptedDialogs::Kind;

namespace {

struct LayerValues {
    double thickness, velocity, dip;
    bool operator==(const LayerValues&) const = default;
};

// Index 0 of the layer list is skipped, so for setThreeLayers the result has three entries, one
// for each table row.
std::vector<LayerValues> layersOf(const ModelTable& m)
{
    std::vector<LayerValues> out;
    for (std::size_t i = 1; i < m.model.layers.size(); ++i)
        out.push_back({m.model.layers[i].thickness, m.model.layers[i].velocity, m.model.layers[i].dip});
    return out;
}

void setThreeLayers(ModelTable& m)
{
    // Resizing to 4 gives layers at indexes 1 to 3; the last one has the half-space thickness and
    // forms the bottom.
    m.model.layers.resize(4);
    m.model.layers[1] = layer{12.5, 500, 2};
    m.model.layers[2] = layer{20, 1500, -1};
    m.model.layers[3] = layer{halfSpaceThickness, 3000, 0};
    // Rows are added until the table has three, and each is labelled with its number (1, 2, 3).
    // updateLayers then brings the table up to date with the model.
    while (m.ListBox1()->rowCount() < 3)
        m.ListBox1()->addRow(QString::number(m.ListBox1()->rowCount() + 1));
    m.updateLayers();
}

} // namespace

TEST_F(ModelFilesTest, SaveWritesMetresAndReadsBackTheSameModel)
{
    ModelTable* m = start();
    // Kilometres are shown in this window, yet the expected file lines below still hold 10 for the
    // offset and spacing, in metres.
    m->changeTokm(); // the file holds metres whatever the display
    m->setChanged(true);
    const QString path = dir.filePath("start.txt");
    ASSERT_TRUE(m->SaveModel(path));
    EXPECT_EQ(fileLines(path), (QStringList{"NumberGeophones,10", "ShotOffset,10", "GeophoneSpacing,10",
                                            "Layer,1,9e+10,8000,0"}));
    EXPECT_EQ(m->title(), "start.txt");
    EXPECT_FALSE(m->isChanged());
    EXPECT_FALSE(m->isWindowModified());

    // A model of three layers read into a second window that shows kilometres too.
    setThreeLayers(*m);
    ASSERT_TRUE(m->SaveModel(path));
    // A second model window. The fixture's TearDown deletes it with the other windows.
    auto* other = new ModelTable();
    other->open();
    other->changeTokm();
    script.clear();
    ASSERT_TRUE(other->OpenModel(path));
    EXPECT_TRUE(script.asked().empty()) << "the same spread asks nothing";
    EXPECT_EQ(layersOf(*other), layersOf(*m));
    ASSERT_EQ(other->ListBox1()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(other->ListBox1()->cell(r, c), m->ListBox1()->cell(r, c)) << r << "," << c;
    // The file's offset of 10 m is shown in this window's kilometres: 10 / 1000 = 0.01.
    EXPECT_EQ(other->EditShotOffset()->text(), "0.01");
    EXPECT_EQ(other->title(), "start.txt");
    // The model is the file's: nothing to save, though its times were computed.
    EXPECT_FALSE(other->isChanged());
    EXPECT_FALSE(other->isWindowModified());
    // Opening a file computes times as well, yet the window is not marked changed.
    EXPECT_EQ(other->StatusText()->text(), "Model shown produced times and curves");
}

TEST_F(ModelFilesTest, AFailedSaveIsReportedAndLeavesTheModelUnsaved)
{
    ModelTable* m = start();
    const QString path = dir.filePath("kept.txt");
    ASSERT_TRUE(m->SaveModel(path));
    const QStringList before = fileLines(path);
    setThreeLayers(*m);
    m->setChanged(true);

    // A folder where the file should go, and a folder that is not there.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("taken.txt")));
    // A folder named like the file, and a path whose parent folder does not exist: each must fail
    // with a single message.
    for (const QString& bad : {dir.filePath("taken.txt"), dir.filePath("missing/model.txt")}) {
        SCOPED_TRACE(bad.toStdString());
        script.clear();
        EXPECT_FALSE(m->SaveModel(bad));
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_TRUE(script.asked()[0].text.startsWith("The model could not be saved"))
            << script.asked()[0].text.toStdString();
        EXPECT_TRUE(m->isChanged());
        EXPECT_EQ(m->title(), "kept.txt");
    }
    // Neither failed save touched the file that was saved earlier.
    EXPECT_EQ(fileLines(path), before);
}

TEST_F(ModelFilesTest, SaveModelOntoAFullDiskKeepsTheOldFileAndTheModelUnsaved)
{
    ModelTable* m = start();
    const QString path = dir.filePath("kept.txt");
    ASSERT_TRUE(m->SaveModel(path));
    const QStringList before = fileLines(path);
    setThreeLayers(*m);
    m->setChanged(true);
    ASSERT_TRUE(m->isWindowModified());

    script.answerFile(path);
    {
        // The disk allows only 40 bytes while this scope lasts, which is smaller than the
        // three-layer file; leaving the scope lifts the limit.
        test::FullDisk full(40); // below the size of the three-layer file
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(app->handleMenuItem("FileSaveModel"));
    }
    EXPECT_EQ(fileLines(path), before) << "the old file is whole";
    // Two dialogs: first the save-file dialog, answered with path, then the failure message.
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].kind, Kind::MessageBox);
    EXPECT_TRUE(script.asked()[1].text.startsWith("The model could not be saved"))
        << script.asked()[1].text.toStdString();
    EXPECT_TRUE(m->isChanged());
    EXPECT_TRUE(m->isWindowModified());
    EXPECT_EQ(m->title(), "kept.txt");
    // Only the old file is left in the folder, so whatever the failed save wrote was removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"}) << "no temporary left behind";
}

TEST_F(ModelFilesTest, RefusedFilesLeaveTheWindowAsItWas)
{
    struct Case {
        const char* text;
        const char* line; // the line the message names
    };
    // Each case differs from a valid file in one place: a huge layer number, layer 3 following
    // layer 1, a velocity of 0, a dip of 90, 10001 geophones, or no layer line at all. The last
    // case expects an empty line text, which every message contains.
    const Case cases[] = {
        {"NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,2000000000,5,500,0\n", "Line 4"},
        {"NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,5,500,0\nLayer,3,1,800,0\n",
         "Line 5"},
        {"NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,5,0,0\n", "Line 4"},
        {"NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,5,500,90\n", "Line 4"},
        {"NumberGeophones,10001\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,5,500,0\n", "Line 1"},
        {"NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n", ""},
    };
    ModelTable* m = start();
    setThreeLayers(*m);
    m->calculateTimes();
    const std::vector<LayerValues> layers = layersOf(*m);
    const QString title = m->title();
    // The forward time recorded now is compared after the refusals, as a check that the model kept
    // is still the same one.
    const double firstTime = m->model.phones[1].forwardTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = writeFile("bad.txt", c.text);
        script.clear();
        EXPECT_FALSE(m->OpenModel(path));
        ASSERT_FALSE(script.asked().empty());
        EXPECT_TRUE(script.asked().back().text.contains(c.line)) << script.asked().back().text.toStdString();
        EXPECT_EQ(layersOf(*m), layers);
        EXPECT_EQ(m->model.numGeophone, 10);
        // 10 geophones give 11 phone entries.
        EXPECT_EQ(m->model.phones.size(), 11u);
        EXPECT_EQ(m->ListBox1()->rowCount(), 3);
        EXPECT_EQ(m->title(), title);
        // A refused file must not leave the window flagged as loading.
        EXPECT_FALSE(m->isLoading());
    }
    // The window still calculates on the model it kept.
    m->calculateTimes();
    EXPECT_EQ(m->model.phones[1].forwardTime, firstTime);
}

TEST_F(ModelFilesTest, QuestionsChooseTheSpreadAndTheLayersComeFromTheFile)
{
    ModelTable* m = start();
    // The lines come in no particular order. The layers are placed by their numbers. The layer
    // line with an extra field is kept. "Layer,4,1" is too short. The Time line is not a model
    // line and raises no message.
    const QString path = writeFile("spread.txt", "Layer,3,9e+10,3000,0\n"
                                                 "NumberGeophones,12\n"
                                                 "ShotOffset,5\n"
                                                 "Layer,1,-12,-500,-2\n"
                                                 "GeophoneSpacing,-2\n"
                                                 "Layer,2,20,1500,1,extra\n"
                                                 "Layer,4,1\n"
                                                 "Time,1,2,3\n");
    // Queued answers are used in the order the dialogs appear: first the notice about the short
    // line, then the count, offset and spacing questions.
    script.answerOk();          // the short layer line's notice
    script.answerButton("Yes"); // count
    script.answerButton("No");  // offset
    script.answerButton("Yes"); // spacing
    ASSERT_TRUE(m->OpenModel(path));
    ASSERT_EQ(script.asked().size(), 4u);
    EXPECT_EQ(script.asked()[0].text, "Line 7: A layer line was too short and was ignored");
    EXPECT_EQ(script.asked()[1].kind, Kind::Modal);
    EXPECT_EQ(script.asked()[1].text,
              "Currently have 10 geophones but file has 12.  Make model consistent with file?");
    EXPECT_EQ(script.asked()[1].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(script.asked()[2].text,
              "Currently have shots offset by 10 m but file has 5 m.  Make model consistent with file");
    EXPECT_EQ(script.asked()[3].text,
              "Currently have geophones spaced at 10 m but file has 2 m.  Make model consistent with file");

    // The file's negative thickness and velocity are read as their sizes: -12 becomes 12 and -500
    // becomes 500. The negative dip, -2, keeps its sign.
    EXPECT_EQ(layersOf(*m), (std::vector<LayerValues>{{12, 500, -2}, {20, 1500, 1}, {9e10, 3000, 0}}));
    EXPECT_EQ(m->model.numGeophone, 12);
    // Answering No to the offset question keeps 10. Answering Yes to spacing takes the file's -2
    // as its size, 2.
    EXPECT_EQ(m->model.shotOffset, 10);
    EXPECT_EQ(m->model.spacing, 2);
    EXPECT_EQ(m->EditNumGeophones()->text(), "12");
    EXPECT_EQ(m->EditGeophoneSpace()->text(), "2");
    EXPECT_EQ(m->ListBox1()->rowCount(), 3);
    EXPECT_EQ(m->TimesListBox()->rowCount(), 12);
    EXPECT_EQ(m->title(), "spread.txt");
    // Here the window is marked modified after the open, while in the first test, where the spread
    // matched, it was not.
    EXPECT_TRUE(m->isWindowModified());
}

TEST_F(ModelFilesTest, FileOpenOfTheWindowActsOnTheFileKind)
{
    ModelTable* m = start();
    setThreeLayers(*m);
    m->setChanged(false); // as read from a file
    const std::vector<LayerValues> layers = layersOf(*m);

    // Cancelling the file dialog still counts as handled (true), and only the dialog is shown.
    script.answerCancel();
    EXPECT_TRUE(m->_FileOpenModel_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].fileTypes, QStringList{"text/plain"});

    struct Case {
        QString path;
        const char* message; // nullptr: none
    };
    // Three cases: a missing file, an empty file, and a file holding only a spread and a time
    // line. The first two give a message; the data-only file gives none. None of the three changes
    // the layers.
    const Case cases[] = {
        {dir.filePath("nothing-here.txt"), "Error reading this file.  Sorry."},
        {writeFile("empty.txt", ""),
         "File was missing needed parts for defining a model\nThe file has no \"NumberGeophones\" line of 1 "
         "or "
         "more, no \"ShotOffset\" line, no \"GeophoneSpacing\" line other than 0 and no \"Layer\" line of 5 "
         "fields."},
        {writeFile("data.txt", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nTime,1,2,3\n"),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        script.clear();
        script.answerFile(c.path);
        EXPECT_TRUE(m->_FileOpenModel_Action());
        if (c.message) {
            ASSERT_EQ(script.asked().size(), 2u);
            EXPECT_EQ(script.asked()[1].text, c.message);
        } else {
            EXPECT_EQ(script.asked().size(), 1u);
        }
        EXPECT_EQ(layersOf(*m), layers);
    }

    // A file of both kinds gives its model to the window. The data read recalculated the model but
    // changed nothing of it: the file's model replaces it without a save question.
    EXPECT_FALSE(m->isChanged());
    script.clear();
    script.answerFile(writeFile("both.txt", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n"
                                            "Layer,1,9e+10,4000,0\nFirstGeophone,0\nTime,1,2,3\n"));
    EXPECT_TRUE(m->_FileOpenModel_Action());
    // The model from the file replaces the window's single layer list.
    EXPECT_EQ(layersOf(*m), (std::vector<LayerValues>{{9e10, 4000, 0}}));
    EXPECT_EQ(script.asked().size(), 1u) << "no message for the data lines, no save question";
    EXPECT_FALSE(m->isChanged());

    // Once the model is edited, the next file asks about it first.
    m->ListBox1()->setCell(0, 2, QStringLiteral("4100"));
    m->ListBox1_CellAction(0, 2);
    ASSERT_TRUE(m->isChanged());
    script.clear();
    script.answerFile(dir.filePath("both.txt"));
    script.answerButton("Don't Save");
    EXPECT_TRUE(m->_FileOpenModel_Action());
    // First the file dialog, then the save question, answered "Don't Save".
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].text,
              "Do you want to save changes to the model before opening another file?");
}

// A file turned away for lacking the parts of what is opened tells why (the parts it lacks, or the reader's
// refusal naming the line at fault) and the lines that would not have been used, as a refused file does,
// those of either kind: from the model window's File > Open File and the application's (a model), and from
// the data window's (observed data).
TEST_F(ModelFilesTest, AFileMissingNeededPartsListsTheLinesNotUsed)
{
    ModelTable* m = start();
    m->setChanged(false);
    const std::vector<LayerValues> layers = layersOf(*m);
    // The spread lines are valid, so each case fails only on its layer or time lines, or on having
    // nothing usable.
    const QByteArray spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    const QString model = QStringLiteral("File was missing needed parts for defining a model\n");
    const QString modelLines =
        model + QStringLiteral("The file has no \"Layer\" line of 5 fields.\n\n"
                               "These lines of the file had problems and were not used:\n");
    const QString data = QStringLiteral("File was missing needed parts for defining observed data\n");
    const QString dataLines =
        data + QStringLiteral(
                   "The file has no \"Time\" line of 4 fields.\n\n"
                   "These lines of the file had problems; what could not be read in them was left out:\n");
    const QString shortLayer = QStringLiteral(": A layer line was too short and was ignored");
    const QString shortTime = QStringLiteral("Line 4: A time line was too short and was ignored");
    const struct {
        const char* name;
        QByteArray text;
        QString model; // from the model window and the application
        QString data;  // from the data window
    } cases[] = {
        {"short layer", spread + "Layer,1,8,500\n", modelLines + "Line 4" + shortLayer,
         dataLines + "Line 4" + shortLayer},
        {"short layer and an illegal count", spread + "Layer,1,8,500\nNumberGeophones,0\nLayer,2,8\n",
         modelLines + "Line 4" + shortLayer + "\nLine 5: Illegal number of geophones\nLine 6" + shortLayer,
         dataLines + "Line 4" + shortLayer + "\nLine 5: Illegal number of geophones\nLine 6" + shortLayer},
        {"short time line", spread + "Time,1,5\n", modelLines + shortTime, dataLines + shortTime},
        {"notes", "just some notes\n",
         model + "The file has no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, no "
                 "\"GeophoneSpacing\" line other than 0 and no \"Layer\" line of 5 fields.",
         data + "The file has no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, no "
                "\"GeophoneSpacing\" line other than 0 and no \"Time\" line of 4 fields."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("refused.txt"), c.text);
        script.clear();
        script.answerFile(path);
        // With the model window in front, the menu item reaches the model window's open, which
        // gives the model wording.
        m->bringToFront();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].text, c.model);

        script.clear();
        script.answerFile(path);
        // The application's open reports the same model message but returns false.
        EXPECT_FALSE(app->_FileOpenModel_Action());
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].text, c.model);

        m->OpenDataWindow();
        // myDataWindow is checked with isNull before it is used.
        ASSERT_FALSE(m->myDataWindow.isNull());
        script.clear();
        script.answerFile(path);
        // With the data window in front, the same menu item reads the file as observed data and
        // gives the data wording.
        m->myDataWindow->bringToFront();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileOpenModel")));
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].text, c.data);
        EXPECT_EQ(layersOf(*m), layers);
        // None of the three refusals leaves an extra model window behind.
        EXPECT_EQ(modelWindows(), 1);
    }
}

TEST_F(ModelFilesTest, SaveModelCommandProposesTheDefaultName)
{
    ModelTable* m = start();
    m->setChanged(true);
    script.answerCancel();
    // Cancelling the save dialog returns false and leaves the model marked changed.
    EXPECT_FALSE(m->_FileSaveModel_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, Kind::SaveFile);
    EXPECT_EQ(script.asked()[0].text, "myQuorvelModel.txt");
    // The save dialog proposes the default file name and offers "application/text", not the
    // "text/plain" used by the open dialog.
    EXPECT_EQ(script.asked()[0].fileTypes, QStringList{"application/text"});
    EXPECT_TRUE(m->isChanged());

    const QString path = dir.filePath("chosen.txt");
    script.answerFile(path);
    EXPECT_TRUE(app->handleMenuItem("FileSaveModel"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(m->isChanged());
}

TEST_F(ModelFilesTest, ApplicationFileOpenClosesOnlyAWindowMadeForTheFile)
{
    // The refused file has a layer 3 directly after layer 1; the good file has a single layer.
    const QString refused = writeFile("gap.txt", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n"
                                                 "Layer,1,5,500,0\nLayer,3,9e+10,900,0\n");
    const QString good = writeFile("good.txt", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n"
                                               "Layer,1,9e+10,4000,0\n");

    // An existing model window that takes a refused file keeps its model and stays shown.
    ModelTable* m = start();
    // A plain second window, open and shown, so the application has more than one window for the
    // first open.
    auto* other = new fw::Window();
    other->open();
    other->show();
    setThreeLayers(*m);
    const std::vector<LayerValues> layers = layersOf(*m);
    script.answerFile(refused);
    EXPECT_FALSE(app->_FileOpenModel_Action());
    EXPECT_EQ(layersOf(*m), layers);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(modelWindows(), 1);

    // With one window open a new window is made for the file. Refused, it is asked to close; with
    // the first window open it only hides, and the first window is left as it was.
    other->closeWindow();
    // Deleting the closed window now makes windowCount report 1 before the next open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app->windowCount(), 1);
    script.answerFile(refused);
    EXPECT_FALSE(app->_FileOpenModel_Action());
    ASSERT_EQ(modelWindows(), 2);
    // The window made for the file is the first in the list, and it is hidden rather than deleted,
    // so two model windows are counted.
    EXPECT_FALSE(app->windows().front()->isVisible());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(layersOf(*m), layers);

    // A good file goes to the model window farthest back.
    script.answerFile(good);
    EXPECT_TRUE(app->_FileOpenModel_Action());
    EXPECT_EQ(layersOf(*m), (std::vector<LayerValues>{{9e10, 4000, 0}}));
}

TEST_F(ModelFilesTest, PictureCaptionsNameTheFileTheModelWasSavedAs)
{
    ModelTable* m = start();
    PlotWindow* plot = m->OpenPlotWindow();
    SectionWindow* section = m->OpenSectionWindow();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(section, nullptr);
    SectionCanvas& plotCanvas = *plot->myPlotCanvas();
    SectionCanvas& sectionCanvas = *section->mySectionCanvas();
    // Before any save, the captions begin with "Model".
    EXPECT_EQ(plotCanvas.Graph_Title, "Model travel times");
    EXPECT_EQ(sectionCanvas.Graph_Title, "Model cross section (forward shot at left)");

    // File > Save Model as "survey.txt", nothing recomputed: the captions follow at once.
    script.answerFile(dir.filePath("survey.txt"));
    // Saving through the window's own menu handler renames the captions at once, with no
    // recalculation.
    ASSERT_TRUE(m->runMenuHandler("FileSaveModel"));
    ASSERT_EQ(m->title(), "survey.txt");
    EXPECT_EQ(plotCanvas.Graph_Title, "survey.txt travel times");
    EXPECT_EQ(sectionCanvas.Graph_Title, "survey.txt cross section (forward shot at left)");
    // The caption is what the copied, saved and dragged pictures carry.
    EXPECT_TRUE(plotCanvas.MakeDataText().startsWith("survey.txt travel times\r"));
    EXPECT_TRUE(sectionCanvas.MakeDataText().startsWith("survey.txt cross section"));

    // Opening another model file renames them again.
    const QString other = writeFile("line2.txt", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n"
                                                 "Layer,1,9e+10,6000,0\n");
    // Opening a different file puts that file's name in both captions.
    ASSERT_TRUE(m->OpenModel(other));
    EXPECT_EQ(plotCanvas.Graph_Title, "line2.txt travel times");
    EXPECT_EQ(sectionCanvas.Graph_Title, "line2.txt cross section (forward shot at left)");
}
