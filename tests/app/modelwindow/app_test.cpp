/*
 * Tests the application shell. Starting it gives one model window, and the Help Guide item is
 * enabled only when a Help folder is found from the resource folder. Window > Model shows every
 * hidden model window, and File > Open is either cancelled or given a file that is not a model.
 * The fixture gives each test its own config folder without a preferences file, points at the test
 * resources, counts quit requests and turns off preference saving. TearDown puts the resource
 * folder back for the next test.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/modelwindow/modeltable.h"
#include "app/preferences/prefslocation.h"
#include "app/shell/app.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "framework/folders.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "support/closeprogram.h"
#include "testconfig.h"

using namespace quorvel;

namespace {

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The own config folder is set first, so the preferences file removed next is this test's
        // file.
        test::useOwnConfigFolder();
        QFile::remove(preferencesFilePath());
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
        app = std::make_unique<App>();
        // The terminate function only counts quits, so the test process keeps running and can
        // check the count.
        app->setTerminateFunction([this] { ++quits; });
        // Preference saving becomes a no-op, so these tests write no preferences.
        ModelTable::savePrefs = [] {};
    }

    void TearDown() override
    {
        test::closeProgram(app);
        // The Help test points the resource folder elsewhere, so it is reset here for the next
        // test.
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
    }

    // Counts the open windows that are model windows, checking each one with qobject_cast.
    int modelWindows() const
    {
        int n = 0;
        for (fw::Window* w : app->windows())
            n += qobject_cast<ModelTable*>(w) != nullptr;
        return n;
    }

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    int quits = 0;
};

} // namespace

TEST_F(AppTest, StartOpensTheApplicationThenOneModelWindow)
{
    app->start();
    EXPECT_TRUE(app->autoQuit());
    EXPECT_EQ(modelWindows(), 1);
    // defaultWindow hands back the window that start created instead of making another.
    EXPECT_EQ(ModelTable::defaultWindow(), ModelTable::existingDefaultWindow());
    EXPECT_EQ(modelWindows(), 1); // asking again creates nothing
    // Qt's own quit on the last window is off; the application decides when to quit.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(AppTest, HelpGuideIsEnabledOnlyWithAHelpFolder)
{
    app->start();
    app->updateMenus();
    EXPECT_TRUE(Menu::instance().item("HelpGuide")->enabled());
    EXPECT_TRUE(Menu::instance().item("FileOpenModel")->enabled());
    EXPECT_TRUE(Menu::instance().item("WindowModel")->enabled());
    // The Window items follow the commands that the model window registers.
    const ModelTable* m = ModelTable::existingDefaultWindow();
    // Each of these Window items is enabled exactly when the model window has a handler for it.
    for (const char* name : {"WindowPlot", "WindowData", "WindowSection"})
        EXPECT_EQ(Menu::instance().item(name)->enabled(), m->hasMenuHandler(QLatin1String(name))) << name;
    EXPECT_TRUE(Menu::instance().item("Unitskms")->enabled());

    // The program's data folder without Help, and no Help beside the program or above its folder.
    QTemporaryDir top;
    // The resource folder points at a "program/resources" path inside an empty temporary folder,
    // so no Help folder exists anywhere near it.
    fw::setResourceFolder(QDir(top.path()).filePath("program/resources"));
    app->updateMenus();
    EXPECT_FALSE(Menu::instance().item("HelpGuide")->enabled());
    // A Help folder above the program's folder is found.
    ASSERT_TRUE(QDir(top.path()).mkpath("Help"));
    app->updateMenus();
    EXPECT_TRUE(Menu::instance().item("HelpGuide")->enabled());
    // The folder found is reported as a cleaned path.
    EXPECT_EQ(App::helpFolder(), QDir::cleanPath(QDir(top.path()).filePath("Help")));
}

TEST_F(AppTest, WindowModelShowsEveryModelWindow)
{
    app->start();
    ModelTable* first = ModelTable::existingDefaultWindow();
    auto* second = new ModelTable();
    second->open();
    second->show();
    first->hide();
    second->hide();
    // Window > Model returns false but shows both hidden model windows.
    EXPECT_FALSE(app->handleMenuItem("WindowModel"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(AppTest, FileOpenCancelledOrRejected)
{
    app->start();
    script.answerCancel();
    EXPECT_FALSE(app->_FileOpenModel_Action());
    EXPECT_EQ(modelWindows(), 1);

    // A file that is not a model is refused before any model window sees it: the existing
    // window stays as it was.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("notes.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes\n");
    file.close();
    ModelTable* existing = ModelTable::existingDefaultWindow();
    // A plain window is opened in front, so the refusal cannot depend on a model window being
    // frontmost.
    auto* other = new fw::Window();
    other->open();
    other->show();
    script.answerFile(path);
    EXPECT_FALSE(app->_FileOpenModel_Action());
    EXPECT_EQ(modelWindows(), 1);
    EXPECT_TRUE(existing->isVisible());
    // The notes file has none of the needed lines, so the message lists all four missing parts.
    EXPECT_EQ(script.asked().back().text,
              "File was missing needed parts for defining a model\n"
              "The file has no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, no "
              "\"GeophoneSpacing\" line other than 0 and no \"Layer\" line of 5 fields.");
    EXPECT_EQ(quits, 0);
}
