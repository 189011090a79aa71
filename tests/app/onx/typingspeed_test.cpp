// Keys typed at a typist's speed through the window system, the program running (no batch), while a command
// opens a file dialog: every key typed after the command reaches the dialog, also those the window system
// gave the window that had the keys before the dialog got them.
#include "app/onx/queuedinput.h"
#include "framework/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

using test::runUntil;

struct Typing {
    const char* name;
    const char* keys;      // xdotool commands for `sh -c`; $1 is a path in a folder of the test's own
    const char* nameField; // what the Open dialog's name field holds once the keys are in ("": it is gone)
    bool saves = false;    // the edited model is saved to $1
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

class TypingSpeedOnX : public test::ProgramOnX, public ::testing::WithParamInterface<Typing> {
  protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool";
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        fw::setDialogs(&fw::platformDialogs());
        ASSERT_TRUE(folder.isValid());
    }

    // Types `keys` once the model window has them. The Open dialog's name field is read from the dialog's
    // own loop, once it holds what the road types; when it never does (keys lost), it is read long after the
    // last key, however slow the machine, and the dialog closed, so that the test ends and says so.
    void type(const QString& keys, const QString& path, const char* nameField)
    {
        model->activateWindow();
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

    QTemporaryDir folder;
    FileDialogsShown shown;
    std::optional<QString> nameRead;
};

TEST_P(TypingSpeedOnX, EveryKeyTypedAfterTheCommandReachesTheDialog)
{
    const Typing& road = GetParam();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const int shownBefore = shown.count;
        nameRead.reset();
        model->setChanged(true);
        const QString path = folder.filePath(QStringLiteral("survey%1.txt").arg(run));
        ASSERT_NO_FATAL_FAILURE(type(QString::fromLatin1(road.keys), path, road.nameField));
        EXPECT_EQ(shown.count, shownBefore + 1) << "file dialogs shown";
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
    ::testing::Values(Typing{"NameAt10ms", "xdotool key ctrl+o type --delay 10 abcdefghij", "abcdefghij"},
                      Typing{"NameAt30ms", "xdotool key ctrl+o type --delay 30 abcdefghij", "abcdefghij"},
                      Typing{"EscapeAtOnce", "xdotool key ctrl+o key Escape", ""},
                      Typing{"EscapeAfter20ms", "xdotool key ctrl+o sleep 0.02 key Escape", ""},
                      Typing{"EscapeAfter50ms", "xdotool key ctrl+o sleep 0.05 key Escape", ""},
                      Typing{"SaveAsAt30ms", "xdotool key ctrl+s type --delay 30 \"$1\"; xdotool key Return",
                             "", true}),
    [](const ::testing::TestParamInfo<Typing>& road) { return std::string(road.param.name); });

} // namespace
} // namespace quorvel
