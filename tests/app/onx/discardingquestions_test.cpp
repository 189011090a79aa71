// The questions whose answer can discard work (the save question of a close or a quit, the question before a
// file is replaced, the question before fewer geophones drop picks), on X with the real boxes: no key that
// reached one before a person could have read it answers it, each such key beeps, and keys typed once it
// can be read answer it as its buttons say. Also: a menu command that reaches its action while a box is up.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/editnumberfield.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/window.h"
#include "support/handclock.h"
#include "support/inputqueue.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using test::programIdle;
using test::queueKey;
using test::runUntil;

struct Key {
    int code;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

void queueKeys(QWindow* window, const std::vector<Key>& keys)
{
    for (const Key& k : keys)
        queueKey(window, k.code, k.modifiers, k.text);
}

// What a box asks: a message box's text, the program's question box's.
QString textOf(const QWidget* box)
{
    if (const auto* message = qobject_cast<const QMessageBox*>(box))
        return message->text();
    if (const auto* question = qobject_cast<const AlertWindow*>(box))
        return question->StaticText1()->text();
    return {};
}

using test::OnShow;

// A person's steps, each taken from the event loop that runs (a question's own) once its condition holds.
class Steps : public QObject {
  public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> take;
    };
    explicit Steps(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_look, &QTimer::timeout, this, [this] {
            if (done() || !m_steps[m_next].ready())
                return;
            m_steps[m_next++].take();
        });
        m_look.start(10);
    }
    bool done() const { return m_next == m_steps.size(); }

  private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_look;
};

class DiscardingQuestionsOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        ASSERT_TRUE(m_files.isValid());
        usePlatformDialogs();
        giveKeysTo(model);
    }

    static QWidget* boxUp()
    {
        QWidget* box = QApplication::activeModalWidget();
        return box && box->isVisible() && !qobject_cast<QFileDialog*>(box) ? box : nullptr;
    }

    QString file(const QString& name) const { return m_files.filePath(name); }

    // Geophone 10's forward time typed as 4.5 in the data window (unsaved); then the model window has the
    // keys, its count field the focus, with its text selected. The table of picks.
    fw::ListBox* pickTypedThenCountField()
    {
        model->OpenDataWindow();
        QPointer<DataWindow> data = model->myDataWindow;
        EXPECT_NE(data, nullptr);
        if (!data)
            return nullptr;
        giveKeysTo(data);
        fw::ListBox& picks = *data->DataListBox();
        picks.editCell(9, 1);
        EXPECT_NE(picks.activeEditor(), nullptr);
        queueKeys(data->windowHandle(), {{Qt::Key_4, {}, QStringLiteral("4")},
                                         {Qt::Key_Period, {}, QStringLiteral(".")},
                                         {Qt::Key_5, {}, QStringLiteral("5")},
                                         {Qt::Key_Return, {}, QStringLiteral("\r")}});
        EXPECT_TRUE(runUntil([&] { return !picks.isEditing() && programIdle(); }));
        EXPECT_EQ(picks.cell(9, 1), "4.5");
        giveKeysTo(model);
        QLineEdit* count = model->EditNumGeophones();
        count->setFocus();
        count->selectAll();
        return &picks;
    }

    // The box up has the keys, as Qt and the window system tell, and all that came before is handled.
    static bool boxHasTheKeys()
    {
        QWidget* box = boxUp();
        return box && QApplication::activeWindow() == box && test::keyboardWindow() == box->winId() &&
               programIdle();
    }

  private:
    QTemporaryDir m_files;
};

// ---- keys that reach a question soon after it shows ----

enum class Asked { CloseOfTheWindow, Quit, ReplaceOfAFile };

struct SoonAfter {
    Asked asked;
    int afterMs;           // after the question shows
    std::vector<Key> keys; // the answer that discards: Don't Save, or Replace
    const char* name;
};

void PrintTo(const SoonAfter& road, std::ostream* out)
{
    *out << road.name;
}

class KeysSoonAfterAQuestionOnX : public DiscardingQuestionsOnX,
                                  public ::testing::WithParamInterface<SoonAfter> {};

// The edited model closed by the window system, quit with Ctrl+Q, or saved as a file that exists; the keys of
// the answer that discards (Don't Save, Replace) typed a few milliseconds after the question showed: they
// answer nothing, one beep for each key pressed, and the question waits with the work kept. The same keys
// typed once it can be read answer it: the program quits, or the file is replaced.
TEST_P(KeysSoonAfterAQuestionOnX, AnswerNothingAndTheSameKeysAnswerItOnceItCanBeRead)
{
    const SoonAfter& road = GetParam();
    model->setChanged(true);
    const QString existing = file(QStringLiteral("survey.txt"));
    {
        QFile out(existing);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("kept\n");
    }
    const auto contents = [&] {
        QFile in(existing);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };

    // From the question's own loop: the keys typed soon after it shows; once they are handled, what they did;
    // then the same keys once it can be read.
    QPointer<QWidget> question;
    bool typed = false;
    bool handled = false;
    bool upAfterKeys = false;
    int beepsAfterKeys = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!typed || !programIdle())
            return;
        look.stop();
        handled = true;
        upAfterKeys = question && question->isVisible();
        beepsAfterKeys = platform.beeps();
        if (upAfterKeys)
            test::onceQuestionTakesKeys(question, [&] {
                if (question)
                    queueKeys(question->windowHandle(), road.keys);
            });
    });
    const OnShow soon([&](QWidget* box) {
        if (question)
            return;
        question = box;
        QTimer::singleShot(road.afterMs, box, [&, box] {
            queueKeys(box->windowHandle(), road.keys);
            typed = true;
            look.start(10);
        });
    });
    // The save dialog, when one shows: the existing file's path typed, and Return.
    QTimer nameTyper;
    QObject::connect(&nameTyper, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        nameTyper.stop();
        std::vector<Key> keys{{Qt::Key_A, Qt::ControlModifier, {}}};
        for (const QChar c : existing)
            keys.push_back({c.toUpper().unicode(), {}, QString(c)});
        keys.push_back({Qt::Key_Return, {}, QStringLiteral("\r")});
        queueKeys(dialog->windowHandle(), keys);
    });
    switch (road.asked) {
    case Asked::CloseOfTheWindow:
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            model->windowHandle());
        break;
    case Asked::Quit:
        queueKey(model->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        break;
    case Asked::ReplaceOfAFile:
        nameTyper.start(20);
        queueKey(model->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        break;
    }
    // The question answered (by the keys typed soon after it showed, or by those typed once it could be
    // read), and all it led to.
    ASSERT_TRUE(runUntil([&] { return handled && !QApplication::activeModalWidget() && programIdle(); }))
        << (question ? "the question was not answered" : "no question showed");
    EXPECT_TRUE(upAfterKeys) << "keys typed soon after the question showed answered it";
    EXPECT_EQ(beepsAfterKeys, int(road.keys.size())) << "a beep for each key refused";
    EXPECT_EQ(platform.beeps(), int(road.keys.size())) << "keys typed once the question could be read beeped";
    if (road.asked == Asked::ReplaceOfAFile) {
        EXPECT_NE(contents(), "kept\n") << "the file was not replaced";
        EXPECT_EQ(quits, 0);
    } else {
        EXPECT_EQ(quits, 1) << "Don't Save did not quit";
    }
    if (!upAfterKeys) {
        // Answered too soon: a file replaced soon after its question showed, the work lost.
        EXPECT_EQ(contents(), "kept\n");
        EXPECT_EQ(quits, 0);
    }
}

const Key kTab{Qt::Key_Tab, {}, QStringLiteral("\t")};
const Key kBacktab{Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t")};
const Key kSpace{Qt::Key_Space, {}, QStringLiteral(" ")};
const Key kRight{Qt::Key_Right, {}, {}};
const Key kAltY{Qt::Key_Y, Qt::AltModifier, {}};

INSTANTIATE_TEST_SUITE_P(
    SaveAndReplaceQuestions, KeysSoonAfterAQuestionOnX,
    ::testing::Values(SoonAfter{Asked::CloseOfTheWindow, 5, {kTab, kSpace}, "CloseThenTabSpaceAfter5ms"},
                      SoonAfter{Asked::CloseOfTheWindow, 50, {kTab, kSpace}, "CloseThenTabSpaceAfter50ms"},
                      SoonAfter{Asked::Quit, 5, {kRight, kSpace}, "QuitThenRightSpaceAfter5ms"},
                      SoonAfter{Asked::Quit, 50, {kRight, kSpace}, "QuitThenRightSpaceAfter50ms"},
                      SoonAfter{
                          Asked::ReplaceOfAFile, 50, {kBacktab, kSpace}, "ReplaceThenShiftTabSpaceAfter50ms"},
                      SoonAfter{Asked::ReplaceOfAFile, 5, {kAltY}, "ReplaceThenAltYAfter5ms"}),
    [](const ::testing::TestParamInfo<SoonAfter>& road) { return std::string(road.param.name); });

// ---- the question before fewer geophones drop picks ----

const QString kCountQuestion = QStringLiteral(
    "Changing number of geophones will remove some unsaved data.  Proceed without saving data?");

// Geophone 10's forward time typed as 4.5 in the data window; then, in the model window's count field, `5`,
// Tab and Escape in one batch. The Escape came before the question showed: it answers nothing, and beeps; the
// question waits, the pick kept. Tab and space typed once it can be read answer Yes: five geophones, the pick
// gone.
TEST_F(DiscardingQuestionsOnX, KeysTypedBeforeTheCountQuestionShowedAnswerNothing)
{
    fw::ListBox* picks = pickTypedThenCountField();
    ASSERT_NE(picks, nullptr);
    // From the question's own loop: once the keys typed before it are handled, what they did; then Tab and
    // space once it can be read.
    QPointer<QWidget> question;
    bool handled = false;
    bool upAfterKeys = false;
    int beepsAfterKeys = -1;
    QString pickAfterKeys;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!programIdle())
            return;
        look.stop();
        handled = true;
        upAfterKeys = question && question->isVisible();
        beepsAfterKeys = platform.beeps();
        pickAfterKeys = picks->cell(9, 1);
        if (upAfterKeys)
            test::onceQuestionTakesKeys(question, [&] {
                if (question)
                    queueKeys(question->windowHandle(), {{Qt::Key_Tab, {}, QStringLiteral("\t")},
                                                         {Qt::Key_Space, {}, QStringLiteral(" ")}});
            });
    });
    const OnShow asked([&](QWidget* box) {
        if (question)
            return;
        question = box;
        look.start(10);
    });
    queueKeys(model->windowHandle(), {{Qt::Key_5, {}, QStringLiteral("5")},
                                      {Qt::Key_Tab, {}, QStringLiteral("\t")},
                                      {Qt::Key_Escape, {}, QStringLiteral("\x1b")}});
    ASSERT_TRUE(runUntil([&] { return handled && !QApplication::activeModalWidget() && programIdle(); }))
        << (question ? "the question was not answered" : "no question showed");
    EXPECT_EQ(textOf(question), kCountQuestion);
    EXPECT_TRUE(upAfterKeys) << "the Escape typed before the question showed answered it";
    EXPECT_EQ(beepsAfterKeys, 1) << "a beep for the key refused";
    EXPECT_EQ(pickAfterKeys, "4.5");
    // Tab and space typed once it could be read answered Yes.
    EXPECT_EQ(platform.beeps(), 1);
    EXPECT_EQ(model->model.numGeophone, 5);
    EXPECT_EQ(picks->rowCount(), 5);
}

// The count lowered to 5 with the pick unsaved; at the question, read for a second and a half, the person
// backs out of it: Escape, or the window system's close of the question. Either answers No: the count stays
// 10, the pick is kept, and nothing beeps.
class BackingOutOfTheCountQuestionOnX : public DiscardingQuestionsOnX,
                                        public ::testing::WithParamInterface<bool> {};

TEST_P(BackingOutOfTheCountQuestionOnX, KeepsThePicks)
{
    const bool escape = GetParam();
    test::HandClock clock;
    fw::ListBox* picks = pickTypedThenCountField();
    ASSERT_NE(picks, nullptr);
    // From the question's own loop, once it has the keys.
    QString asked;
    const Steps person({{boxHasTheKeys, [&] {
                             QWidget* question = boxUp();
                             asked = textOf(question);
                             clock.advance(1500);
                             if (escape)
                                 queueKey(question->windowHandle(), Qt::Key_Escape, {},
                                          QStringLiteral("\x1b"));
                             else
                                 test::closeAsWindowManager(question->winId());
                         }}});
    queueKeys(model->windowHandle(),
              {{Qt::Key_5, {}, QStringLiteral("5")}, {Qt::Key_Tab, {}, QStringLiteral("\t")}});
    ASSERT_TRUE(runUntil([&] {
        return person.done() && !QApplication::activeModalWidget() && programIdle();
    })) << (person.done() ? "the question was not answered" : "no question had the keys");
    EXPECT_EQ(asked, kCountQuestion);
    EXPECT_EQ(model->model.numGeophone, 10);
    EXPECT_EQ(model->EditNumGeophones()->text(), "10");
    EXPECT_EQ(picks->rowCount(), 10);
    EXPECT_EQ(picks->cell(9, 1), "4.5");
    EXPECT_EQ(platform.beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(EscapeAndClose, BackingOutOfTheCountQuestionOnX, ::testing::Bool(),
                         [](const auto& road) { return road.param ? "Escape" : "WindowSystemsClose"; });

// ---- a click that reaches a question as it maps ----

// Clicks the left button at `global` through the X server (the pointer moved there first), as a person's
// click reaches the window there: with the server before this returns, and with the program once it reads it.
bool clickThroughTheServer(QPoint global)
{
    QProcess person;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(test::programDisplay()));
    person.setProcessEnvironment(environment);
    person.start(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
    return person.waitForFinished(5000) && person.exitCode() == 0;
}

// Calls `mapped` once, the first time a modal box's window is on the screen (its first expose).
class OnMapped : public QObject {
  public:
    explicit OnMapped(std::function<void(QWidget*)> mapped) : m_mapped(std::move(mapped))
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType() || m_done)
            return false;
        QWidget* box = QApplication::activeModalWidget();
        if (box && box->windowHandle() == watched && static_cast<QWindow*>(watched)->isExposed()) {
            m_done = true;
            m_mapped(box);
        }
        return false;
    }

  private:
    std::function<void(QWidget*)> m_mapped;
    bool m_done = false;
};

QList<QAbstractButton*> buttonsOf(const QWidget* box)
{
    return box ? box->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
}

// The shot offset edited, and the window system's close of the model window; the pointer where the save
// question's Don't Save shows, and one click there as the question maps (with the server before the program
// reads anything more). The click answers nothing: the question stays up, its buttons disabled, the edit
// kept. Once it can be read its buttons are enabled, and the same click answers Don't Save: the program
// quits.
TEST_F(DiscardingQuestionsOnX, AClickAsTheSaveQuestionMapsAnswersNothingUntilItCanBeRead)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool";
    test::HandClock clock;
    QLineEdit* offset = model->EditShotOffset();
    offset->setText(QStringLiteral("12"));
    model->EditShotOffset_LostFocus();
    ASSERT_TRUE(model->isChanged());
    const double edited = model->model.shotOffset;

    QPoint dontSave;
    bool clicked = false;
    const OnMapped mapped([&](QWidget* box) {
        for (QAbstractButton* button : buttonsOf(box))
            if (button->text() == QLatin1String("Don't Save"))
                dontSave = button->mapToGlobal(button->rect().center());
        clicked = !dontSave.isNull() && clickThroughTheServer(dontSave);
    });
    // From the question's own loop: what the click did once it is handled; then, once the question has had
    // the keys for its reading time, the buttons, and the same click.
    QPointer<QWidget> question;
    QString asked;
    bool upAfterClick = false;
    bool keptAfterClick = false;
    int enabledAfterClick = -1;
    int enabledOnceRead = -1;
    const auto enabledButtons = [&] {
        const QList<QAbstractButton*> buttons = buttonsOf(question);
        return int(std::count_if(buttons.begin(), buttons.end(),
                                 [](const QAbstractButton* b) { return b->isEnabled(); }));
    };
    const Steps person({{[&] { return clicked && programIdle(); },
                         [&] {
                             question = boxUp();
                             upAfterClick = question != nullptr;
                             asked = textOf(question);
                             keptAfterClick = quits == 0 && model && model->isVisible() &&
                                              model->isChanged() && model->model.shotOffset == edited;
                             enabledAfterClick = enabledButtons();
                         }},
                        {[&] { return !question || boxHasTheKeys(); },
                         [&] {
                             if (!question)
                                 return;
                             clock.advance(fw::questionReadingMs());
                             enabledOnceRead = enabledButtons();
                             clickThroughTheServer(dontSave);
                         }}});
    test::closeAsWindowManager(model->winId());
    ASSERT_TRUE(runUntil([&] {
        return person.done() && !QApplication::activeModalWidget() && programIdle();
    })) << (dontSave.isNull() ? "no Don't Save showed" : "the question was not answered");
    EXPECT_TRUE(upAfterClick) << "the click as the question mapped answered it";
    EXPECT_EQ(asked, QStringLiteral("Do you want to save changes to the model before closing?"));
    EXPECT_TRUE(keptAfterClick) << "the edit was lost";
    EXPECT_EQ(enabledAfterClick, 0) << "buttons could be pressed before the question could be read";
    EXPECT_EQ(enabledOnceRead, 3) << "buttons could not be pressed once the question could be read";
    EXPECT_EQ(quits, 1) << "Don't Save clicked once the question could be read did not quit";
    EXPECT_EQ(platform.beeps(), 0);
}

// ---- the keys once a question's answer closes the window ----

// The data window, with a pick typed, closed by the window system; its save question answered Don't Save by a
// person (Tab, space, through the X server once it can be read), who then types 1234 at a typist's speed,
// the pointer away from the program's windows: the model window under it has the keys once the data window
// is gone, and 1234 goes on the end of the shot offset field that had them there.
TEST_F(DiscardingQuestionsOnX, KeysTypedAfterDontSaveClosedAWindowReachTheWindowUnderIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool";
    QLineEdit* offset = offsetHolding10();
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    giveKeysTo(data);
    data->changed = true;

    QProcess person;
    bool asked = false;
    bool answering = false;
    const OnShow shows([&](QWidget* box) {
        if (asked)
            return;
        asked = true;
        test::onceQuestionTakesKeys(box, [&] {
            person.start(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QStringLiteral("1919"), QStringLiteral("1199"),
                          QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space"),
                          QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                          QStringLiteral("1234")});
            answering = true;
        });
    });
    test::closeAsWindowManager(data->winId());
    ASSERT_TRUE(runUntil([&] { return answering; })) << (asked ? "never answered" : "no question showed");
    EXPECT_TRUE(runUntil([&] { return person.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(runUntil([&] { return offset->text() == QLatin1String("101234") && programIdle(); }))
        << "the offset field holds " << offset->text().toStdString();
    EXPECT_TRUE(data.isNull() || !data->isVisible()) << "Don't Save did not close the data window";
    EXPECT_EQ(test::keyboardWindow(), model->winId());
    EXPECT_EQ(QApplication::focusWidget(), offset);
    EXPECT_EQ(platform.beeps(), 0);
}

// ---- a command that reaches its menu item while a box is up ----

// A message box up over the model window; the Window menu's Plot item is triggered then (as a key or click
// that Qt took for the window before the box had the keys would trigger it): the command does not run
// inside the box's loop, and beeps. The box answered, nothing else happened.
TEST_F(DiscardingQuestionsOnX, AMenuCommandTriggeredWhileABoxIsUpIsRefusedWithABeep)
{
    model->setChanged(false);
    fw::MenuItem* plot = model->menuItem(QStringLiteral("WindowPlot"));
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->action(), nullptr);
    bool plotOpenedInside = true;
    int beepsInside = -1;
    const OnShow shown([&](QWidget* box) {
        QTimer::singleShot(0, box, [&, box] {
            plot->action()->trigger();
            plotOpenedInside = model->myPlotWindow && model->myPlotWindow->isVisible();
            beepsInside = platform.beeps();
            test::onceQuestionTakesKeys(box, [box] { queueKey(box->windowHandle(), Qt::Key_Return); });
        });
    });
    QMetaObject::invokeMethod(
        app.get(), [] { fw::dialogs().messageBox(QStringLiteral("Refused.")); }, Qt::QueuedConnection);
    EXPECT_TRUE(
        runUntil([&] { return beepsInside >= 0 && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_FALSE(plotOpenedInside) << "the command ran inside the box's loop";
    EXPECT_EQ(beepsInside, 1);
    EXPECT_TRUE(!model->myPlotWindow || !model->myPlotWindow->isVisible()) << "the command ran after the box";
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace quorvel
