#include "support/programtest.h"

#include "app/preferences/prefslocation.h"
#include "support/closeprogram.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace quorvel::test {

void useOwnConfigFolder()
{
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
}

void OwnConfigFolderTest::SetUpTestSuite()
{
    configFolder = new QTemporaryDir();
    qputenv("XDG_CONFIG_HOME", configFolder->path().toLocal8Bit());
}

void OwnConfigFolderTest::TearDownTestSuite()
{
    delete configFolder;
    configFolder = nullptr;
}

namespace {

// A press that a test made without its release (one that went to a message box) must not reach the next
// test as a held button: neither in Qt's idea of the buttons down nor in that of its test functions.
void releaseButtonsLeftDown()
{
    QWidget nowhere;
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if ((QGuiApplication::mouseButtons() | QTestPrivate::qtestMouseButtons) & button)
            QTest::mouseRelease(&nowhere, button);
}

} // namespace

void ProgramTest::SetUp()
{
    releaseButtonsLeftDown();
    app = std::make_unique<App>();
    app->setTerminateFunction([this] { ++quits; });
    ModelTable::savePrefs = [] {};
    app->start();
    model = ModelTable::existingDefaultWindow();
    ASSERT_NE(model, nullptr);
}

void ProgramTest::TearDown()
{
    for (const auto& asked : script.unanswered())
        ADD_FAILURE() << "a dialog without an answer: " << asked.text.toStdString();
    closeProgram(app);
    QFile::remove(preferencesFilePath());
}

} // namespace quorvel::test
