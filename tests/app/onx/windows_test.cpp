// Windows opened or shown again by a menu command come to the front, on X: the one the last command named
// has the keys and heads the window list, whatever window the command before opened. A window brought to the
// front is Qt's active window, also when the window system gave it the keys long before.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/editnumberfield.h"
#include "support/menuclicks.h"
#include "support/programtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {
namespace {

using WindowsOnX = test::ProgramOnX;

struct Command {
    const char* menu;
    const char* item;
};

// The window a command names: the one it opens, or shows again.
fw::Window* windowOf(ModelTable& m, const Command& c)
{
    const QString item = QLatin1String(c.item);
    if (item == QLatin1String("WindowPlot"))
        return m.myPlotWindow;
    if (item == QLatin1String("WindowSection"))
        return m.mySectionWindow;
    if (item == QLatin1String("WindowData"))
        return m.myDataWindow;
    if (item == QLatin1String("WindowModel"))
        return &m;
    return PrefsWindow::existingInstance();
}

// The command chosen with the mouse in the front window's menu bar; then the window system has its say
// until the window the command named has the keys, or for a second.
fw::Window* choose(App& app, ModelTable& m, const Command& c)
{
    fw::Window* front = app.frontWindow();
    // A window without a bar of its own (the preferences) uses the model window's.
    if (test::barOf(front) == nullptr || !front->isVisible())
        front = &m;
    test::choose(test::openMenu(front, QLatin1String(c.menu)), QLatin1String(c.item));
    fw::Window* named = windowOf(m, c);
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != named && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return named;
}

TEST_F(WindowsOnX, TheWindowACommandOpensOrShowsAgainComesToTheFront)
{
    const Command plot{"WindowMenu", "WindowPlot"}, section{"WindowMenu", "WindowSection"},
        data{"WindowMenu", "WindowData"}, prefs{"EditMenu", "EditPreferences"},
        modelWindow{"WindowMenu", "WindowModel"};
    // Each command after the first, in turn: a new window after another new one, a window shown
    // again while another is in front.
    for (const Command& c : {plot, section, data, prefs, plot, section, modelWindow, data}) {
        SCOPED_TRACE(c.item);
        const QPointer<fw::Window> named = choose(*app, *model, c);
        ASSERT_FALSE(named.isNull());
        EXPECT_TRUE(named->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), named.data());
        EXPECT_EQ(app->frontWindow(), named.data());
    }
}

// Qt was told that another window had the keys (as the program tells it at once, before the window system
// does), and that window went before the window system heard of it: the model window still has the keys
// there, and Qt has no active window. Brought to the front, the model window is Qt's active window again
// (the window system tells Qt nothing of a window that has its keys already).
TEST_F(WindowsOnX, TheWindowThatHasTheKeysIsActiveAgainOnceBroughtToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
    auto* other = new QWidget;
    other->show();
    ASSERT_TRUE(test::runUntil([&] { return other->windowHandle() && other->windowHandle()->isExposed(); }));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(other);
    QT_WARNING_POP
    delete other;
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ASSERT_EQ(test::keyboardWindow(), model->winId());

    model->bringToFront();
    EXPECT_TRUE(test::runUntil([&] { return QApplication::activeWindow() == model; }));
    EXPECT_EQ(test::keyboardWindow(), model->winId());
}

// Runs `act` once, as its window has just left the screen (before the window's own handling of its hide).
class OnceHidden : public QObject {
  public:
    OnceHidden(QWidget& window, std::function<void()> act) : m_act(std::move(act))
    {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && m_act)
            std::exchange(m_act, nullptr)();
        return false;
    }

  private:
    std::function<void()> m_act;
};

// The data window, which has the keys, closed by the window system; a key typed on the keyboard the moment
// it has left the screen reaches the model window, which has the keys next: the window system gives them to
// no window of the program meanwhile.
TEST_F(WindowsOnX, AKeyTypedAsTheWindowWithTheKeysLeavesTheScreenReachesTheWindowUnderIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool";
    QLineEdit* offset = offsetHolding10();
    model->OpenDataWindow();
    const QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NO_FATAL_FAILURE(giveKeysTo(data));

    const OnceHidden typed(*data, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("7")});
    });
    test::closeAsWindowManager(data->winId());
    EXPECT_TRUE(test::runUntil([&] { return offset->text() == QLatin1String("107") && test::programIdle(); }))
        << "the offset field holds " << offset->text().toStdString();
    EXPECT_TRUE(data.isNull() || !data->isVisible());
    EXPECT_EQ(test::keyboardWindow(), model->winId());
}

// The program has not read the window system's news that the keys went to `window` (as a busy program has not
// yet): Qt goes on taking them for where they were.
class KeysNewsUnread : public test::XEventWatch {
  public:
    bool seen(const xcb_generic_event_t& event) override
    {
        return window != 0 && (event.response_type & ~0x80) == XCB_FOCUS_IN &&
               reinterpret_cast<const xcb_focus_in_event_t&>(event).event == window;
    }

    unsigned long window = 0;
};

// A message over the model window has the keys in the window system, and the program has not heard of it
// yet; the message answered, a key typed on the keyboard the moment it has left the screen reaches the
// model window under it.
TEST_F(WindowsOnX, AKeyTypedAsABoxWithTheKeysLeavesTheScreenReachesTheWindowUnderIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool";
    usePlatformDialogs();
    QLineEdit* offset = offsetHolding10();
    ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));

    KeysNewsUnread unread;
    std::unique_ptr<OnceHidden> typed;
    bool boxHadKeys = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxHadKeys = test::runUntil([&] { return test::keyboardWindow() == box->winId(); });
        typed = std::make_unique<OnceHidden>(*box, [] {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("7")});
        });
        box->accept();
    });
    const test::OnShow shows([&](QWidget* box) {
        unread.window = box->winId();
        answer.start(0);
    });
    fw::dialogs().messageBox(QStringLiteral("Illegal number of geophones"));
    EXPECT_TRUE(boxHadKeys) << "the window system never gave the box the keys";
    EXPECT_TRUE(test::runUntil([&] { return offset->text() == QLatin1String("107") && test::programIdle(); }))
        << "the offset field holds " << offset->text().toStdString();
    EXPECT_EQ(test::keyboardWindow(), model->winId());
}

} // namespace
} // namespace quorvel
