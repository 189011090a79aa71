// Pasting into the program's line fields through the clipboard's bounded read, with a stand-in for the
// system's clipboard, and the most a paste takes through Qt's own read (the X clipboard itself, and its
// owners, are met in app_onx_tests).
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/scripteddialogs.h"
#include "framework/systemclipboard.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quorvel;

namespace {

// Answers every question as told, and counts them.
class StandInClipboard : public fw::SystemClipboard {
  public:
    StandInClipboard() { fw::setSystemClipboard(this); }
    ~StandInClipboard() override { fw::setSystemClipboard(nullptr); }

    fw::ClipboardReading readText(QClipboard::Mode, int boundMs) override
    {
        ++asked;
        bound = boundMs;
        return reading;
    }
    fw::ClipboardReading::Outcome offersText(QClipboard::Mode, int boundMs) override
    {
        ++asked;
        bound = boundMs;
        return reading.outcome;
    }

    fw::ClipboardReading reading;
    int asked = 0;
    int bound = 0;
};

const QString kOwnerSilent = QStringLiteral("The clipboard's owner did not answer; nothing was pasted.");

class LineFieldPastes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        field.setText(QStringLiteral("8000"));
        field.show();
        field.selectAll();
    }

    // The field's right-click menu, or null.
    QMenu* menu()
    {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&field, &click);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QAction* entry(QMenu* menu, const char* name)
    {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }

    fw::Application app; // puts the paste guard on every field
    fw::ScriptedDialogs script;
    StandInClipboard clipboard;
    QLineEdit field;
};

// The paste keys and the menu's Paste: the clipboard is asked once, within the bound; an owner that does
// not answer leaves the field as it was and is told of from the event loop, not inside the key or menu.
TEST_F(LineFieldPastes, EachRoadAsksOnceWithinTheBoundAndTellsOfASilentOwnerAfterwards)
{
    const struct {
        const char* road;
        std::function<void()> paste;
    } roads[] = {
        {"Ctrl+V", [&] { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [&] { QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the menu's Paste",
         [&] {
             QMenu* shown = menu();
             ASSERT_NE(shown, nullptr);
             QAction* paste = entry(shown, "edit-paste");
             ASSERT_NE(paste, nullptr);
             EXPECT_TRUE(paste->isEnabled());
             clipboard.asked = 0; // the menu's look at the formats
             paste->trigger();
             shown->close();
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        clipboard.reading = {fw::ClipboardReading::Outcome::OwnerSilent, {}};
        clipboard.asked = 0;
        script.clear();
        script.answerOk();
        road.paste();
        EXPECT_EQ(clipboard.asked, 1);
        EXPECT_EQ(clipboard.bound, fw::Clipboard::kSilentClipboardOwnerMs);
        EXPECT_EQ(field.text(), "8000");
        EXPECT_TRUE(script.asked().empty());
        QCoreApplication::processEvents();
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, kOwnerSilent);

        clipboard.reading = {fw::ClipboardReading::Outcome::Text, QStringLiteral("12")};
        field.selectAll();
        road.paste();
        EXPECT_EQ(field.text(), "12");
        field.setText(QStringLiteral("8000"));
        field.selectAll();
    }
}

// What the field's own paste did: the text replaces the selection through the field's validator, and an
// empty clipboard leaves the field alone.
TEST_F(LineFieldPastes, PastedTextMeetsTheFieldsRules)
{
    const QIntValidator digits(0, 99999);
    field.setValidator(&digits);
    clipboard.reading = {fw::ClipboardReading::Outcome::Text, QStringLiteral("x1")};
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "8000");
    clipboard.reading = {fw::ClipboardReading::Outcome::NoText, {}};
    field.setCursorPosition(4);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "8000");
    // Nothing to paste: the menu's Paste is off.
    QMenu* shown = menu();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(entry(shown, "edit-paste"), nullptr);
    EXPECT_FALSE(entry(shown, "edit-paste")->isEnabled());
    shown->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.asked().empty());
}

// A field takes one value, as a table's cell takes the first cell of a pasted block: what stands before the
// first tab or line end, without the blanks around it.
TEST_F(LineFieldPastes, AFieldTakesTheOneValueOfWhatIsPasted)
{
    const struct {
        const char* pasted;
        const char* taken;
    } cases[] = {
        {"7.5\r\n", "7.5"},    {"7.5\t\r\n", "7.5"},  {" 7.5", "7.5"}, {"\t 7.5 \t\t\n\n", ""},
        {" 7.5 \t \n", "7.5"}, {"1\t2\n3\t4\n", "1"}, {"1\n2", "1"},   {"a b ", "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf8(c.pasted).toUtf8().toPercentEncoding().toStdString());
        clipboard.reading = {fw::ClipboardReading::Outcome::Text, QString::fromUtf8(c.pasted)};
        field.setText(QStringLiteral("8000"));
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text().toStdString(), c.taken);
    }
    EXPECT_TRUE(script.asked().empty());
}

// Where the program has Qt read the clipboard whole (any window system but X), the most a paste takes is
// counted in bytes too, as the text's UTF-8: two-byte characters just over it in bytes, though far under it
// in characters, are refused; just that many bytes are pasted.
TEST(QtClipboardPastes, TheMostAPasteTakesIsCountedInBytes)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "on X the program reads the clipboard itself (app_onx_tests)";
    fw::ScriptedDialogs script;
    for (const qsizetype bytes : {fw::kMaxPastedBytes + 2, fw::kMaxPastedBytes}) {
        SCOPED_TRACE(bytes);
        const QString text(bytes / 2, QChar(0xe9)); // "é", two bytes in UTF-8
        fw::Clipboard::setText(text);
        script.clear();
        script.answerOk();
        const std::optional<QString> pasted = fw::Clipboard::pastedText();
        if (bytes > fw::kMaxPastedBytes) {
            EXPECT_FALSE(pasted.has_value());
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].text,
                      "The clipboard's text is too large to paste; nothing was pasted.");
        } else {
            EXPECT_TRUE(pasted == text);
            EXPECT_TRUE(script.asked().empty());
        }
    }
    fw::Clipboard::setText(QString());
}

// What a clipboard whose owner has stopped answering hands over through Qt's own read: the question for its
// formats waits, then comes back empty.
class StoppedOwner : public QMimeData {
  public:
    StoppedOwner(int* questions, int waitMs) : m_questions(questions), m_waitMs(waitMs) {}
    QStringList formats() const override
    {
        ++*m_questions;
        QThread::msleep(static_cast<unsigned long>(m_waitMs));
        return {};
    }

  protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        (void)formats();
        return {};
    }

  private:
    int* m_questions;
    int m_waitMs;
};

// Where the program has Qt read the clipboard (any window system but X), an owner that gives no formats
// within the bound did not answer (what a paste then says is met above, and in the data window's tests); it
// is asked once. A short bound here: the owner's silence outlasts it however busy the machine.
TEST(QtClipboardPastes, AnOwnerSilentPastTheBoundDidNotAnswer)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "on X the program reads the clipboard itself (app_onx_tests)";
    constexpr int kBoundMs = 20;
    int questions = 0;
    QGuiApplication::clipboard()->setMimeData(new StoppedOwner(&questions, 2 * kBoundMs));
    const fw::ClipboardReading reading = fw::systemClipboard().readText(QClipboard::Clipboard, kBoundMs);
    EXPECT_EQ(reading.outcome, fw::ClipboardReading::Outcome::OwnerSilent);
    EXPECT_TRUE(reading.text.isEmpty());
    EXPECT_EQ(questions, 1);
    questions = 0;
    EXPECT_EQ(fw::systemClipboard().offersText(QClipboard::Clipboard, kBoundMs),
              fw::ClipboardReading::Outcome::OwnerSilent);
    EXPECT_EQ(questions, 1);
    QGuiApplication::clipboard()->clear();
}

// A field whose owner pastes for it (a table's cell) is left to its owner.
TEST_F(LineFieldPastes, AFieldLeftToItsOwnerIsNotTouched)
{
    fw::Clipboard::leavePastesToOwner(&field);
    clipboard.reading = {fw::ClipboardReading::Outcome::OwnerSilent, {}};
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clipboard.asked, 0);
}

} // namespace
