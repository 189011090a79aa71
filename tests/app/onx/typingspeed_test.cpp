// Keys typed at a typist's speed through the window system, the program running (no batch), while a command
// opens a file dialog: every key typed after the command reaches the dialog, also those the window system
// gave the window that had the keys before the dialog got them.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/queuedinput.h"
#include "app/shell/editnumberfield.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

using test::runUntil;

// Where the keys typed after the dialog end up.
enum class Into {
    NameField,   // the Open dialog's name field
    OffsetField, // the shot offset field, selected before the command: the keys after the dialog replace it
    DataLookup,  // $1 is a model file whose spread differs in three ways, with times: its questions answered,
                 // the data window it opens looks up the geophone typed
};

struct Typing {
    const char* name;
    const char* keys;      // xdotool commands for `sh -c`; $1 is a path in a folder of the test's own
    const char* nameField; // what the Open dialog's name field holds once the keys are in ("": it is gone)
    bool saves = false;    // the edited model is saved to $1
    Into into = Into::NameField;
    int runs = 3;
    // The program is busy for this long as the file dialog leaves the screen (a machine under load): the
    // keys typed meanwhile wait in the window system for a window of the program.
    int busyAsTheDialogGoesMs = 0;
};

// Counts the questions that show (modal boxes other than file dialogs), however soon they go.
struct Asked : QObject {
    Asked() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && static_cast<QWidget*>(watched)->isModal() &&
            !qobject_cast<QFileDialog*>(watched))
            ++count;
        return false;
    }
    int count = 0;
};

// Sees every file dialog that shows, however soon it goes.
struct FileDialogsShown : QObject {
    FileDialogsShown() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QFileDialog*>(watched))
            ++count;
        return false;
    }
    int count = 0;
};

// Holds the program, as a busy machine does, once a file dialog has left the screen with the list of
// completions it had open.
struct BusyAsAFileDialogGoes : QObject {
    explicit BusyAsAFileDialogGoes(int ms) : ms(ms)
    {
        if (ms > 0)
            qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && qobject_cast<const QFileDialog*>(window))
            goes = true;
        // The dialog and its list go in either order: the program is held once both are gone.
        const bool listGone = window->windowType() == Qt::Popup && !QApplication::activeModalWidget();
        const bool dialogGone =
            qobject_cast<const QFileDialog*>(window) && !QApplication::activePopupWidget();
        if (event->type() == QEvent::Hide && goes && (listGone || dialogGone)) {
            goes = false;
            // What Qt asked of the window system as they went reaches it now, not once the program runs
            // again.
            xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
            QThread::msleep(static_cast<unsigned long>(ms));
        }
        return false;
    }
    int ms;
    bool goes = false;
};

// The keys of a file opened and its questions answered, then a lookup typed once the data window has the
// keys: a window named as the file, other than the model window that had them first (given up on after 20 s:
// the lookup then fails).
constexpr const char* kOpenThenFourReturnsAnd77 =
    "model=$(xdotool getwindowfocus); xdotool key ctrl+o type --delay 30 \"$1\"; "
    "xdotool key --delay 30 Return Return Return Return; for _ in $(seq 2000); do "
    "w=$(xdotool getwindowfocus); [ \"$w\" != \"$model\" ] && "
    "[ \"$(xdotool getwindowname \"$w\")\" = \"$(basename \"$1\")\" ] && break; sleep 0.01; done; "
    "xdotool type --delay 30 77";

class TypingSpeedOnX : public test::ProgramOnX, public ::testing::WithParamInterface<Typing> {
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool";
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        usePlatformDialogs();
        ASSERT_TRUE(folder.isValid());
    }

    // Types `keys` once the model window has them. The Open dialog's name field is read from the dialog's
    // own loop, once it holds what the road types; when it never does (keys lost), it is read long after the
    // last key, however slow the machine, and the dialog closed, so that the test ends and says so.
    void type(const QString& keys, const QString& path, const char* nameField)
    {
        model->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
        QProcess typist;
        QElapsedTimer sinceTyped;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (typist.state() != QProcess::NotRunning)
                return;
            if (!sinceTyped.isValid())
                sinceTyped.start();
            const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name && !nameRead &&
                (name->text() == QLatin1String(nameField) || sinceTyped.elapsed() > 10000)) {
                nameRead = name->text();
                dialog->reject();
            } else if (sinceTyped.elapsed() > 12000) {
                ADD_FAILURE() << "left up: " << dialog->windowTitle().toStdString();
                dialog->reject();
            }
        });
        look.start(20);
        typist.start(QStringLiteral("sh"), {QStringLiteral("-c"), keys, QStringLiteral("sh"), path});
        ASSERT_TRUE(typist.waitForStarted());
        EXPECT_TRUE(runUntil([&] { return typist.state() == QProcess::NotRunning; }));
        EXPECT_TRUE(runUntil([] { return !QApplication::activeModalWidget(); }));
    }

    // The model window has the keys again (after a road that left them with another window).
    void giveKeysBack()
    {
        model->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
    }

    QTemporaryDir folder;
    FileDialogsShown shown;
    std::optional<QString> nameRead;
};

TEST_P(TypingSpeedOnX, EveryKeyTypedAfterTheCommandReachesTheDialog)
{
    const Typing& road = GetParam();
    for (int run = 0; run < road.runs; ++run) {
        SCOPED_TRACE(run);
        const int shownBefore = shown.count;
        nameRead.reset();
        // A file opened over an unsaved model would ask first whether to save it.
        model->setChanged(road.into != Into::DataLookup);
        const QString path = folder.filePath(QStringLiteral("survey%1.txt").arg(run));
        QLineEdit* offset = model->EditShotOffset();
        if (road.into == Into::OffsetField) {
            offset->setText(QStringLiteral("10"));
            offset->setFocus();
            offset->selectAll();
        }
        if (road.into == Into::DataLookup) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Its spread differs from the one the run before left.
            file.write(
                QStringLiteral("Layer,3,9e+10,3000,0\nNumberGeophones,%1\nShotOffset,%2\nLayer,1,12,500,-2\n"
                               "GeophoneSpacing,%3\nLayer,2,20,1500,1\nTime,1,2,3\n")
                    .arg(12 + run)
                    .arg(5 + run)
                    .arg(2 + run)
                    .toUtf8());
        }
        const Asked asked;
        const BusyAsAFileDialogGoes busy(road.busyAsTheDialogGoesMs);
        ASSERT_NO_FATAL_FAILURE(type(QString::fromLatin1(road.keys), path, road.nameField));
        EXPECT_EQ(shown.count, shownBefore + 1) << "file dialogs shown";
        if (road.into == Into::OffsetField) {
            EXPECT_TRUE(runUntil([&] {
                return offset->text() == QLatin1String("1234") && test::programIdle();
            })) << "the offset field holds "
                << offset->text().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), offset);
        } else if (road.into == Into::DataLookup) {
            // The three questions of the file's spread, each answered by its Return.
            EXPECT_EQ(asked.count, 3) << "questions shown";
            EXPECT_EQ(model->model.numGeophone, 12 + run);
            EXPECT_EQ(model->model.shotOffset, 5 + run);
            EXPECT_EQ(model->model.spacing, 2 + run);
            QPointer<DataWindow> data = model->myDataWindow;
            ASSERT_FALSE(data.isNull());
            fw::ListBox& times = *data->DataListBox();
            EXPECT_TRUE(runUntil([&] { return times.currentIndex().row() == 6 && test::programIdle(); }))
                << "77 did not reach the data window's lookup";
            EXPECT_EQ(QApplication::activeWindow(), data.data());
            data->changed = false;
            data->close();
            ASSERT_TRUE(runUntil([&] { return model->isVisible() || data.isNull() || !data->isVisible(); }));
            giveKeysBack();
        }
        if (road.saves) {
            EXPECT_TRUE(QFile::exists(path))
                << "saved as: " << QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString();
            EXPECT_FALSE(model->isChanged());
        } else {
            EXPECT_EQ(nameRead.value_or(QString()), QLatin1String(road.nameField));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TypingSpeedOnX,
    ::testing::Values(
        Typing{"NameAt10ms", "xdotool key ctrl+o type --delay 10 abcdefghij", "abcdefghij"},
        Typing{"NameAt30ms", "xdotool key ctrl+o type --delay 30 abcdefghij", "abcdefghij"},
        Typing{"EscapeAtOnce", "xdotool key ctrl+o key Escape", ""},
        Typing{"EscapeAfter20ms", "xdotool key ctrl+o sleep 0.02 key Escape", ""},
        Typing{"EscapeAfter50ms", "xdotool key ctrl+o sleep 0.05 key Escape", ""},
        Typing{"SaveAsAt30ms", "xdotool key ctrl+s type --delay 30 \"$1\"; xdotool key Return", "", true},
        // Keys typed into the window right after the dialog closes.
        Typing{"EscapeThen1234At10ms", "xdotool key ctrl+o key Escape type --delay 10 1234", "", false,
               Into::OffsetField, 5},
        Typing{"EscapeThen1234At40ms", "xdotool key ctrl+o key Escape type --delay 40 1234", "", false,
               Into::OffsetField, 5},
        Typing{"SaveAsThen1234At10ms",
               "xdotool key ctrl+s type --delay 30 \"$1\"; xdotool key Return type --delay 10 1234", "", true,
               Into::OffsetField, 5},
        Typing{"SaveAsOnABusyMachineThen1234At10ms",
               "xdotool key ctrl+s type --delay 30 \"$1\"; xdotool key Return type --delay 10 1234", "", true,
               Into::OffsetField, 3, 200},
        // The questions of a file opened, answered at a typist's speed, and a lookup typed once the data
        // window it opens has the keys (keys typed before go to the window that has them, as in any program
        // of the window system): the Return that takes the path is read by the name field's list of
        // completions, which has the keys.
        Typing{"OpenThenFourReturnsAnd77At30ms", kOpenThenFourReturnsAnd77, "", false, Into::DataLookup, 5},
        Typing{"OpenOnABusyMachineThenFourReturnsAnd77At30ms", kOpenThenFourReturnsAnd77, "", false,
               Into::DataLookup, 3, 200}),
    [](const ::testing::TestParamInfo<Typing>& road) { return std::string(road.param.name); });

} // namespace
} // namespace quorvel
