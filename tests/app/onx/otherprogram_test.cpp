// Another program on the same display, which the user types in: the program never takes the keys from it,
// whatever it shows or closes meanwhile, and keys that other programs send it change nothing of where the
// keys go.
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/preferences/prefswindow.h"
#include "app/shell/aboutbox.h"
#include "framework/dialogs.h"
#include "support/programtest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

namespace {

// A program of its own on the program's display: one window, which takes the keys as a window manager or a
// click gives them, and counts the key presses it gets.
class OtherProgram {
  public:
    OtherProgram() : m_c(xcb_connect(test::programDisplay().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 700, 500, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(m_c, m_window);
        sync();
    }
    ~OtherProgram()
    {
        // Gone before the test goes on: the keys it had go back to no window at once.
        xcb_destroy_window(m_c, m_window);
        sync();
        xcb_disconnect(m_c);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    unsigned long window() const { return m_window; }

    // The user moves to it: the keys are its from now on.
    void takeKeys()
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
        sync();
    }

    bool hasKeys() const { return test::keyboardWindow() == m_window; }

    // The key presses it got so far.
    int presses()
    {
        sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS)
                ++m_presses;
            std::free(event);
        }
        return m_presses;
    }

    // Sends a key press and its release to `window` as a program does (the window system marks them as
    // sent); `pad` is the byte the window system passes on unread.
    void sendKey(unsigned long window, uint8_t pad = 0)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = 38; // a letter
            key.root = screen->root;
            key.event = static_cast<xcb_window_t>(window);
            key.same_screen = 1;
            key.pad0 = pad;
            char bytes[32] = {};
            std::memcpy(bytes, &key, sizeof key);
            xcb_send_event(m_c, 0, key.event, 0, bytes);
        }
        sync();
    }

  private:
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_window = 0;
    int m_presses = 0;
};

// Keys typed on the keyboard, through the window system: they go where it gives the keys.
void typeOnTheKeyboard(const char* keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("20"), QString::fromLatin1(keys)});
}

class OtherProgramOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool";
        offset = offsetHolding10();
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
    }

    // Once the program has read and done all the window system gave it, the keys are the other program's;
    // the user types for it, and once the program is idle again the keys are still the other program's, its
    // presses all reached it, and none reached the program.
    void expectTheKeysStayedWith(OtherProgram& other, int presses)
    {
        EXPECT_TRUE(test::everythingSentIsIn());
        EXPECT_TRUE(test::runUntil(test::programIdle));
        EXPECT_TRUE(other.hasKeys()) << "the keys went to window " << test::keyboardWindow();
        typeOnTheKeyboard("34");
        EXPECT_TRUE(test::everythingSentIsIn());
        EXPECT_TRUE(test::runUntil(test::programIdle));
        EXPECT_TRUE(other.hasKeys()) << "the keys went to window " << test::keyboardWindow();
        EXPECT_EQ(offset->text(), QStringLiteral("10"));
        EXPECT_EQ(other.presses(), presses + 2);
    }

    QLineEdit* offset = nullptr;
};

// A dialog of the program is up and the user moves to another program; the dialog is then closed by the
// window system (a script, a taskbar): the keys stay where the user is.
TEST_F(OtherProgramOnX, ADialogClosedWhileAnotherProgramHasTheKeysLeavesThemThere)
{
    usePlatformDialogs();
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs{
        {"a message", [] { fw::dialogs().messageBox(QStringLiteral("Illegal number of geophones")); }},
        {"the Open dialog", [] { fw::dialogs().getOpenFile({fw::FileType::textPlain()}); }},
        {"the About box", [] { showAboutBox(); }},
    };
    for (const auto& [name, show] : dialogs) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
        OtherProgram other;
        bool closed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget();
            if (closed || !up || !up->windowHandle() || !up->windowHandle()->isExposed() ||
                test::keyboardWindow() != up->winId())
                return;
            closed = true;
            other.takeKeys();
            test::closeAsWindowManager(up->winId());
        });
        look.start(20);
        show();
        EXPECT_TRUE(closed);
        expectTheKeysStayedWith(other, 0);
    }
}

// A box the program shows by itself (no key or click of the user's led to it) while the user types in
// another program: the box shows, and the keys stay with the other program.
TEST_F(OtherProgramOnX, ABoxShownWhileAnotherProgramHasTheKeysLeavesThemThere)
{
    usePlatformDialogs();
    OtherProgram other;
    other.takeKeys();
    bool shown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        answer.stop();
        shown = true;
        expectTheKeysStayedWith(other, 0);
        box->accept();
    });
    answer.start(20);
    fw::dialogs().messageBox(QStringLiteral("The clipboard's owner did not answer; nothing was pasted."));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(other.hasKeys());
}

// Clicks in the model window as a modal window of the program maps, before the program has read the map.
class ClickAsAModalMaps : public test::XEventWatch {
  public:
    explicit ClickAsAModalMaps(QWidget& in) : m_in(in) {}

    bool seen(const xcb_generic_event_t& event) override
    {
        if (clicked || (event.response_type & ~0x80) != XCB_MAP_NOTIFY)
            return false;
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || reinterpret_cast<const xcb_map_notify_event_t&>(event).window != modal->winId())
            return false;
        clicked = true;
        test::clickWithTheMouse(m_in.winId(), QPoint(20, 20));
        return false;
    }

    bool clicked = false;

  private:
    QWidget& m_in;
};

// A box the program shows by itself while another program has the keys, and the user clicks in the program's
// window just as it maps: the user turned to the program, whose box keeps the keys.
TEST_F(OtherProgramOnX, AClickInTheProgramAsABoxShowsLeavesTheKeysWithTheBox)
{
    usePlatformDialogs();
    OtherProgram other;
    other.takeKeys();
    const ClickAsAModalMaps click(*model);
    bool shown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed() || !test::programIdle())
            return;
        answer.stop();
        shown = true;
        EXPECT_EQ(test::keyboardWindow(), box->winId());
        box->accept();
    });
    answer.start(20);
    fw::dialogs().messageBox(QStringLiteral("The clipboard's owner did not answer; nothing was pasted."));
    EXPECT_TRUE(click.clicked);
    EXPECT_TRUE(shown);
    EXPECT_EQ(other.presses(), 0);
}

// Ctrl+, typed in the model window, and the user moves to another program before the program has read the
// key: the Preferences window opens, and the keys stay with the other program.
TEST_F(OtherProgramOnX, AWindowOpenedByAKeyTypedBeforeTheUserMovedOnLeavesTheKeysWhereTheUserIs)
{
    OtherProgram other;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
    other.takeKeys();
    ASSERT_TRUE(test::runUntil(
        [] { return PrefsWindow::existingInstance() && PrefsWindow::existingInstance()->isVisible(); }));
    EXPECT_TRUE(test::runUntil(test::programIdle));
    expectTheKeysStayedWith(other, 0);
    PrefsWindow::existingInstance()->close();
    EXPECT_TRUE(test::runUntil(test::programIdle));
}

// Keys that another program sends to the program's windows (to a window a dialog blocks, to the keeper's
// hidden window, bearing the keeper's mark or not) take nothing from the program the user types in.
TEST_F(OtherProgramOnX, KeysAnotherProgramSendsTakeNoKeys)
{
    usePlatformDialogs();
    QWindow* courier = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->objectName() == QLatin1String("keyCourier"))
            courier = w;
    ASSERT_NE(courier, nullptr);
    struct Row {
        const char* name;
        bool underADialog;
        uint8_t pad;
        bool toCourier;
    };
    for (const Row& row :
         {Row{"to the model window", false, 0, false},
          Row{"to the model window under a dialog", true, 0, false},
          Row{"to the hidden window", false, 0, true}, Row{"to the hidden window, marked", false, 0x51, true},
          Row{"to the model window under a dialog, marked", true, 0x51, false}}) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
        offset->setText(QStringLiteral("10"));
        OtherProgram other;
        other.takeKeys();
        const unsigned long to = row.toCourier ? courier->winId() : model->winId();
        if (row.underADialog) {
            bool sent = false;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                    return;
                look.stop();
                sent = true;
                other.sendKey(to, row.pad);
                expectTheKeysStayedWith(other, 0);
                box->accept();
            });
            look.start(20);
            fw::dialogs().messageBox(QStringLiteral("Illegal number of geophones"));
            EXPECT_TRUE(sent);
        } else {
            other.sendKey(to, row.pad);
            EXPECT_TRUE(test::runUntil(test::programIdle));
            expectTheKeysStayedWith(other, 0);
        }
        EXPECT_FALSE(fw::inputHeldBack());
    }
}

// Takes the first key that the keeper sends again before the keeper sees it, as another filter of the
// window system's events could.
class TakesOneKeySentAgain : public test::XEventWatch {
  public:
    bool seen(const xcb_generic_event_t& event) override
    {
        const int kind = event.response_type & ~0x80;
        if (taken || (event.response_type & 0x80) == 0 || (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE))
            return false;
        taken = true;
        return true;
    }

    bool taken = false;
};

// Keys typed before a message had the keys are kept for it and sent again; one of them never comes back.
// It is named lost, and the keys after it still reach the message, then the window under it.
TEST_F(OtherProgramOnX, AKeySentAgainThatNeverComesBackHoldsNothing)
{
    usePlatformDialogs();
    std::vector<std::string> dropped;
    fw::setDroppedKeyObserver(
        [&](QEvent::Type, const QKeyEvent*, const char* rule) { dropped.emplace_back(rule); });
    TakesOneKeySentAgain takes;
    bool typed = false;
    // The keys come while the message maps, before it has them: the keeper keeps them for it.
    const test::OnShow shows([&](QWidget*) {
        if (!typed) {
            typed = true;
            typeOnTheKeyboard("78");
        }
    });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Once the keys typed are in and none is held any more.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !typed || !test::everythingSentIsIn() ||
            !test::runUntil([] { return !fw::inputHeldBack(); }))
            return;
        answer.stop();
        box->accept();
    });
    answer.start(100);
    fw::dialogs().messageBox(QStringLiteral("Illegal number of geophones"));
    fw::setDroppedKeyObserver(nullptr);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(takes.taken);
    EXPECT_EQ(dropped, std::vector<std::string>{"a key sent again that never came back"});
    EXPECT_FALSE(fw::inputHeldBack());
    // Input goes on.
    typeOnTheKeyboard("9");
    EXPECT_TRUE(test::runUntil([&] { return offset->text() == QLatin1String("109") && test::programIdle(); }))
        << "the offset field holds " << offset->text().toStdString();
}

} // namespace
} // namespace quorvel
