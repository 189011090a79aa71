// The application's About, Help > Guide and Help > Updates commands as the running program
// reaches them: the about box with its close rules, and the help viewer on the program's Help folder.
#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/aboutbox.h"
#include "app/shell/app.h"
#include "framework/folders.h"
#include "framework/help/systembrowser.h"
#include "framework/help/unihelpengine.h"
#include "framework/help/unihelpviewer.h"
#include "framework/menubar.h"
#include "framework/scripteddialogs.h"
#include "qstringprint.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class AppCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_app = std::make_unique<App>();
        m_app->setTerminateFunction([this] { ++m_quits; });
        ModelTable::savePrefs = [] {};
        m_previousOpener = fw::setSystemBrowserOpener([this](const QUrl& url) { m_opened.push_back(url); });
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
    }
    void TearDown() override
    {
        ModelTable::savePrefs = nullptr;
        m_app->setTerminateFunction([] {});
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (fw::Window* w : std::vector<fw::Window*>(m_app->windows()))
            delete w;
        m_app.reset();
        fw::setSystemBrowserOpener(std::move(m_previousOpener));
        fw::setResourceFolder({});
    }

    std::unique_ptr<App> m_app;
    fw::ScriptedDialogs m_script;
    int m_quits = 0;
    fw::BrowserOpener m_previousOpener;
    std::vector<QUrl> m_opened;
};

} // namespace

TEST_F(AppCommandsTest, ShowsTheVersionFromTheBuildAndTheCredits)
{
    AboutWindow& box = aboutWindow();
    EXPECT_EQ(&aboutWindow(), &box); // one about box at a time
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Quorvel"));
    EXPECT_EQ(box.size(), QSize(432, 125));
    EXPECT_EQ(box.StaticText2()->text(), QStringLiteral("Quorvel " QUORVEL_VERSION));
    EXPECT_EQ(box.StaticText1()->geometry(), QRect(20, 34, 381, 115));
    EXPECT_TRUE(box.StaticText1()->text().contains(QStringLiteral("Quorvel developers")));
    box.show();
    // Both texts are written, and all of it lies inside the box.
    const QImage shot = quorvel::test::grabToPng(&box, QStringLiteral("about_box"));
    for (QLabel* label : {box.StaticText1(), box.StaticText2()}) {
        const QRect ink = quorvel::test::inkBox(shot, label->geometry());
        EXPECT_FALSE(ink.isEmpty()) << label->text().toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), box.height() - label->y())
            << "nothing of the text is cut off: " << label->text().toStdString();
    }
    box.hide();
    delete &box;
}

TEST_F(AppCommandsTest, ClosingWithNoModelWindowEndsTheProgram)
{
    EXPECT_TRUE(showAboutBox());
    ASSERT_EQ(m_script.asked().size(), 1u);
    EXPECT_EQ(m_script.asked()[0].kind, fw::ScriptedDialogs::Kind::Modal);
    EXPECT_TRUE(m_script.asked()[0].text.contains(QStringLiteral("Quorvel " QUORVEL_VERSION)));
    EXPECT_EQ(m_quits, 0) << "not inside the box's own loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_quits, 1);
}

TEST_F(AppCommandsTest, ClosingLetsTheModelWindowDecide)
{
    m_app->start();
    ModelTable* model = ModelTable::existingDefaultWindow();
    ASSERT_NE(model, nullptr);

    // Shown model window: nothing ends. The application's About command shows the box.
    EXPECT_TRUE(m_app->handleMenuItem(QStringLiteral("AppleQuorvelModelII")));
    EXPECT_EQ(m_script.asked().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_quits, 0);

    // Hidden model window behind its plot window: still running.
    fw::Window* plot = model->OpenPlotWindow();
    ASSERT_NE(plot, nullptr);
    model->setChanged(false); // the plot computed the model; nothing here is unsaved
    model->closeWindow();
    ASSERT_FALSE(model->isVisible());
    showAboutBox();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_quits, 0);

    // The plot window closed: the hidden model window is all that is left, and the program ends.
    plot->close();
    EXPECT_EQ(m_quits, 1);

    // A click in the box closes it; with a hidden model window alone, the program ends.
    TearDown();
    SetUp();
    m_quits = 0;
    m_app->start();
    ModelTable::existingDefaultWindow()->hide();
    AboutWindow& box = aboutWindow();
    box.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 100), box.mapToGlobal(QPointF(200, 100)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.StaticText1(), &press); // a click on the credits reaches the box
    EXPECT_FALSE(box.isVisible());
    QCoreApplication::processEvents(); // the quit follows once the click is over
    EXPECT_EQ(m_quits, 1);
}

TEST_F(AppCommandsTest, GuideAndUpdatesFromTheMenus)
{
    m_app->start();
    m_app->updateMenus();
    EXPECT_TRUE(m_app->menuItem(QStringLiteral("HelpGuide"))->enabled());

    EXPECT_FALSE(m_app->handleMenuItem(QStringLiteral("HelpGuide")));
    std::vector<fw::UniHelpViewer*> viewers;
    for (fw::Window* w : m_app->windows())
        if (auto* v = dynamic_cast<fw::UniHelpViewer*>(w))
            viewers.push_back(v);
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_TRUE(viewers[0]->currentFile().endsWith(QStringLiteral("/Help/004-Quorvel/001-Introduction.htm")));
    EXPECT_EQ(viewers[0]->contentsList()->currentItem()->text(0), QStringLiteral("Introduction"));
    EXPECT_EQ(viewers[0]->geometry(), QRect(50, 80, 600, 350));
    EXPECT_TRUE(m_script.asked().empty());

    EXPECT_FALSE(m_app->handleMenuItem(QStringLiteral("HelpUpdatesweb")));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].path(), QStringLiteral("/web/geophysics"));

    // Without a Help folder in either place, Guide is disabled.
    QTemporaryDir empty;
    fw::setResourceFolder(empty.path() + QStringLiteral("/resources"));
    m_app->updateMenus();
    EXPECT_FALSE(m_app->menuItem(QStringLiteral("HelpGuide"))->enabled());
}

// The help window shows the program's menu bar: its File > Print and Ctrl+P print the page shown, through
// the page setup and print dialogs as its Print button does, and the same page.
TEST_F(AppCommandsTest, HelpWindowsFilePrintAndCtrlPPrintItsPageAsItsPrintButtonDoes)
{
    m_app->start();
    m_app->handleMenuItem(QStringLiteral("HelpGuide"));
    fw::UniHelpViewer* viewer = nullptr;
    for (fw::Window* w : m_app->windows())
        if (auto* v = dynamic_cast<fw::UniHelpViewer*>(w))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    viewer->show();
    QApplication::setActiveWindow(viewer);
    QApplication::processEvents(); // the window's menu bar shows
    m_script.setPrintToImage(true);

    m_script.answerOk();
    m_script.answerPrint(300);
    viewer->printButton()->click();
    ASSERT_EQ(m_script.asked().size(), 2u);
    const QImage byButton = m_script.printedPage();
    ASSERT_FALSE(quorvel::test::inkBox(byButton, byButton.rect()).isEmpty()) << "the button printed nothing";

    // File > Print, chosen with the mouse in the help window's own bar.
    m_script.clear();
    m_script.answerPrint(300);
    auto* bar = qobject_cast<QMenuBar*>(viewer->menuWidget());
    ASSERT_NE(bar, nullptr);
    fw::MenuItem* file = viewer->menuItem(QStringLiteral("FileMenu"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->action()).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* print = viewer->menuItem(QStringLiteral("FilePrint"))->action();
    EXPECT_TRUE(print->isEnabled()) << "File > Print greyed in the help window";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    ASSERT_EQ(m_script.asked().size(), 1u) << "the page setup of the run is kept";
    EXPECT_EQ(m_script.asked()[0].kind, fw::ScriptedDialogs::Kind::Print);
    EXPECT_TRUE(m_script.printedPage() == byButton) << "not the page the button prints";

    // Ctrl+P typed in the page.
    m_script.clear();
    m_script.answerPrint(300);
    QApplication::setActiveWindow(viewer);
    viewer->page()->setFocus();
    QTest::keyClick(viewer->page(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(m_script.asked().size(), 1u);
    EXPECT_EQ(m_script.asked()[0].kind, fw::ScriptedDialogs::Kind::Print);
    EXPECT_TRUE(m_script.printedPage() == byButton) << "not the page the button prints";
}
