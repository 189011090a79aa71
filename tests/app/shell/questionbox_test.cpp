// The question box, the numeric field and the dialog button.
#include "app/shell/alertwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/scripteddialogs.h"
#include "support/dialogshown.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {
void ask(const QString& text, const QString& okCaption, const QString& cancelCaption)
{
    AlertWindow& a = AlertWindow::instance();
    a.StaticText1()->setText(text);
    a.cancelButton()->setText(cancelCaption);
    a.OKButton()->setText(okCaption);
    a.ShowModal();
}
} // namespace

TEST(AlertWindow, AnswersFollowTheButtonPressedAndCaptionsAreTheCallers)
{
    fw::ScriptedDialogs script;
    AlertWindow& a = AlertWindow::instance();
    EXPECT_EQ(&a, &AlertWindow::instance());

    script.answerButton("Yes");
    ask("Change the spread to the file's?", "Yes", "No");
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(a.isHidden());

    script.answerButton("Yes"); // the geophone-count question puts "Yes" on the left button
    ask("Drop the observed times?", "No", "Yes");
    EXPECT_FALSE(a.ok);

    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].text, "Drop the observed times?");
    EXPECT_EQ(script.asked()[1].buttons, (QStringList{"No", "Yes"})) << "OK on the right, cancel on its left";
    EXPECT_TRUE(script.unanswered().empty());

    // The right-hand button sits right of the left one.
    EXPECT_GT(a.OKButton()->geometry().left(), a.cancelButton()->geometry().right());
}

TEST(AlertWindow, OneButtonNoticeThenTwoButtonsAgain)
{
    fw::ScriptedDialogs script;
    AlertWindow& a = AlertWindow::instance();
    a.StaticText1()->setText(
        "Some of the lines predicted by the current model will not show on the current plot.");
    a.cancelButton()->hide();
    a.OKButton()->setText("OK");
    script.answerButton("OK");
    a.ShowModal();
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(script.asked()[0].buttons, QStringList{"OK"});
    a.cancelButton()->show();

    script.answerButton("No");
    ask("Another question?", "Yes", "No");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(script.asked()[1].buttons, (QStringList{"Yes", "No"}));
}

TEST(AlertWindow, EscapeAndCloseBoxCountAsCancel)
{
    AlertWindow& a = AlertWindow::instance();
    a.ok = true;
    a.reject(); // what Escape and the close box do
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.isHidden());
    EXPECT_TRUE(a.OKButton()->isDefault()) << "Return presses OK";

    a.OKButton_Action();
    EXPECT_TRUE(a.ok);
}

TEST(AlertWindow, ShowsTheWholeQuestionAndBothButtons)
{
    AlertWindow& a = AlertWindow::instance();
    a.StaticText1()->setText("The file's spread differs from the model's: 24 geophones 5 m apart. "
                             "Do you want the model to take the file's spread?");
    a.OKButton()->setText("Yes");
    a.cancelButton()->setText("No");
    a.cancelButton()->show();
    a.show();
    const QImage shot = test::grabToPng(&a, "questionbox");
    a.hide();

    // The question is inked on more than one line, inside its label, and nothing of it is cut:
    // the wrapped text needs no more height than the label has.
    const QRect label = a.StaticText1()->geometry();
    const QRect ink = test::inkBox(shot, label);
    ASSERT_FALSE(ink.isEmpty()) << "the question is drawn";
    EXPECT_GT(ink.height(), 2 * a.StaticText1()->fontMetrics().height() - 4) << "wrapped over lines";
    EXPECT_GT(ink.width(), label.width() / 2);
    EXPECT_LE(a.StaticText1()->heightForWidth(label.width()), label.height());

    // Both buttons lie wholly inside the window, their captions inked inside them, Yes on the right.
    for (QPushButton* b : {a.OKButton(), a.cancelButton()}) {
        const QRect r = b->geometry();
        EXPECT_TRUE(a.rect().contains(r)) << b->text().toStdString();
        const QRect caption = test::inkBox(shot, r.adjusted(3, 3, -3, -3));
        ASSERT_FALSE(caption.isEmpty()) << b->text().toStdString();
        EXPECT_NEAR(caption.center().x(), r.center().x(), 6) << b->text().toStdString();
    }
    EXPECT_GT(a.OKButton()->geometry().left(), a.cancelButton()->geometry().right());
}

// A question asked while another is showing gets a box of its own: the box on screen keeps its question,
// and each asker reads the answer given to its own box. The work put off to after a click (the handling
// of a field the box took the keys from) waits until the question is answered.
TEST(AlertWindow, AQuestionAskedWhileAnotherShowsHasABoxOfItsOwn)
{
    fw::setDialogs(&fw::platformDialogs());
    struct Restore {
        ~Restore() { fw::setDialogs(nullptr); }
    } restore;
    QPointer<AlertWindow> firstBox, secondBox;
    QString firstTextMeanwhile, secondText;
    bool secondAnswer = true;
    bool workRanMeanwhile = false, workRan = false;
    QObject context;
    test::whenADialogShows([&] {
        firstBox = qobject_cast<AlertWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(firstBox, nullptr);
        fw::runAfterClick(&context, [&] { workRan = true; });
        test::whenTheNextDialogShows([&] {
            secondBox = qobject_cast<AlertWindow*>(QApplication::activeModalWidget());
            firstTextMeanwhile = firstBox->StaticText1()->text();
            workRanMeanwhile = workRan;
            if (secondBox && secondBox != firstBox) {
                secondText = secondBox->StaticText1()->text();
                secondBox->cancelButton()->click();
            }
        });
        secondAnswer = AlertWindow::askYesNo("Drop the observed times?");
        workRanMeanwhile = workRanMeanwhile || workRan;
        if (firstBox && firstBox->isVisible())
            firstBox->OKButton()->click();
    });
    EXPECT_TRUE(AlertWindow::askYesNo("Change the spread to the file's?"));
    EXPECT_FALSE(secondAnswer);
    ASSERT_FALSE(secondBox.isNull()) << "the second question was not shown";
    EXPECT_NE(secondBox, firstBox);
    EXPECT_EQ(secondText, "Drop the observed times?");
    EXPECT_EQ(firstTextMeanwhile, "Change the spread to the file's?");
    EXPECT_FALSE(workRanMeanwhile);
    QCoreApplication::processEvents();
    EXPECT_TRUE(workRan);
    // Both boxes are free again: the next question takes the first.
    EXPECT_EQ(&AlertWindow::instance(), firstBox.data());
}

namespace {
void press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}
void type(QWidget* w, const QString& chars)
{
    for (QChar c : chars)
        press(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode(), QString(c));
}
} // namespace

TEST(EditNumberField, OnlyNumberCharactersAreTyped)
{
    EditNumberField f;
    type(&f, "12.5");
    EXPECT_EQ(f.text(), "12.5");
    type(&f, "a,+ E");
    EXPECT_EQ(f.text(), "12.5");
    type(&f, "--");
    EXPECT_EQ(f.text(), "12.5--") << "the window judges the value, not the field";

    f.setText("abc"); // set or pasted text is not filtered
    EXPECT_EQ(f.text(), "abc");

    press(&f, Qt::Key_Escape);
    EXPECT_EQ(f.text(), "abc");
}

TEST(EditNumberField, EditingKeysAndChordsPassThrough)
{
    EditNumberField f;
    f.setText("1234");
    f.setCursorPosition(4);
    press(&f, Qt::Key_Backspace);
    EXPECT_EQ(f.text(), "123");
    press(&f, Qt::Key_Left);
    press(&f, Qt::Key_Left);
    press(&f, Qt::Key_Delete);
    EXPECT_EQ(f.text(), "13") << "arrows move and Delete deletes";
    press(&f, Qt::Key_Home);
    type(&f, "9");
    EXPECT_EQ(f.text(), "913");

    press(&f, Qt::Key_A, "\x01", Qt::ControlModifier); // select all
    press(&f, Qt::Key_C, "\x03", Qt::ControlModifier); // copy
    EXPECT_EQ(QApplication::clipboard()->text(), "913");
    QApplication::clipboard()->setText("4.5");
    press(&f, Qt::Key_V, "\x16", Qt::ControlModifier); // paste over the selection
    EXPECT_EQ(f.text(), "4.5");
}

TEST(EditNumberField, KeyFilterTable)
{
    EditNumberField f;
    struct Case {
        QString key;
        bool swallowed;
    } cases[] = {{"0", false},  {"9", false},   {"-", false}, {".", false}, {"\b", false}, {"\t", false},
                 {"\r", false}, {"\x1b", true}, {" ", true},  {"e", true},  {"+", true},   {",", true}};
    for (const Case& c : cases)
        EXPECT_EQ(f.Event_KeyDown(c.key), c.swallowed) << c.key.toStdString();
}

TEST(UnixButton, ClickRunsTheWindowsHandler)
{
    UnixButton b("Add Layer");
    int actions = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++actions; });
    b.click();
    EXPECT_EQ(actions, 1);
}
