// Pasting on X, with the clipboard owned by another client of the display: an owner that answers
// nothing (a stopped program), one that lists its formats and never sends its text, one that answers late
// or sends its text in slow parts, one that offers far more than a paste can hold, and a sound one.
// Qt's own reads wait five seconds for each question to such an owner, with every window frozen.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "framework/clipboard.h"
#include "framework/listbox.h"
#include "framework/systemclipboard.h"
#include "support/clipboardbound.h"
#include "support/programtest.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {
namespace {

using test::ClipboardOwner;

// Far below the ten to fifteen seconds of a paste that waits on Qt's own reads; "about a second" with
// room for a loaded machine.
constexpr qint64 kAnswerWithinMs = 3000;
// What a sound owner may need to give a paste's worth in parts on a loaded machine, under the sanitizers.
constexpr int kRoomForAPastesWorthMs = 60'000;

const QString kOwnerSilent = QStringLiteral("The clipboard's owner did not answer; nothing was pasted.");
const QString kTooLarge = QStringLiteral("The clipboard's text is too large to paste; nothing was pasted.");
const QString kConnectionLost =
    QStringLiteral("The connection to the window system's clipboard was lost; nothing was pasted.");

// This process's memory, in bytes, as the kernel counts it: its peak resident size since the peak was
// last forgotten, and its resident size now.
struct Memory {
    qint64 peak = 0;
    qint64 resident = 0;
};

Memory memoryNow()
{
    Memory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3 && fields[2] == "kB") {
            if (fields[0] == "VmHWM:")
                memory.peak = fields[1].toLongLong() * 1024;
            if (fields[0] == "VmRSS:")
                memory.resident = fields[1].toLongLong() * 1024;
        }
    }
    return memory;
}

// The peak resident size starts again from the present one.
bool forgetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

class PastesOnX : public test::ProgramTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    fw::ListBox& layers() { return *model->ListBox1(); }

    // The half-space's velocity being edited in the layer table, its text selected.
    QLineEdit* editLayerVelocity()
    {
        layers().editCell(0, 2);
        QLineEdit* editor = layers().activeEditor();
        if (editor)
            editor->selectAll();
        return editor;
    }

    // Ctrl+V in the half-space's velocity cell being edited: what the cell's editor then holds. The edit is
    // given up, so that the cell keeps what it held.
    QString pasteIntoLayerCell()
    {
        QLineEdit* editor = editLayerVelocity();
        if (!editor) {
            ADD_FAILURE() << "no layer cell being edited";
            return {};
        }
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        const QString text = editor->text();
        layers().cancelEdit();
        return text;
    }

    // The texts of the dialogs asked so far.
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const auto& asked : script.asked())
            texts << asked.text;
        return texts;
    }

    // A paste from an owner that answers at once pastes at once, and says nothing; as often as asked.
    void expectPromptPastes(int pastes)
    {
        ClipboardOwner prompt(ClipboardOwner::Answers::Everything, "4321");
        ASSERT_TRUE(prompt.owns());
        for (int i = 0; i < pastes; ++i) {
            SCOPED_TRACE("paste " + std::to_string(i + 1) + " from an owner that answers at once");
            script.clear();
            QString pasted;
            EXPECT_LT(timed([&] { pasted = pasteIntoLayerCell(); }), kAnswerWithinMs);
            EXPECT_EQ(pasted, "4321");
            EXPECT_EQ(askedTexts(), QStringList());
        }
    }

    fw::ListBox& dataTable()
    {
        model->OpenDataWindow();
        model->myDataWindow->bringToFront();
        return *model->myDataWindow->DataListBox();
    }

    // Runs `paste`, then the event loop once (where a paste's message opens), and gives the time taken.
    qint64 timed(const std::function<void()>& paste)
    {
        QElapsedTimer taken;
        taken.start();
        paste();
        QCoreApplication::processEvents();
        return taken.elapsed();
    }

    // The edit menu that a right click on `field` opens, or null.
    QMenu* rightClick(QLineEdit* field)
    {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(field, &click);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Copies as the program does, once Qt has seen an event later than the last owner's taking.
    bool runUntilCopied(const QString& text)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            fw::Clipboard::setText(text);
            if (test::clipboardHasOwner())
                return true;
            model->setWindowTitle(model->windowTitle() +
                                  QLatin1Char(' ')); // a property change, with its time
            QTest::qWait(50);
        }
        return false;
    }

    static QAction* pasteEntry(QMenu* menu)
    {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-paste"))
                return action;
        return nullptr;
    }
};

// Every paste road of both windows answers within about a second when the owner does not, leaves the
// cell as it was and says that nothing was pasted.
TEST_F(PastesOnX, AnOwnerThatNeverSendsItsTextHoldsNoPasteAndIsToldOf)
{
    for (const ClipboardOwner::Answers answers :
         {ClipboardOwner::Answers::FormatsOnly, ClipboardOwner::Answers::Nothing}) {
        SCOPED_TRACE(answers == ClipboardOwner::Answers::Nothing ? "an owner that answers nothing"
                                                                 : "an owner that lists its formats only");
        ClipboardOwner owner(answers);
        ASSERT_TRUE(owner.owns());
        const struct {
            const char* road;
            std::function<void()> paste;
        } roads[] = {
            {"Ctrl+V in a layer cell",
             [&] { QTest::keyClick(editLayerVelocity(), Qt::Key_V, Qt::ControlModifier); }},
            {"Shift+Insert in a layer cell",
             [&] { QTest::keyClick(editLayerVelocity(), Qt::Key_Insert, Qt::ShiftModifier); }},
            {"the layer cell menu's Paste",
             [&] {
                 QMenu* menu = rightClick(editLayerVelocity());
                 ASSERT_NE(menu, nullptr);
                 QAction* paste = pasteEntry(menu);
                 ASSERT_NE(paste, nullptr);
                 // The owner's silence leaves Paste on, so that choosing it says why nothing comes.
                 EXPECT_TRUE(paste->isEnabled());
                 paste->trigger();
                 menu->close();
             }},
            {"the middle button in a layer cell",
             [&] { QTest::mouseClick(editLayerVelocity(), Qt::MiddleButton, {}, QPoint(4, 4)); }},
            {"Ctrl+V in a data cell",
             [&] {
                 fw::ListBox& table = dataTable();
                 table.editCell(2, 1);
                 ASSERT_NE(table.activeEditor(), nullptr);
                 QTest::keyClick(table.activeEditor(), Qt::Key_V, Qt::ControlModifier);
             }},
            {"the middle button in a data cell",
             [&] {
                 fw::ListBox& table = dataTable();
                 table.editCell(2, 1);
                 ASSERT_NE(table.activeEditor(), nullptr);
                 QTest::mouseClick(table.activeEditor(), Qt::MiddleButton, {}, QPoint(4, 4));
             }},
            {"the data cell menu's Paste",
             [&] {
                 fw::ListBox& table = dataTable();
                 table.editCell(2, 1);
                 ASSERT_NE(table.activeEditor(), nullptr);
                 QMenu* menu = rightClick(table.activeEditor());
                 ASSERT_NE(menu, nullptr);
                 ASSERT_NE(pasteEntry(menu), nullptr);
                 pasteEntry(menu)->trigger();
                 menu->close();
             }},
            {"Ctrl+V on the data table",
             [&] {
                 fw::ListBox& table = dataTable();
                 table.setCurrentIndex(table.model()->index(2, 1));
                 table.setFocus();
                 QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
             }},
            {"Edit > Paste in the data window",
             [&] {
                 fw::ListBox& table = dataTable();
                 table.setCurrentIndex(table.model()->index(2, 1));
                 app->handleMenuItem(QStringLiteral("EditPaste"));
             }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.road);
            script.clear();
            script.answerOk();
            EXPECT_LT(timed(road.paste), kAnswerWithinMs);
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].text, kOwnerSilent);
            // The cell keeps what it held.
            if (QLineEdit* editor = layers().activeEditor()) {
                EXPECT_EQ(editor->text(), layers().cell(0, 2));
                layers().cancelEdit();
            }
            if (model->myDataWindow) {
                model->myDataWindow->DataListBox()->cancelEdit();
                EXPECT_EQ(model->myDataWindow->DataListBox()->cell(2, 1), "");
                model->bringToFront();
            }
        }
        if (answers == ClipboardOwner::Answers::FormatsOnly) {
            EXPECT_GE(owner.textRequests(), 1); // the text was asked for, and never came
        }
    }
}

// The menu of a cell being edited opens at once whatever the owner does, its Paste on while text may come.
TEST_F(PastesOnX, TheCellMenuOpensWithoutWaitingForTheOwner)
{
    ClipboardOwner owner(ClipboardOwner::Answers::Nothing);
    QMenu* menu = nullptr;
    EXPECT_LT(timed([&] { menu = rightClick(editLayerVelocity()); }), kAnswerWithinMs);
    ASSERT_NE(menu, nullptr);
    menu->close();
    layers().cancelEdit();
}

// Text from an owner that answers is pasted on every road, and so is the program's own.
TEST_F(PastesOnX, TextFromAnAnsweringOwnerOrTheProgramItselfIsPasted)
{
    {
        ClipboardOwner owner(ClipboardOwner::Answers::Everything, "4321");
        ASSERT_TRUE(owner.owns());
        QLineEdit* editor = editLayerVelocity();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor->text(), "4321");
        layers().cancelEdit();

        QMenu* menu = rightClick(editLayerVelocity());
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(pasteEntry(menu), nullptr);
        EXPECT_TRUE(pasteEntry(menu)->isEnabled());
        pasteEntry(menu)->trigger();
        menu->close();
        ASSERT_NE(layers().activeEditor(), nullptr);
        EXPECT_EQ(layers().activeEditor()->text(), "4321");
        layers().cancelEdit();

        fw::ListBox& table = dataTable();
        table.editCell(2, 1);
        ASSERT_NE(table.activeEditor(), nullptr);
        QTest::keyClick(table.activeEditor(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        table.commitEdit();
        EXPECT_EQ(table.cell(2, 1), "4321");
    }
    // A large text comes in parts, each one the owner's answer in time.
    {
        QByteArray lines;
        for (int i = 0; lines.size() < 300'000; ++i)
            lines += QByteArray::number(i) + "\t" + QByteArray::number(i * 2) + "\n";
        ClipboardOwner owner(ClipboardOwner::Answers::Everything, lines);
        EXPECT_EQ(fw::Clipboard::pastedText(), QString::fromUtf8(lines));
    }
    // The program's own clipboard is read through Qt, whose connection answers for it. Qt takes the
    // clipboard at the time of the last event it saw, which must be later than the owner's taking: as
    // the user's key that copies would be, here an event of the window's own.
    ASSERT_TRUE(runUntilCopied(QStringLiteral("77")));
    std::optional<QString> own;
    EXPECT_LT(timed([&] { own = fw::Clipboard::pastedText(); }), kAnswerWithinMs);
    EXPECT_EQ(own, QStringLiteral("77"));
    EXPECT_TRUE(script.asked().empty());
}

// An owner that does not give its whole text within the bound, whether it answers late or sends its text in
// slow parts: the paste says so about a second after it was asked, in all (not for each part), and the
// owner spoils no later paste: the next owner's text is pasted at once, every time.
TEST_F(PastesOnX, AnOwnerThatDoesNotFinishInTimeHoldsAPasteAboutASecondAndSpoilsNoLaterOne)
{
    const struct {
        const char* owner;
        ClipboardOwner::Options options;
        bool answersLate; // its late answers reach the program before the next owner takes the clipboard
    } slowOwners[] = {
        {"formats 1.1 s late", ClipboardOwner::Options().giving("111").answeringLate(1100, 0), true},
        // Each answer late, the formats still within the bound and the text not: a read meets more than
        // one late answer. (Half a second each would bring the text a few milliseconds after the bound: a
        // busy machine could see it in time.)
        {"each request 0.6 s late", ClipboardOwner::Options().giving("111").answeringLate(600, 600), true},
        {"10 bytes, a part of one every 900 ms",
         ClipboardOwner::Options().giving("1234567890").inParts(1, 900), false},
        {"a byte every 0.9 s, for as long as it is read",
         ClipboardOwner::Options().giving(QByteArray(40, '7')).inParts(1, 900), false},
    };
    for (const auto& slow : slowOwners) {
        SCOPED_TRACE(slow.owner);
        {
            ClipboardOwner owner(slow.options);
            ASSERT_TRUE(owner.owns());
            script.clear();
            script.answerOk();
            QString pasted;
            EXPECT_LT(timed([&] { pasted = pasteIntoLayerCell(); }), kAnswerWithinMs);
            EXPECT_EQ(pasted, layers().cell(0, 2));
            EXPECT_EQ(askedTexts(), QStringList{kOwnerSilent});
            if (slow.answersLate) {
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return owner.answersGiven() >= 1 + owner.textRequests(); }, 5000));
            }
        }
        expectPromptPastes(slow.answersLate ? 4 : 2);
    }
}

// Far more text than a paste can hold is refused once a paste's worth has come, without holding the whole
// of it, or the table's rows made of it, in memory. (The owner is given time to send a paste's worth on a
// loaded machine: what is refused here is the size, not a slow owner.)
TEST_F(PastesOnX, AHugeTextIsRefusedOnceAPastesWorthHasCome)
{
    const test::LongerPasteBound room(kRoomForAPastesWorthMs);
    constexpr qsizetype kMiB = 1024 * 1024;
    const struct {
        const char* owner;
        qsizetype size;
        qsizetype part;
    } hugeTexts[] = {
        {"50 MiB in 800 parts of 64 KiB", 50 * kMiB, 64 * 1024},
        {"5 MiB at once", 5 * kMiB, 8 * kMiB},
    };
    for (const auto& text : hugeTexts) {
        SCOPED_TRACE(text.owner);
        QByteArray huge;
        huge.reserve(text.size);
        while (huge.size() < text.size)
            huge += "12.5\t13.5\t0.5\t14.5\t0.5\n";
        huge.truncate(text.size);
        ClipboardOwner owner(ClipboardOwner::Options().giving(huge).inParts(text.part, 0));
        ASSERT_TRUE(owner.owns());
        fw::ListBox& table = dataTable();
        table.setCurrentIndex(table.model()->index(2, 1));
        script.clear();
        script.answerOk();
        ASSERT_TRUE(forgetPeakMemory());
        const Memory before = memoryNow();
        const qint64 took = timed([&] { app->handleMenuItem(QStringLiteral("EditPaste")); });
        const Memory after = memoryNow();
        RecordProperty(std::string("pasteMs ") + text.owner, static_cast<int>(took));
        RecordProperty(std::string("peakGrowthKiB ") + text.owner,
                       static_cast<int>((after.peak - before.resident) / 1024));
        EXPECT_EQ(askedTexts(), QStringList{kTooLarge});
        EXPECT_EQ(table.cell(2, 1), "");
        // Never more than a paste's worth held at once, and in parts, little more asked for.
        EXPECT_LT(after.peak - before.resident, 32 * kMiB);
        if (text.part < text.size) {
            EXPECT_LE(owner.bytesGiven(), fw::kMaxPastedBytes + 2 * text.part);
        }
    }
}

// The most a paste takes is counted in bytes, as the text comes: a text of two-byte characters just over it
// in bytes, though far under it in characters, is refused, whether the program copied it itself or another
// program gives it, at once or in parts; one of just that many bytes is pasted.
TEST_F(PastesOnX, TheMostAPasteTakesIsCountedInBytes)
{
    const test::LongerPasteBound room(kRoomForAPastesWorthMs);
    const struct {
        const char* road;
        qsizetype part; // another program gives the text in parts of this size; 0: the program copied it
    } roads[] = {
        {"copied by the program", 0},
        {"given at once", 2 * fw::kMaxPastedBytes},
        {"given in parts", 64 * 1024},
    };
    for (const auto& road : roads)
        for (const qsizetype bytes : {fw::kMaxPastedBytes + 2, fw::kMaxPastedBytes}) {
            SCOPED_TRACE(testing::Message() << road.road << ", " << bytes << " bytes");
            const QString text(bytes / 2, QChar(0xe9)); // "é", two bytes in UTF-8
            std::optional<ClipboardOwner> owner;
            if (road.part > 0) {
                owner.emplace(ClipboardOwner::Options().giving(text.toUtf8()).inParts(road.part, 0));
                ASSERT_TRUE(owner->owns());
            } else {
                ASSERT_TRUE(runUntilCopied(text));
            }
            script.clear();
            script.answerOk();
            const std::optional<QString> pasted = fw::Clipboard::pastedText();
            if (bytes > fw::kMaxPastedBytes) {
                EXPECT_FALSE(pasted.has_value());
                EXPECT_EQ(askedTexts(), QStringList{kTooLarge});
            } else {
                EXPECT_TRUE(pasted == text);
                EXPECT_EQ(askedTexts(), QStringList());
            }
        }
}

// The program's own connection to the X server cut during a paste: the paste says so (not that the owner did
// not answer), and the next paste connects again. A paste when no connection can be made at all reads
// through Qt; the next one, once the server takes connections again, connects again and is held to the bound.
TEST_F(PastesOnX, ALostOrRefusedConnectionIsToldOfAndTheNextPasteConnectsAgain)
{
    const auto cutDuringAPaste = [&] {
        ClipboardOwner cutting(ClipboardOwner::Options().cuttingTheAsker());
        ASSERT_TRUE(cutting.owns());
        script.clear();
        script.answerOk();
        std::optional<QString> pasted;
        EXPECT_LT(timed([&] { pasted = fw::Clipboard::pastedText(); }), kAnswerWithinMs);
        EXPECT_FALSE(pasted.has_value());
        EXPECT_EQ(askedTexts(), QStringList{kConnectionLost});
        EXPECT_GE(cutting.answersGiven(), 1);
    };
    ASSERT_NO_FATAL_FAILURE(cutDuringAPaste());
    expectPromptPastes(2);

    ASSERT_NO_FATAL_FAILURE(cutDuringAPaste());
    {
        ClipboardOwner prompt(ClipboardOwner::Answers::Everything, "4321");
        ASSERT_TRUE(prompt.owns());
        const test::ServerFull full;
        ASSERT_TRUE(full.full());
        script.clear();
        EXPECT_EQ(fw::Clipboard::pastedText(), QStringLiteral("4321"));
        EXPECT_EQ(askedTexts(), QStringList());
    }
    ClipboardOwner silent(ClipboardOwner::Answers::Nothing);
    ASSERT_TRUE(silent.owns());
    script.clear();
    script.answerOk();
    QString pasted;
    EXPECT_LT(timed([&] { pasted = pasteIntoLayerCell(); }), kAnswerWithinMs);
    EXPECT_EQ(pasted, layers().cell(0, 2));
    EXPECT_EQ(askedTexts(), QStringList{kOwnerSilent});
}

// The clipboard pasted is the one of the display the program shows on, whatever $DISPLAY names. Run so by
// a test entry of its own, which gives the program its display with -display and sets $DISPLAY to another.
TEST_F(PastesOnX, TheClipboardIsTheOneOfTheDisplayTheProgramShowsOn)
{
    const QByteArray other = qgetenv("DISPLAY");
    if (other == test::programDisplay())
        GTEST_SKIP() << "$DISPLAY names the program's own display";
    ClipboardOwner here(ClipboardOwner::Answers::Everything, "4321");
    ClipboardOwner elsewhere(ClipboardOwner::Options().giving("666").on(other));
    ASSERT_TRUE(here.owns());
    ASSERT_TRUE(elsewhere.owns());
    EXPECT_EQ(pasteIntoLayerCell(), "4321");
    EXPECT_EQ(fw::Clipboard::pastedText(), QStringLiteral("4321"));
    EXPECT_EQ(elsewhere.textRequests(), 0);
    EXPECT_EQ(askedTexts(), QStringList());
}

} // namespace
} // namespace quorvel
