// Closes and keys that reach the program around a question, on X, with the real question boxes answered
// by keys as a user answers them. A busy program finds the input of a whole road queued at once: the
// answer to a box and what was typed after it, a close box clicked while a box is up.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/editnumberfield.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "support/programtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using test::Answers;
using test::programIdle;
using test::queueKey;
using test::runFor;
using test::runUntil;

class QuestionsOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        // The real boxes, answered by the keys queued below.
        usePlatformDialogs();
        model->setChanged(true);
    }

    static const QString& saveQuestion()
    {
        static const QString text =
            QStringLiteral("Do you want to save changes to the model before closing?");
        return text;
    }
};

// Escape on the quit question and Ctrl+Q typed after it, in one batch: the key reaches the box as it
// goes, and the quit is asked again after it.
TEST_F(QuestionsOnX, AQuitTypedWithTheAnswerToTheQuitQuestionIsCarriedOutAfterIt)
{
    Answers answers({[](QWidget* box) {
                         queueKey(box->windowHandle(), Qt::Key_Escape);
                         queueKey(box->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
                     },
                     [](QWidget* box) { queueKey(box->windowHandle(), Qt::Key_Escape); }});
    QMetaObject::invokeMethod(
        app.get(), [this] { app->handleMenuItem(QStringLiteral("FileQuit")); }, Qt::QueuedConnection);
    EXPECT_TRUE(runUntil([&] { return answers.asked().size() == 2 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(answers.asked(), (QStringList{saveQuestion(), saveQuestion()}));
    EXPECT_EQ(quits, 0);
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

// The dialogs shown, however briefly: a message box's text, another dialog's class.
class ShownBoxes : public QObject {
  public:
    ShownBoxes() { qApp->installEventFilter(this); }
    const QStringList& texts() const { return m_texts; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isModal()) {
            const auto* box = qobject_cast<QMessageBox*>(watched);
            m_texts << (box ? box->text() : QString::fromLatin1(watched->metaObject()->className()));
        }
        return false;
    }

  private:
    QStringList m_texts;
};

void queueKeys(QWindow* w, const std::vector<std::pair<int, Qt::KeyboardModifiers>>& keys);

// Closes a dialog left up (so that the tests after this one start clean); true when there was one.
bool closeDialogLeftUp()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog)
        dialog->reject();
    return dialog != nullptr;
}

// The close box and keys that would answer its question, in one batch: typed before the question showed,
// they answer nothing (Tab, space would be Don't Save, and the work lost). The question waits for an answer
// given once it is seen: Escape then keeps the window, with its work.
TEST_F(QuestionsOnX, KeysTypedBeforeTheSaveQuestionShowedAnswerNothing)
{
    using Keys = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
    for (const Keys& ahead : {Keys{{Qt::Key_Escape, {}}}, Keys{{Qt::Key_Tab, {}}, {Qt::Key_Space, {}}},
                              Keys{{Qt::Key_Return, {}}}, Keys{{Qt::Key_D, Qt::AltModifier}}}) {
        SCOPED_TRACE(ahead.size() == 2
                         ? "Tab, space"
                         : QKeySequence(ahead[0].first | ahead[0].second).toString().toStdString());
        model->setChanged(true);
        const ShownBoxes shown;
        bool waited = false;
        Answers answers({[&waited](QWidget* box) {
            const QPointer<QWidget> question(box);
            QTimer::singleShot(400, question, [question, &waited] {
                waited = question && question->isVisible();
                test::onceQuestionTakesKeys(question, [question] {
                    if (question)
                        queueKey(question->windowHandle(), Qt::Key_Escape);
                });
            });
        }});
        using Queue = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleCloseEvent<Queue>(model->windowHandle());
        queueKeys(model->windowHandle(), ahead);
        EXPECT_TRUE(runUntil([&] {
            return answers.asked().size() == 1 && !QApplication::activeModalWidget() && programIdle();
        }));
        EXPECT_TRUE(waited) << "a key typed before the question showed answered it";
        EXPECT_EQ(shown.texts(), QStringList{saveQuestion()});
        EXPECT_FALSE(closeDialogLeftUp());
        ASSERT_FALSE(model.isNull());
        EXPECT_TRUE(model->isVisible());
        EXPECT_TRUE(model->isChanged());
    }
}

// The close box clicked while the save question is plainly up does nothing, as Qt has it for a window a
// modal box blocks; Escape then answers the one question and keeps the window.
TEST_F(QuestionsOnX, AWindowSystemCloseDuringTheSaveQuestionIsRefused)
{
    const unsigned long window = model->winId();
    Answers answers({[window](QWidget* box) {
        test::closeAsWindowManager(window);
        const QPointer<QWidget> question(box);
        QTimer::singleShot(300, question, [question] {
            if (question)
                queueKey(question->windowHandle(), Qt::Key_Escape);
        });
    }});
    test::closeAsWindowManager(window);
    // The question answered, and the close that came during it handled: carried out afterwards, it would ask
    // again.
    EXPECT_TRUE(runUntil(
        [&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_EQ(answers.asked(), QStringList{saveQuestion()});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

// A close and Ctrl+Q that come while a paste waits on a clipboard owner that never sends its text: they
// reached the program before the paste's message showed. The close is carried out once the message is
// answered; Ctrl+Q goes to the message, as if typed once it showed, and is refused there.
TEST_F(QuestionsOnX, ACloseOrAQuitDuringTheWaitForTheClipboardMeetsTheMessage)
{
    for (const bool quitKey : {false, true}) {
        SCOPED_TRACE(quitKey ? "Ctrl+Q" : "the close box");
        quits = 0;
        model->setChanged(false);
        model->OpenDataWindow();
        QPointer<DataWindow> data = model->myDataWindow;
        ASSERT_NE(data, nullptr);
        data->bringToFront();
        // The user works in the data window: it has the keys.
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == data; }));
        fw::ListBox& table = *data->DataListBox();
        table.editCell(2, 1);
        ASSERT_NE(table.activeEditor(), nullptr);

        test::ClipboardOwner owner(test::ClipboardOwner::Answers::FormatsOnly);
        ASSERT_TRUE(owner.owns());
        if (quitKey)
            owner.quitKeyOnTextRequest(data->winId());
        else
            owner.closeOnTextRequest(data->winId());
        Answers answers({[](QWidget* box) {
            const QPointer<QWidget> message(box);
            QTimer::singleShot(300, message, [message] {
                if (message)
                    queueKey(message->windowHandle(), Qt::Key_Return);
            });
        }});
        QTest::keyClick(table.activeEditor(), Qt::Key_V, Qt::ControlModifier);
        // The message answered, and then the close carried out (or the Ctrl+Q refused): the program idle.
        EXPECT_TRUE(runUntil([&] {
            return answers.asked().size() == 1 && !QApplication::activeModalWidget() && programIdle();
        }));
        EXPECT_EQ(answers.asked(), QStringList{"The clipboard's owner did not answer; nothing was pasted."});
        EXPECT_GE(owner.textRequests(), 1);
        EXPECT_EQ(quits, 0);
        if (quitKey) {
            ASSERT_FALSE(data.isNull());
            EXPECT_TRUE(data->isVisible());
        } else {
            EXPECT_TRUE(data.isNull() || !data->isVisible()) << "the close did not follow the message";
        }
        EXPECT_FALSE(closeDialogLeftUp());
    }
}

// A click that closes the about box and About chosen again, in one batch: the box's loop has not returned
// when the second About comes. It gets a box of its own; no box runs its loop twice.
TEST_F(QuestionsOnX, AboutChosenAgainAsItsBoxClosesShowsItAgain)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings << message; });
    const QString about = QStringLiteral("AppleQuorvelModelII");
    Answers answers({[this, about](QWidget* box) {
                         QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20));
                         app->handleMenuItem(about);
                     },
                     [](QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20)); }});
    QMetaObject::invokeMethod(
        app.get(), [this, about] { app->handleMenuItem(about); }, Qt::QueuedConnection);
    EXPECT_TRUE(runUntil([&] { return answers.asked().size() == 2 && !QApplication::activeModalWidget(); }));
    qInstallMessageHandler(before);
    EXPECT_EQ(answers.asked(), (QStringList{"About Quorvel", "About Quorvel"}));
    EXPECT_FALSE(warnings.contains(QStringLiteral("QDialog::exec: Recursive call detected")));
    EXPECT_EQ(quits, 0);
}

// The text a key types: a letter's, a blank's, none for the others or with Ctrl or Alt held.
QString keyText(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    return {};
}

// The window system's keys for `w`, pressed and released, queued in this order.
void queueKeys(QWindow* w, const std::vector<std::pair<int, Qt::KeyboardModifiers>>& keys)
{
    for (const auto& [key, modifiers] : keys)
        queueKey(w, key, modifiers, keyText(key, modifiers));
}

class CommandKeysOnX : public QuestionsOnX, public ::testing::WithParamInterface<bool> {
  protected:
    bool inOneBatch() const { return GetParam(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(QuestionsOnX::SetUp());
        model->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
        // A dialog that nothing closes would hold the test in its loop: it is shut after a while, and the
        // test fails.
        QObject::connect(&m_stuck, &QTimer::timeout, [] {
            if (closeDialogLeftUp())
                ADD_FAILURE() << "a dialog stayed up";
        });
        m_stuck.start(4000);
    }

    void TearDown() override
    {
        m_stuck.stop();
        closeDialogLeftUp();
        QuestionsOnX::TearDown();
    }

  private:
    QTimer m_stuck;
};

// Ctrl+O, then Ctrl+O or Ctrl+Q while the Open dialog is up, then Escape, at an ordinary pace and in one
// batch (typed while the program was busy, before the dialog showed): one Open dialog, which the Escape
// closes; the second command key is refused; no question, and nothing left up.
TEST_P(CommandKeysOnX, ACommandKeyWhileTheOpenDialogIsUpIsRefused)
{
    for (const int second : {int(Qt::Key_O), int(Qt::Key_Q)}) {
        SCOPED_TRACE(second == Qt::Key_O ? "Ctrl+O again" : "Ctrl+Q");
        const ShownBoxes shown;
        // At an ordinary pace the keys after Ctrl+O are typed once the dialog is up, from its own loop.
        std::vector<Answers::Step> steps;
        if (!inOneBatch())
            steps.push_back([second](QWidget* box) {
                queueKey(box->windowHandle(), second, Qt::ControlModifier);
                // The second key handled (refused) in the dialog's loop before the Escape is typed.
                EXPECT_TRUE(runUntil(programIdle));
                if (QApplication::activeModalWidget() == box)
                    queueKey(box->windowHandle(), Qt::Key_Escape);
            });
        const Answers answers(std::move(steps));
        if (inOneBatch())
            queueKeys(
                model->windowHandle(),
                {{Qt::Key_O, Qt::ControlModifier}, {second, Qt::ControlModifier}, {Qt::Key_Escape, {}}});
        else
            queueKey(model->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(runUntil(
            [&] { return !shown.texts().isEmpty() && !QApplication::activeModalWidget() && programIdle(); },
            5000));
        EXPECT_EQ(shown.texts(), QStringList{"QFileDialog"});
        EXPECT_FALSE(closeDialogLeftUp()) << "a dialog was left up";
        EXPECT_EQ(quits, 0);
        ASSERT_FALSE(model.isNull());
        EXPECT_TRUE(model->isVisible());
    }
}

// With the About box or a message up: Escape, then the Window menu's Alt key and an item's letter. The keys
// after the Escape reach the box as it goes, and go on to the window as the box is gone: the item is chosen.
TEST_P(CommandKeysOnX, AnAltKeyMenuCommandRightAfterTheKeyThatAnswersABoxIsCarriedOut)
{
    for (const bool about : {true, false}) {
        SCOPED_TRACE(about ? "the About box" : "a message");
        if (model->myPlotWindow)
            model->myPlotWindow->hide();
        model->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
        const bool batch = inOneBatch();
        Answers answers({[batch](QWidget* box) {
            if (batch)
                queueKeys(box->windowHandle(),
                          {{Qt::Key_Escape, {}}, {Qt::Key_W, Qt::AltModifier}, {Qt::Key_P, {}}});
            else
                queueKey(box->windowHandle(), Qt::Key_Escape);
        }});
        QMetaObject::invokeMethod(
            app.get(),
            [this, about] {
                if (about)
                    app->handleMenuItem(QStringLiteral("AppleQuorvelModelII"));
                else
                    fw::dialogs().messageBox(QStringLiteral("Refused."));
            },
            Qt::QueuedConnection);
        if (!batch) {
            // Typed once the box is gone and the window has the keys again.
            ASSERT_TRUE(runUntil([&] {
                return answers.asked().size() == 1 && !QApplication::activeModalWidget() &&
                       QApplication::activeWindow() == model && programIdle();
            }));
            queueKey(model->windowHandle(), Qt::Key_W, Qt::AltModifier);
            ASSERT_TRUE(runUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            queueKey(QApplication::activePopupWidget()->windowHandle(), Qt::Key_P, {}, QStringLiteral("p"));
        }
        EXPECT_TRUE(runUntil([&] { return model->myPlotWindow && model->myPlotWindow->isVisible(); }, 5000))
            << "the plot window did not open";
        EXPECT_EQ(answers.asked().size(), 1);
        EXPECT_FALSE(closeDialogLeftUp());
    }
}

// Ctrl+Q while the About box is plainly up is refused; the keys after it (Escape, Tab, Tab, space, as for
// the save question) go to the box and then the window, as typed at an ordinary pace: the program runs on,
// with no question asked.
TEST_P(CommandKeysOnX, AQuitWhileTheAboutBoxIsUpIsRefused)
{
    const ShownBoxes shown;
    const bool batch = inOneBatch();
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {{Qt::Key_Q, Qt::ControlModifier},
                                                                     {Qt::Key_Escape, {}},
                                                                     {Qt::Key_Tab, {}},
                                                                     {Qt::Key_Tab, {}},
                                                                     {Qt::Key_Space, {}}};
    Answers answers({[batch, keys](QWidget* box) {
        if (batch) {
            queueKeys(box->windowHandle(), keys);
            return;
        }
        // At an ordinary pace: Ctrl+Q, then Escape once it has been refused.
        queueKeys(box->windowHandle(), {keys[0]});
        QTimer::singleShot(300, box, [box] { queueKey(box->windowHandle(), Qt::Key_Escape); });
    }});
    QMetaObject::invokeMethod(
        app.get(), [this] { app->handleMenuItem(QStringLiteral("AppleQuorvelModelII")); },
        Qt::QueuedConnection);
    if (!batch) {
        ASSERT_TRUE(
            runUntil([&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget(); }));
        // Each key typed once the window has the keys again and the key before it has been handled.
        for (std::size_t k = 2; k < keys.size(); ++k) {
            ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model && programIdle(); }));
            queueKeys(model->windowHandle(), {keys[k]});
        }
    }
    EXPECT_TRUE(runUntil(
        [&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget() && programIdle(); },
        5000));
    EXPECT_EQ(shown.texts(), QStringList{"quorvel::AboutWindow"});
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(closeDialogLeftUp());
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

INSTANTIATE_TEST_SUITE_P(AtAnOrdinaryPaceAndInOneBatch, CommandKeysOnX, ::testing::Bool(),
                         [](const auto& road) { return road.param ? "InOneBatch" : "AtAnOrdinaryPace"; });

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A box that is up once `ms` have passed since it showed: the keys typed before it did not reach it (it is
// then answered, once it takes keys, so that the test goes on).
struct StillUp {
    bool up = false;
    void after(QWidget* box, int ms, int answer = Qt::Key_Escape)
    {
        const QPointer<QWidget> shown(box);
        QTimer::singleShot(ms, shown, [this, shown, answer] {
            up = shown && shown->isVisible();
            test::onceQuestionTakesKeys(shown, [shown, answer] {
                if (shown)
                    queueKey(shown->windowHandle(), answer);
            });
        });
    }
};

// A paste waits on a clipboard owner that never sends its text; meanwhile the window manager closes the
// edited model window and Tab, space are typed. The paste's message comes first and takes the keys (they
// were typed for what was on the screen, as typed slowly); then the close asks its question, which waits:
// the keys never answer it Don't Save.
TEST_F(QuestionsOnX, KeysTypedDuringAFailedPasteGoToItsMessageNotToTheSaveQuestionAfterIt)
{
    model->bringToFront();
    ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
    QLineEdit* spacing = model->EditGeophoneSpace();
    spacing->setFocus();
    spacing->selectAll();
    ASSERT_TRUE(model->isChanged());
    const ShownBoxes shown;
    test::ClipboardOwner owner(test::ClipboardOwner::Answers::FormatsOnly);
    ASSERT_TRUE(owner.owns());
    owner.closeOnTextRequest(model->winId());
    owner.keysOnTextRequest(model->winId(), {{test::kTabKeysym, 0}, {' ', 0}});
    StillUp message;
    StillUp question;
    // A box the keys answered at once may go unseen here: each is told by its text.
    const Answers::Step answer = [&](QWidget* box) {
        const auto* asked = qobject_cast<QMessageBox*>(box);
        if (asked && asked->text() == saveQuestion())
            question.after(box, 500);
        else
            message.after(box, 600, Qt::Key_Return);
    };
    Answers answers({answer, answer});
    QTest::keyClick(spacing, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(runUntil(
        [&] { return shown.texts().size() == 2 && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_EQ(shown.texts(),
              (QStringList{"The clipboard's owner did not answer; nothing was pasted.", saveQuestion()}));
    EXPECT_FALSE(message.up) << "Tab, space did not reach the message on the screen";
    EXPECT_TRUE(question.up) << "the save question was answered by keys typed before it showed";
    EXPECT_EQ(quits, 0);
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
    EXPECT_TRUE(model->isChanged());
    EXPECT_FALSE(closeDialogLeftUp());
}

// Ctrl+O, the window manager's close of the edited model window and Escape, in one batch: the Escape closes
// the Open dialog (as typed slowly), and the close then asks its question, which waits for an answer given
// once it is seen.
TEST_F(QuestionsOnX, EscapeAfterACloseThatWaitsForTheOpenDialogClosesTheDialog)
{
    model->bringToFront();
    ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
    const ShownBoxes shown;
    StillUp question;
    // The Open dialog is up too briefly to be answered here: the question is the first box seen.
    Answers answers({[&](QWidget* box) { question.after(box, 500); }});
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    queueKeys(model->windowHandle(), {{Qt::Key_O, Qt::ControlModifier}});
    QWindowSystemInterface::handleCloseEvent<Queue>(model->windowHandle());
    queueKeys(model->windowHandle(), {{Qt::Key_Escape, {}}});
    EXPECT_TRUE(runUntil(
        [&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_EQ(shown.texts(), (QStringList{"QFileDialog", saveQuestion()}));
    EXPECT_EQ(answers.asked(), QStringList{saveQuestion()}) << "the Escape did not close the Open dialog";
    EXPECT_TRUE(question.up) << "the Escape typed before the question showed answered it";
    EXPECT_FALSE(closeDialogLeftUp());
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

// Two window manager's closes of the edited model window and Escape, in one batch: one question, asked once.
// A question asked again is answered too (Escape), so that the test ends and says so.
TEST_F(QuestionsOnX, TwoClosesOfAWindowInOneBatchAskOnce)
{
    const ShownBoxes shown;
    StillUp question;
    StillUp again;
    Answers answers({[&](QWidget* box) { question.after(box, 500); },
                     [&](QWidget* box) { again.after(box, 0); }, [&](QWidget* box) { again.after(box, 0); }});
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleCloseEvent<Queue>(model->windowHandle());
    QWindowSystemInterface::handleCloseEvent<Queue>(model->windowHandle());
    queueKeys(model->windowHandle(), {{Qt::Key_Escape, {}}});
    // The question answered and the second close handled: asked again, it would be up or seen by now.
    EXPECT_TRUE(runUntil(
        [&] { return !answers.asked().isEmpty() && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_EQ(answers.asked(), QStringList{saveQuestion()});
    EXPECT_EQ(shown.texts(), QStringList{saveQuestion()});
    EXPECT_TRUE(question.up);
    EXPECT_FALSE(closeDialogLeftUp());
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

// A menu of the data or plot window open, and the window manager closes the window: the menu goes with it,
// and nothing of it can be chosen.
TEST_F(QuestionsOnX, AWindowsOpenMenuClosesWithIt)
{
    model->setChanged(false);
    for (const bool plot : {false, true}) {
        SCOPED_TRACE(plot ? "the plot window" : "the data window");
        QPointer<fw::Window> window;
        if (plot) {
            app->handleMenuItem(QStringLiteral("WindowPlot"));
            window = model->myPlotWindow;
        } else {
            model->OpenDataWindow();
            window = model->myDataWindow;
        }
        ASSERT_FALSE(window.isNull());
        window->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == window; }));
        auto* bar = qobject_cast<QMenuBar*>(window->menuWidget());
        ASSERT_NE(bar, nullptr);
        bar->setActiveAction(bar->actions().value(0));
        ASSERT_TRUE(runUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        test::closeAsWindowManager(window->winId());
        EXPECT_TRUE(runUntil([&] { return (window.isNull() || !window->isVisible()) && programIdle(); }));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace quorvel
