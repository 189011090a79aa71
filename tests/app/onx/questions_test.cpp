// Closes and keys that reach the program around a question, on X, with the real question boxes answered
// by keys as a user answers them. A busy program finds the input of a whole road queued at once: the
// answer to a box and what was typed after it, a close box clicked while a box is up.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "support/programtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::Answers;
using test::queueKey;
using test::runFor;
using test::runUntil;

class QuestionsOnX : public test::ProgramTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The real boxes, answered by the keys queued below.
        fw::setDialogs(&fw::platformDialogs());
        model->setChanged(true);
    }

    void TearDown() override
    {
        fw::setDialogs(&script);
        if (model)
            model->setChanged(false);
        if (model && model->myDataWindow)
            model->myDataWindow->changed = false;
        ProgramTest::TearDown();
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

// The texts of the message boxes shown, however briefly.
class ShownBoxes : public QObject {
  public:
    ShownBoxes() { qApp->installEventFilter(this); }
    const QStringList& texts() const { return m_texts; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto* box = qobject_cast<QMessageBox*>(watched))
                m_texts << box->text();
        return false;
    }

  private:
    QStringList m_texts;
};

// The close box and Escape in one batch: the close's question comes before the key, which answers it.
TEST_F(QuestionsOnX, EscapeRightAfterTheCloseBoxAnswersTheQuestionItAsks)
{
    const ShownBoxes shown;
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleCloseEvent<Queue>(model->windowHandle());
    queueKey(model->windowHandle(), Qt::Key_Escape);
    // A question the Escape missed stays up: shut after a while, so that the test ends.
    bool missed = false;
    QTimer shut;
    QObject::connect(&shut, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            missed = true;
            box->close();
        }
    });
    shut.start(3000);
    EXPECT_TRUE(runUntil([&] { return !shown.texts().isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(missed) << "the Escape did not reach the question";
    EXPECT_EQ(shown.texts(), QStringList{saveQuestion()});
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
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
    EXPECT_TRUE(runUntil([&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget(); }));
    runFor(500);
    EXPECT_EQ(answers.asked(), QStringList{saveQuestion()});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
}

// A close and Ctrl+Q that reach the program while the message of a paste whose owner never sent its text
// is up (they came during the wait) are refused, as input for a window that a box blocks: once the message
// is answered the window stays and the program runs on.
TEST_F(QuestionsOnX, ACloseOrAQuitThatReachesTheProgramWhileAMessageIsUpIsRefused)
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
        EXPECT_TRUE(
            runUntil([&] { return answers.asked().size() == 1 && !QApplication::activeModalWidget(); }));
        runFor(500);
        EXPECT_EQ(answers.asked(), QStringList{"The clipboard's owner did not answer; nothing was pasted."});
        EXPECT_GE(owner.textRequests(), 1);
        EXPECT_EQ(quits, 0);
        ASSERT_FALSE(data.isNull());
        EXPECT_TRUE(data->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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

} // namespace
} // namespace quorvel
