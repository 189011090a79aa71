// Files and names around the program that are not what they seem, each met by the real window that meets it:
// a named pipe where the preferences file belongs, a file far too large to be a model, a file name with
// double quotes typed into the platform's own save dialog.
#include "modelfiles_fixture.h"

#include "app/datawindow/datawindow.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "support/dialogshown.h"
#include "support/handclock.h"
#include "support/inputqueue.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

using quorvel::ModelTable;
using Kind = quorvel::fw::ScriptedDialogs::Kind;

namespace {

class HostileFiles : public ModelFilesTest {
  protected:
    void TearDown() override
    {
        QFile::remove(quorvel::preferencesFilePath());
        ModelFilesTest::TearDown();
    }
};

// A named pipe with no writer would block the opening of the preferences file for good: the window opens on
// its defaults and the pipe is left as it was.
TEST_F(HostileFiles, StartUpPassesOverAPreferencesFileThatIsANamedPipe)
{
    const QString prefs = quorvel::preferencesFilePath();
    QDir().mkpath(QFileInfo(prefs).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(prefs).constData(), 0600), 0);

    ModelTable* m = start();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->timeUnit, 0.001);
    EXPECT_EQ(m->distanceUnit, 1);
    EXPECT_EQ(m->model.numGeophone, 10);
    EXPECT_TRUE(script.asked().empty()) << "nobody asked for the preferences: nothing is said";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(prefs).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The kind check would read all of a huge file before refusing it: it is refused by its size, unread, from
// both Open File commands.
TEST_F(HostileFiles, OpenFileRefusesAFileFarTooLargeBeforeReadingIt)
{
    ModelTable* m = start();
    const QString big = dir.filePath("big.txt");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,9e+10,3000,0\n");
        ASSERT_TRUE(file.resize(100 * 1024 * 1024)); // sparse: takes no room on the disk
    }
    const QString over = dir.filePath("over.txt");
    {
        QFile file(over);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(17 * 1024 * 1024));
    }
    // Sizes that round to the limit read as over it.
    const QString oneByteOver = dir.filePath("one-byte-over.txt");
    const QString justOver = dir.filePath("just-over.txt");
    for (const auto& [path, size] :
         {std::pair{oneByteOver, 16 * 1024 * 1024 + 1}, std::pair{justOver, 16 * 1024 * 1024 + 400 * 1024}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {big,
         "\"big.txt\" is 100 MB, larger than any model or data file (at most 16 MB), and cannot be opened."},
        {over,
         "\"over.txt\" is 17 MB, larger than any model or data file (at most 16 MB), and cannot be opened."},
        {oneByteOver, "\"one-byte-over.txt\" is over 16 MB, larger than any model or data file (at most "
                      "16 MB), and cannot be opened."},
        {justOver, "\"just-over.txt\" is over 16 MB, larger than any model or data file (at most 16 MB), "
                   "and cannot be opened."},
    };
    m->OpenDataWindow();
    ASSERT_NE(m->myDataWindow, nullptr);
    // File > Open File of the model window and of the data window, and the application's File > Open.
    const std::function<void()> origins[] = {
        [&] {
            m->bringToFront();
            app->handleMenuItem(QStringLiteral("FileOpenModel"));
        },
        [&] {
            m->myDataWindow->bringToFront();
            app->handleMenuItem(QStringLiteral("FileOpenModel"));
        },
        [&] { app->_FileOpenModel_Action(); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const auto& openFile : origins) {
            script.clear();
            script.answerFile(c.path);
            script.answerOk();
            openFile();
            ASSERT_EQ(script.asked().size(), 2u);
            EXPECT_EQ(script.asked()[1].kind, Kind::MessageBox);
            EXPECT_EQ(script.asked()[1].text, c.message);
            EXPECT_EQ(m->model.layers[1].velocity, 8000);
            EXPECT_EQ(m->title(), "Model Table");
            EXPECT_EQ(modelWindows(), 1);
        }
    }
    for (const QString& path : {big, over, oneByteOver, justOver})
        QFile::remove(path);
}

// A file of millions of lines that are not used, within the size limit, is told in one box that lists the
// first of them by their lines and says how many more there were; its reading never holds them all. From
// every Open File command.
TEST_F(HostileFiles, OpenFileListsTheFirstLinesNotUsedAndCountsTheRest)
{
    ModelTable* m = start();
    const int shortLines = 2'000'000;
    QByteArray text = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    text.reserve(text.size() + 8 * shortLines);
    for (int i = 0; i < shortLines; ++i)
        text += "Layer,1\n";
    ASSERT_LT(text.size(), 16 * 1024 * 1024);
    const QString path = writeFile(QStringLiteral("layers.txt"), text);
    m->OpenDataWindow();
    ASSERT_NE(m->myDataWindow, nullptr);
    const struct {
        const char* origin;
        std::function<void()> openFile;
        QString heading;
    } origins[] = {
        {"model window",
         [&] {
             m->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         },
         "File was missing needed parts for defining a model\nThe file has no \"Layer\" line of 5 fields.\n\n"
         "These lines of the file had problems and were not used:"},
        {"data window",
         [&] {
             m->myDataWindow->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         },
         "File was missing needed parts for defining observed data\nThe file has no \"Time\" line of 4 "
         "fields.\n\n"
         "These lines of the file had problems; what could not be read in them was left out:"},
        {"application", [&] { app->_FileOpenModel_Action(); },
         "File was missing needed parts for defining a model\nThe file has no \"Layer\" line of 5 fields.\n\n"
         "These lines of the file had problems and were not used:"},
    };
    for (const auto& o : origins) {
        SCOPED_TRACE(o.origin);
        script.clear();
        script.answerFile(path);
        script.answerOk();
        o.openFile();
        ASSERT_EQ(script.asked().size(), 2u);
        EXPECT_EQ(script.asked()[1].kind, Kind::MessageBox);
        const QString message = script.asked()[1].text;
        ASSERT_TRUE(message.startsWith(o.heading + "\n")) << message.left(300).toStdString();
        const QStringList listed = message.mid(o.heading.size() + 1).split(QLatin1Char('\n'));
        ASSERT_EQ(listed.size(), 101);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(listed[i],
                      QStringLiteral("Line %1: A layer line was too short and was ignored").arg(i + 4));
        EXPECT_EQ(listed.last(), QStringLiteral("1999900 more problems are not listed."));
        EXPECT_EQ(m->model.layers[1].velocity, 8000);
        EXPECT_EQ(modelWindows(), 1);
    }
}

// Open File reads the file it checked: a file put in the chosen file's place while a save question is up
// (another file's text, or a named pipe that would hold the program up for good) is never read; the windows
// take what was checked. Model and data files, from the model window, the data window and the application.
TEST_F(HostileFiles, OpenFileReadsTheFileItChecked)
{
    ModelTable* m = start();
    m->OpenDataWindow();
    const QPointer<quorvel::DataWindow> data = m->myDataWindow;
    ASSERT_NE(data, nullptr);
    const QByteArray spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    const QByteArray other = spread + "Layer,1,9e+10,4321,0\nTime,1,99,99\n";
    const QString chosen = dir.filePath("chosen.txt");

    enum class Swap { OtherText, NamedPipe };
    const auto swapChosenFile = [&](Swap swap) {
        ASSERT_TRUE(QFile::remove(chosen));
        if (swap == Swap::OtherText)
            writeFile(QStringLiteral("chosen.txt"), other);
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    };
    const struct Origin {
        const char* name;
        bool dataFile;
        std::function<void()> open;
    } origins[] = {
        {"model file from the model window", false,
         [&] {
             m->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         }},
        {"model file from the data window", false,
         [&] {
             data->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         }},
        {"model file from the application", false, [&] { app->_FileOpenModel_Action(); }},
        {"data file from the model window", true,
         [&] {
             m->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         }},
        {"data file from the data window", true,
         [&] {
             data->bringToFront();
             app->handleMenuItem(QStringLiteral("FileOpenModel"));
         }},
    };
    for (const Swap swap : {Swap::OtherText, Swap::NamedPipe})
        for (const Origin& origin : origins) {
            SCOPED_TRACE(std::string(origin.name) +
                         (swap == Swap::OtherText ? ", another file's text" : ", a named pipe"));
            QFile::remove(chosen);
            writeFile(QStringLiteral("chosen.txt"),
                      spread + (origin.dataFile ? "Time,1,7.5,80\n" : "Layer,1,9e+10,3000,0\n"));
            // What the file replaces is unsaved: a save question comes between the choice and the reading.
            m->model.layers[1].velocity = 8000;
            m->setChanged(true);
            data->DataListBox()->setCell(0, 1, QStringLiteral("1"));
            data->changed = true;
            script.clear();
            script.answerFile(chosen);
            script.answerButton(QStringLiteral("Don't Save"));
            bool swapped = false;
            script.whileAsking([&](const quorvel::fw::ScriptedDialogs::Asked& asked) {
                if (asked.kind == Kind::MessageDialog && !swapped) {
                    swapped = true;
                    swapChosenFile(swap);
                }
            });
            origin.open();
            script.whileAsking(nullptr);

            EXPECT_TRUE(swapped);
            ASSERT_EQ(script.asked().size(), 2u) << "the file choice and the save question, nothing else";
            EXPECT_EQ(script.asked()[1].kind, Kind::MessageDialog);
            if (origin.dataFile) {
                EXPECT_EQ(data->DataListBox()->cell(0, 1), "7.5");
                EXPECT_EQ(data->DataListBox()->cell(0, 2), "80");
                EXPECT_EQ(data->title(), "chosen.txt");
            } else {
                EXPECT_EQ(m->model.layers[1].velocity, 3000);
                EXPECT_EQ(m->title(), "chosen.txt");
            }
            EXPECT_EQ(modelWindows(), 1);
        }
    QFile::remove(chosen);
}

// Qt's own save dialog reads a name with double quotes as a list of quoted names: the model went to "quoted".
// The name typed is the name the file gets, a file of that name is replaced only after the dialog's question.
TEST_F(HostileFiles, SaveModelKeepsANameWithDoubleQuotesAsTyped)
{
    ModelTable* m = start();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    quorvel::fw::setDialogs(&quorvel::fw::platformDialogs());
    struct Restore {
        quorvel::fw::ScriptedDialogs* script;
        ~Restore()
        {
            quorvel::fw::setDialogs(script);
            QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        }
    } restore{&script};
    // The question before a file is replaced is read before it is answered: its reading time passes here.
    quorvel::test::HandClock clock;
    quorvel::test::HandClock* reading = &clock;

    // Types the name into the save dialog once it shows, then Return; `replace` answers the question that
    // follows when the file exists.
    const auto typeName = [&](const QString& name, QMessageBox::StandardButton replace) {
        quorvel::test::whenADialogShows([=, this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(dir.path());
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // As a person clicks into the name field: the dialog reads the name only from a field in focus.
            dialog->activateWindow();
            (void)QTest::qWaitForWindowActive(dialog);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, name);
            if (replace != QMessageBox::NoButton)
                quorvel::test::whenTheNextDialogShows([replace, reading] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    reading->advance(quorvel::fw::questionReadingMs());
                    if (box)
                        box->button(replace)->click();
                });
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(buttons, nullptr);
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            ASSERT_NE(save, nullptr);
            save->click();
            // Whatever happened, the dialog does not stay open under the test.
            QTimer::singleShot(0, [dialog = QPointer<QFileDialog>(dialog)] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
        });
    };

    const QString name = QStringLiteral("my \"quoted\" model.txt");
    const QString path = dir.filePath(name);
    typeName(name, QMessageBox::NoButton);
    EXPECT_TRUE(m->_FileSaveModel_Action());
    EXPECT_EQ(fileLines(path), (QStringList{"NumberGeophones,10", "ShotOffset,10", "GeophoneSpacing,10",
                                            "Layer,1,9e+10,8000,0"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("quoted")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    EXPECT_EQ(m->title(), name);

    // Saving onto it again asks first; "No" keeps the file and the dialog open (it is then closed).
    m->model.layers[1].velocity = 3000;
    typeName(name, QMessageBox::No);
    EXPECT_FALSE(m->_FileSaveModel_Action());
    EXPECT_EQ(fileLines(path).last(), "Layer,1,9e+10,8000,0");
    typeName(name, QMessageBox::Yes);
    EXPECT_TRUE(m->_FileSaveModel_Action());
    EXPECT_EQ(fileLines(path).last(), "Layer,1,9e+10,3000,0");

    // A plain name still goes through the dialog's own handling.
    typeName(QStringLiteral("plain.txt"), QMessageBox::NoButton);
    EXPECT_TRUE(m->_FileSaveModel_Action());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("plain.txt")));
}

} // namespace
