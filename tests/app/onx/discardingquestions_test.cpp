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
#include "support/inputqueue.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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
// Tab and Escape in one batch. The Escape (the question's Yes) came before the question showed: it answers
// nothing, and beeps; the question waits, the pick kept. Escape typed once it can be read answers Yes: five
// geophones, the pick gone.
TEST_F(DiscardingQuestionsOnX, KeysTypedBeforeTheCountQuestionShowedAnswerNothing)
{
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    giveKeysTo(data);
    fw::ListBox& picks = *data->DataListBox();
    picks.editCell(9, 1);
    ASSERT_NE(picks.activeEditor(), nullptr);
    queueKeys(data->windowHandle(), {{Qt::Key_4, {}, QStringLiteral("4")},
                                     {Qt::Key_Period, {}, QStringLiteral(".")},
                                     {Qt::Key_5, {}, QStringLiteral("5")},
                                     {Qt::Key_Return, {}, QStringLiteral("\r")}});
    ASSERT_TRUE(runUntil([&] { return !picks.isEditing() && programIdle(); }));
    ASSERT_EQ(picks.cell(9, 1), "4.5");

    giveKeysTo(model);
    QLineEdit* count = model->EditNumGeophones();
    count->setFocus();
    count->selectAll();
    // From the question's own loop: once the keys typed before it are handled, what they did; then Escape
    // once it can be read.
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
        pickAfterKeys = picks.cell(9, 1);
        if (upAfterKeys)
            test::onceQuestionTakesKeys(question, [&] {
                if (question)
                    queueKey(question->windowHandle(), Qt::Key_Escape, {}, QStringLiteral("\x1b"));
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
    // Escape typed once it could be read answered Yes.
    EXPECT_EQ(platform.beeps(), 1);
    EXPECT_EQ(model->model.numGeophone, 5);
    EXPECT_EQ(picks.rowCount(), 5);
    data->changed = false;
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
