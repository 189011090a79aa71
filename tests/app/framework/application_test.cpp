// The application object: window list, menu routing, enabling, quitting.
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/menubar.h"
#include "framework/window.h"
#include "support/dialogshown.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace quorvel;

namespace {

class TestBar : public fw::MenuBar {
  public:
    TestBar()
    {
        fw::MenuItem* file = addMenu("FileMenu", "&File", false);
        addItem(file, "FileOpenModel", "&Open File...", "Cmd+O", false);
        addItem(file, "FileSaveModel", "&Save...", "Cmd+S", false);
        addItem(file, "UntitledMenu5", "-", "", false);
        addItem(file, "FileQuit", "Quit", "Cmd+Q", true, fw::MenuItem::Kind::Quit);
        fw::MenuItem* help = addMenu("HelpMenu", "&Help", true);
        addItem(help, "HelpGuide", "&Guide...", "", true);
    }
};

class TestApp : public fw::Application {
  public:
    std::vector<QString> log;
    std::vector<QString> closed; // Event_WindowClosed: title, " shown" while visible, " others"
    bool enableOpen = true;
    void Event_WindowClosed(fw::Window& w) override
    {
        closed.push_back(w.title() + (w.isVisible() ? " shown" : "") + (windows().empty() ? "" : " others"));
    }
    void Event_EnableMenuItems() override
    {
        log.push_back("app-enable");
        if (auto* item = menuItem("FileOpenModel"))
            item->setEnabled(enableOpen);
    }
};

class TestWindow : public fw::Window {
  public:
    explicit TestWindow(std::vector<QString>* log, Kind kind = Kind::Document) : fw::Window(kind), m_log(log)
    {
    }
    bool cancelClose = false;
    bool hideOnClose = false;
    std::function<void()> onClose;
    void Event_EnableMenuItems() override
    {
        m_log->push_back(title() + "-enable");
        if (auto* item = menuItem("FileSaveModel"))
            item->setEnabled(true);
    }
    bool Event_CancelClose(bool appQuitting) override
    {
        m_log->push_back(title() + (appQuitting ? "-cancelclose-quit" : "-cancelclose"));
        if (hideOnClose && !appQuitting) {
            hide();
            return true;
        }
        return cancelClose;
    }

  protected:
    void Event_Open() override { m_log->push_back(title() + "-open"); }
    void Event_Activate() override { m_log->push_back(title() + "-activate"); }
    void Event_Deactivate() override { m_log->push_back(title() + "-deactivate"); }
    void Event_Close() override
    {
        m_log->push_back(title() + "-close");
        if (onClose)
            onClose();
    }

  private:
    std::vector<QString>* m_log;
};

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        app.setMenuBar(&bar);
        app.setTerminateFunction([this] { ++terminated; });
    }
    void TearDown() override
    {
        for (const auto& w : made)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestWindow* make(const QString& title, fw::Window::Kind kind = fw::Window::Kind::Document)
    {
        auto* w = new TestWindow(&app.log, kind);
        w->setTitle(title);
        made.push_back(w);
        return w;
    }

    TestBar bar;
    TestApp app;
    int terminated = 0;
    std::vector<QPointer<TestWindow>> made;
};

// Without a window manager nobody gives the keys back when a window goes: after a modal dialog, or after the
// active window closes, the window that was active before it is active again.
TEST_F(ApplicationTest, TheWindowActiveBeforeADialogOrAClosedWindowIsActiveAgain)
{
    TestWindow* a = make("a");
    TestWindow* b = make("b");
    a->open();
    b->open();
    a->bringToFront();
    b->bringToFront();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), b);

    // Each dialog of the platform's service, closed as soon as it is up.
    const auto closeTheDialog = [] {
        test::whenADialogShows([] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
    };
    fw::Dialogs& platform = fw::platformDialogs();
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"message box", [&] { platform.messageBox(QStringLiteral("Done.")); }},
        {"message dialog",
         [&] {
             fw::MessageDialog question;
             question.message = QStringLiteral("Save?");
             question.actionButton = QStringLiteral("Save");
             question.cancelButton = QStringLiteral("Cancel");
             platform.messageDialog(question);
         }},
        {"modal dialog of the program",
         [&] {
             QDialog dialog;
             platform.showModal(dialog);
         }},
    };
    for (const auto& [name, ask] : dialogs) {
        SCOPED_TRACE(name);
        closeTheDialog();
        ask();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), b);
    }
    // A question that follows another at once (a file's questions after its save question), asked before
    // the window system has given the keys back for the first.
    closeTheDialog();
    platform.messageBox(QStringLiteral("First."));
    closeTheDialog();
    platform.messageBox(QStringLiteral("Second."));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), b) << "after two questions in a row";

    b->closeWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), a);
    // A window that only hides when asked to close (a model window beside others) gives them back too.
    TestWindow* d = make("d");
    d->hideOnClose = true;
    d->open();
    d->bringToFront();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), d);
    EXPECT_FALSE(d->closeWindow());
    QApplication::processEvents();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), a);
    // A window closed behind the active one leaves the keys where they are.
    TestWindow* c = make("c");
    c->open();
    c->show();
    a->bringToFront();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), a);
    c->closeWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), a);
}

TEST_F(ApplicationTest, WindowListIsFrontMostFirstAndKeepsHiddenWindows)
{
    TestWindow* a = make("a");
    TestWindow* b = make("b");
    a->show();
    b->show();
    ASSERT_EQ(app.windowCount(), 2);
    EXPECT_EQ(app.window(0), b);
    EXPECT_EQ(app.frontWindow(), b);

    a->bringToFront();
    EXPECT_EQ(app.window(0), a);

    a->hide();
    EXPECT_EQ(app.windowCount(), 2) << "a hidden window stays open";
    EXPECT_EQ(app.window(0), a);
    EXPECT_EQ(app.frontWindow(), b) << "commands go to the front-most shown window";
    EXPECT_EQ(app.window(2), nullptr);
}

TEST_F(ApplicationTest, MenuCommandGoesToFrontWindowElseApplication)
{
    TestWindow* model = make("model");
    TestWindow* plot = make("plot");
    std::vector<QString> ran;
    model->addMenuHandler("FileOpenModel", [&] {
        ran.push_back("model-open");
        return true;
    });
    plot->addMenuHandler("FileSaveModel", [&] {
        ran.push_back("plot-save");
        return true;
    });
    app.addMenuHandler("FileOpenModel", [&] {
        ran.push_back("app-open");
        return false;
    });
    model->show();
    plot->show();

    EXPECT_FALSE(app.handleMenuItem("FileOpenModel")); // plot has none: the application's
    EXPECT_TRUE(app.handleMenuItem("FileSaveModel"));
    model->bringToFront();
    EXPECT_TRUE(app.handleMenuItem("FileOpenModel"));
    EXPECT_FALSE(app.handleMenuItem("FileSaveModel")) << "the hidden plot's handler is not the front one";
    EXPECT_EQ(ran, (std::vector<QString>{"app-open", "plot-save", "model-open"}));

    // A hidden front-most window does not receive commands.
    model->hide();
    ran.clear();
    app.handleMenuItem("FileOpenModel");
    EXPECT_EQ(ran, (std::vector<QString>{"app-open"}));
}

TEST_F(ApplicationTest, TriggeringTheSharedActionRoutesByName)
{
    TestWindow* w = make("w");
    int saves = 0;
    w->addMenuHandler("FileSaveModel", [&] {
        ++saves;
        return true;
    });
    w->show();
    bar.item("FileSaveModel")->setEnabled(true);
    bar.item("FileSaveModel")->action()->trigger();
    EXPECT_EQ(saves, 1);
}

TEST_F(ApplicationTest, EnablingStepResetsToAutoEnableThenAppThenFrontWindow)
{
    TestWindow* w = make("w");
    w->show();
    fw::MenuItem* open = bar.item("FileOpenModel");
    fw::MenuItem* save = bar.item("FileSaveModel");
    fw::MenuItem* guide = bar.item("HelpGuide");
    guide->setEnabled(false);
    app.log.clear();
    app.updateMenus();
    EXPECT_EQ(app.log, (std::vector<QString>{"app-enable", "w-enable"}));
    EXPECT_TRUE(open->enabled());
    EXPECT_TRUE(save->enabled());
    EXPECT_TRUE(guide->enabled()) << "AutoEnable items come back at every update";

    // An item no step enables falls back to its AutoEnable flag (off).
    app.enableOpen = false;
    app.updateMenus();
    EXPECT_FALSE(open->enabled());
    EXPECT_TRUE(bar.item("FileMenu")->enabled()) << "title items stay usable";
}

TEST_F(ApplicationTest, EnablingStepRunsAfterEveryCommandAndOnActivation)
{
    TestWindow* w = make("w");
    w->addMenuHandler("FileOpenModel", [] { return true; });
    w->show();
    app.log.clear();
    app.handleMenuItem("FileOpenModel");
    EXPECT_EQ(app.log, (std::vector<QString>{"app-enable", "w-enable"}));

    TestWindow* other = make("other");
    other->show();
    app.log.clear();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->isActiveWindow());
    EXPECT_EQ(app.window(0), w) << "the activated window comes to the front";
    EXPECT_EQ(app.log, (std::vector<QString>{"w-activate", "app-enable", "w-enable"}));

    app.log.clear();
    QApplication::setActiveWindow(other);
    EXPECT_NE(std::find(app.log.begin(), app.log.end(), "w-deactivate"), app.log.end());
    EXPECT_NE(std::find(app.log.begin(), app.log.end(), "other-activate"), app.log.end());

    // Before Qt looks up a shortcut (a Ctrl chord), the items are brought up to date, so an item
    // that became available since the last command does not swallow its shortcut.
    app.log.clear();
    QKeyEvent chord(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier, "s");
    QApplication::sendEvent(other, &chord);
    EXPECT_FALSE(app.log.empty());
    app.log.clear();
    QKeyEvent plainKey(QEvent::ShortcutOverride, Qt::Key_S, Qt::NoModifier, "s");
    QApplication::sendEvent(other, &plainKey);
    EXPECT_TRUE(app.log.empty()) << "plain typing does not run the enabling step";
}

TEST_F(ApplicationTest, MenuItemStateIsSharedByEveryWindowShowingTheBar)
{
    TestWindow* a = make("a");
    TestWindow* b = make("b");
    a->useMenuBar(&bar);
    b->useMenuBar(&bar);
    ASSERT_NE(a->menuBar(), b->menuBar()) << "each window has its own QMenuBar";

    a->menuItem("FileSaveModel")->setText("&Save Data...");
    a->menuItem("FileSaveModel")->setChecked(true);
    a->menuItem("FileOpenModel")->setVisible(false);
    EXPECT_EQ(b->menuItem("FileSaveModel")->text(), "&Save Data...");
    EXPECT_TRUE(b->menuItem("FileSaveModel")->checked());
    EXPECT_FALSE(b->menuItem("FileOpenModel")->visible());

    // Both Qt menu bars show the same action objects.
    auto actionsOf = [](QMenuBar* mb) {
        QList<QAction*> out;
        for (QAction* menu : mb->actions())
            out += menu->menu()->actions();
        return out;
    };
    EXPECT_EQ(actionsOf(a->menuBar()), actionsOf(b->menuBar()));

    // Choosing a checked entry does not flip the mark behind the handler's back.
    a->show();
    a->menuItem("FileSaveModel")->setEnabled(true);
    a->menuItem("FileSaveModel")->action()->trigger();
    EXPECT_TRUE(a->menuItem("FileSaveModel")->checked());
}

TEST_F(ApplicationTest, WindowEventsOpenCloseAndCancel)
{
    TestWindow* w = make("w");
    w->show();
    w->show();
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "w-open"), 1);

    w->cancelClose = true;
    EXPECT_FALSE(w->closeWindow());
    EXPECT_EQ(app.windowCount(), 1);

    w->cancelClose = false;
    w->onClose = [&] { app.log.push_back(QString("count-during-close=%1").arg(app.windowCount())); };
    EXPECT_TRUE(w->close()); // Qt's close goes through the same events
    EXPECT_EQ(app.windowCount(), 0);
    EXPECT_NE(std::find(app.log.begin(), app.log.end(), "count-during-close=0"), app.log.end())
        << "a closing window is out of the count when its Close event runs";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.back().isNull()) << "closed windows are deleted";
}

TEST_F(ApplicationTest, AutoQuitWhenLastCountedWindowClosesButNotForHelperWindows)
{
    app.setAutoQuit(true);
    TestWindow* doc = make("doc");
    TestWindow* helper = make("question", fw::Window::Kind::Helper);
    TestWindow* help = make("help", fw::Window::Kind::HelpViewer);
    EXPECT_EQ(app.windowCount(), 2) << "helper windows are not open windows";
    doc->show();
    help->show();
    helper->hide();

    doc->closeWindow();
    EXPECT_EQ(terminated, 0) << "the help viewer keeps the program running";
    help->closeWindow();
    EXPECT_EQ(terminated, 1) << "the hidden helper must not keep the program alive";
    EXPECT_TRUE(app.hasQuit());
}

TEST_F(ApplicationTest, HiddenDocumentWindowKeepsProgramAlive)
{
    app.setAutoQuit(true);
    TestWindow* model = make("model");
    TestWindow* plot = make("plot");
    model->hideOnClose = true;
    model->show();
    plot->show();
    EXPECT_FALSE(model->closeWindow());
    EXPECT_TRUE(model->isHidden());
    plot->closeWindow();
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(app.windowCount(), 1);
}

TEST_F(ApplicationTest, QuitAsksEveryWindowAndAnyCanCancel)
{
    TestWindow* a = make("a");
    TestWindow* b = make("b");
    a->show();
    b->show();
    a->cancelClose = true;
    app.log.clear();
    EXPECT_FALSE(app.quit());
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(app.windowCount(), 2);
    EXPECT_EQ(app.log, (std::vector<QString>{"b-cancelclose-quit", "a-cancelclose-quit"}));

    a->cancelClose = false;
    EXPECT_TRUE(app.handleMenuItem("FileQuit")) << "the quit item quits without a handler";
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(app.windowCount(), 0);
}

TEST_F(ApplicationTest, AQuitAskedForWhileTheQuitClosesTheWindowsAsksNobodyAgain)
{
    // The first window's Close handler finds the program at its end and asks it to quit, as a
    // secondary window beside a hidden main window does: the windows already asked are not asked
    // again, and the program ends once.
    TestWindow* a = make("a");
    TestWindow* b = make("b");
    a->show();
    b->show();
    bool nestedResult = false;
    b->onClose = [&] { nestedResult = app.quit(); };
    a->cancelClose = false;
    app.log.clear();
    EXPECT_TRUE(app.quit());
    EXPECT_TRUE(nestedResult) << "the quit under way is the answer";
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(app.log,
              (std::vector<QString>{"b-cancelclose-quit", "a-cancelclose-quit", "b-close", "a-close"}));
}

TEST_F(ApplicationTest, EveryClosedWindowIsReportedToTheApplication)
{
    TestWindow* help = make("help", fw::Window::Kind::HelpViewer);
    TestWindow* doc = make("doc");
    help->show();
    doc->show();
    help->closeWindow();
    EXPECT_EQ(app.closed, std::vector<QString>{"help others"}) << "once out of the list and hidden";
    app.quit();
    EXPECT_EQ(app.closed, (std::vector<QString>{"help others", "doc"}));
}

TEST_F(ApplicationTest, LastWindowAskingToQuitFromItsCloseHandler)
{
    // The last window's close handler asks the program to quit; the quit asks it once more with
    // appQuitting True and then ends the program exactly once.
    struct Last : TestWindow {
        using TestWindow::TestWindow;
        bool Event_CancelClose(bool appQuitting) override
        {
            TestWindow::Event_CancelClose(appQuitting);
            if (!appQuitting)
                fw::Application::instance()->quit();
            return false;
        }
    };
    auto* w = new Last(&app.log);
    w->setTitle("last");
    made.push_back(w);
    w->show();
    app.log.clear();
    EXPECT_TRUE(w->closeWindow());
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(app.log, (std::vector<QString>{"last-cancelclose", "last-cancelclose-quit", "last-close"}));
}

// A window manager's frame around a content rectangle fitted at the screen's edge is brought wholly onto
// the screen; one that fits is left where it is.
TEST(WindowFrame, AFramedWindowIsFittedWhollyOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QMargins openbox(1, 21, 1, 1); // title bar and one-pixel borders
    const QSize least(400, 360);
    const struct {
        QRect client, fitted;
    } cases[] = {
        {{1201, 660, 400, 360}, {1199, 639, 400, 360}}, // placed at the bottom-right corner's edges
        {{100, 100, 400, 360}, {100, 100, 400, 360}},   // inside: unchanged
        {{0, 0, 400, 360}, {1, 21, 400, 360}},          // the title bar above the screen
        {{100, 30, 500, 2000}, {100, 21, 500, 978}},    // taller than the screen: cut to it
        {{100, 30, 500, 200}, {100, 30, 500, 200}},     // below the least size the window is left as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::fitFrameOnScreen(c.client, openbox, screen, least), c.fitted)
            << c.client.x() << "," << c.client.y();
    // Without a frame, only what sticks out moves.
    EXPECT_EQ(fw::fitFrameOnScreen({1300, 700, 400, 360}, {}, screen, least), QRect(1200, 640, 400, 360));
}

} // namespace

namespace {
// A window whose whole content logs each time it is painted.
class PaintLogWindow : public fw::Window {
  public:
    PaintLogWindow(std::vector<QString>* log, const QString& name) : fw::Window(Kind::Helper)
    {
        class Content : public QWidget {
          public:
            Content(std::vector<QString>* log, QString name) : m_log(log), m_name(std::move(name)) {}

          protected:
            void paintEvent(QPaintEvent*) override { m_log->push_back(m_name); }

          private:
            std::vector<QString>* m_log;
            QString m_name;
        };
        content = new Content(log, name);
        setCentralWidget(content);
        resize(200, 150);
    }
    QWidget* content = nullptr;
};
} // namespace

// A change that every window shows leaves each window's repaint to a turn of the event loop of its own,
// so that the window system is answered between them; they come in the order they were asked for, and
// nothing is lost when a window asks again while it waits.
TEST(WindowRepaint, EachWindowRepaintsInATurnOfItsOwnInTheOrderAsked)
{
    std::vector<QString> log;
    PaintLogWindow a(&log, "a"), b(&log, "b"), c(&log, "c");
    for (auto* w : {&a, &b, &c})
        w->show();
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents();
    log.clear();

    b.content->update();
    a.content->update();
    c.content->update();
    std::vector<std::vector<QString>> turns;
    for (int k = 0; k < 6; ++k) {
        QCoreApplication::processEvents();
        turns.push_back(std::exchange(log, {}));
        if (k == 0)
            b.content->update(); // asked again while the others wait: once more, after them
    }
    const std::vector<std::vector<QString>> expected{{"b"}, {"a"}, {"c"}, {"b"}, {}, {}};
    EXPECT_EQ(turns, expected);
}
