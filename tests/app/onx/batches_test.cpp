// Roads of input that reach the program in one batch, on X, each tried once in one batch and once slowly,
// with the same end: keys typed into a cell and then the window manager's close (or Ctrl+Q), the real save
// question answered by keys; one value from another program's clipboard, with its line end, pasted on every
// road of a cell.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/shell/unixbutton.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "support/inputbatch.h"
#include "support/programtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::Answers;
using test::programIdle;
using test::queueKey;
using test::runUntil;

class BatchesOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        model->bringToFront();
        // The user works in the model window: it has the keys.
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model; }));
    }

    fw::ListBox& layers() { return *model->ListBox1(); }
};

// ---- the close box, or Ctrl+Q, right after a value typed ----

struct CloseRoad {
    bool returnTyped; // the velocity ended with Return before the close
    bool quitKey;     // Ctrl+Q in place of the close box
    bool slowly;
};

class CloseAfterTypingOnX : public BatchesOnX, public ::testing::WithParamInterface<CloseRoad> {};

// One layer over the half-space, layer 1's thickness edited and selected; then `7`, Tab, `3100` (and Return)
// and the window manager's close or Ctrl+Q. The save question comes after the keys, with both values
// entered (a Return typed before the close is no answer to it), and Escape (Cancel Quit) keeps the window
// with the values typed.
TEST_P(CloseAfterTypingOnX, TheSaveQuestionComesAfterTheKeysAndTheirReturn)
{
    const CloseRoad road = GetParam();
    model->AddLayerButton()->click();
    fw::ListBox& table = layers();
    table.editCell(0, 1);
    ASSERT_NE(table.activeEditor(), nullptr);
    table.activeEditor()->selectAll();
    // The real boxes from here on, answered by keys.
    usePlatformDialogs();

    struct {
        double thickness = 0;
        double velocity = 0;
        bool editing = true;
    } atQuestion;
    // Each box that comes is answered with Escape; the second one would be a Save dialog that a Return
    // answering the question opened.
    const auto escape = [](QWidget* box) {
        const QPointer<QWidget> b(box);
        QTimer::singleShot(100, b, [b] {
            if (b)
                queueKey(b->windowHandle(), Qt::Key_Escape);
        });
    };
    Answers answers({[&, escape](QWidget* box) {
                         atQuestion.thickness = model->model.layers[1].thickness;
                         atQuestion.velocity = model->model.layers[1].velocity;
                         atQuestion.editing = table.isEditing();
                         escape(box);
                     },
                     escape, escape});

    QWindow* window = model->windowHandle();
    // Slowly: each key handled, with all it leads to, before the next one comes.
    const auto key = [&](int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        queueKey(window, code, modifiers, text);
        if (road.slowly) {
            EXPECT_TRUE(runUntil(programIdle)) << "a key typed slowly was not handled";
        }
    };
    key(Qt::Key_7, QStringLiteral("7"));
    key(Qt::Key_Tab, QStringLiteral("\t"));
    for (const QChar c : QStringLiteral("3100"))
        key(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    if (road.returnTyped)
        key(Qt::Key_Return, QStringLiteral("\r"));
    if (road.quitKey)
        key(Qt::Key_Q, QStringLiteral("\x11"), Qt::ControlModifier);
    else
        test::closeAsWindowManager(model->winId());

    // The question answered, and all that the keys led to done: a Save dialog opened by a Return that
    // answered the question would have come by then.
    EXPECT_TRUE(runUntil(
        [&] { return !answers.asked().isEmpty() && !QApplication::activeModalWidget() && programIdle(); }));
    EXPECT_EQ(answers.asked(), QStringList{"Do you want to save changes to the model before closing?"})
        << "a Return typed before the close answered its question";
    EXPECT_EQ(atQuestion.thickness, 7);
    EXPECT_EQ(atQuestion.velocity, 3100) << "the question came before the velocity typed ahead of it";
    if (road.returnTyped) {
        EXPECT_FALSE(atQuestion.editing) << "the Return typed before the close had not ended the edit";
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(model.isNull());
    EXPECT_TRUE(model->isVisible());
    EXPECT_EQ(model->model.layers[1].thickness, 7);
    EXPECT_EQ(model->model.layers[1].velocity, 3100);
    EXPECT_EQ(quits, 0);
}

std::vector<CloseRoad> closeRoads()
{
    std::vector<CloseRoad> roads;
    for (const bool returnTyped : {false, true})
        for (const bool quitKey : {false, true})
            for (const bool slowly : {false, true})
                roads.push_back({returnTyped, quitKey, slowly});
    return roads;
}

std::string closeRoadName(const ::testing::TestParamInfo<CloseRoad>& named)
{
    const CloseRoad& road = named.param;
    return std::string(road.returnTyped ? "ThenReturn" : "Typed") + (road.quitKey ? "_CtrlQ" : "_CloseBox") +
           (road.slowly ? "_Slowly" : "_InOneBatch");
}

INSTANTIATE_TEST_SUITE_P(CloseBoxOrQuitKey, CloseAfterTypingOnX, ::testing::ValuesIn(closeRoads()),
                         closeRoadName);

// ---- one value from another program, with its line end ----

enum class Table { Layers, Data };
enum class PasteRoad { CtrlV, ShiftInsert, MenuPaste, MiddleButton };

struct LineEndPaste {
    Table table;
    PasteRoad paste;
    bool slowly;
};

class ValueWithItsLineEndOnX : public BatchesOnX, public ::testing::WithParamInterface<LineEndPaste> {};

// Another program offers "7.5" and CR LF (one cell of a spreadsheet) as the clipboard and the selection. The
// half-space's velocity or forward time 1, emptied, takes the paste (the paste keys, the cell's right-click
// menu and its Paste chosen by its key, the middle button) and then Return: 7.5.
TEST_P(ValueWithItsLineEndOnX, IsTakenAsTheValue)
{
    const LineEndPaste road = GetParam();
    test::ClipboardOwner owner(test::ClipboardOwner::Answers::Everything, "7.5\r\n");
    ASSERT_TRUE(owner.owns());
    fw::ListBox* table = &layers();
    int column = 2;
    if (road.table == Table::Data) {
        model->OpenDataWindow();
        ASSERT_NE(model->myDataWindow, nullptr);
        model->myDataWindow->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == model->myDataWindow; }));
        table = model->myDataWindow->DataListBox();
        column = 1;
    }
    table->editCell(0, column);
    QLineEdit* editor = table->activeEditor();
    ASSERT_NE(editor, nullptr);
    editor->clear(); // the middle button pastes where it is pressed, replacing nothing

    test::InputBatch batch(road.slowly);
    switch (road.paste) {
    case PasteRoad::CtrlV:
        batch.key(table, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        break;
    case PasteRoad::ShiftInsert:
        batch.key(table, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PasteRoad::MenuPaste:
        batch.click(editor, QPoint(4, 4), Qt::RightButton);
        batch.type(table, QStringLiteral("p"));
        break;
    case PasteRoad::MiddleButton:
        batch.click(editor, QPoint(4, 4), Qt::MiddleButton);
        break;
    }
    batch.type(table, QStringLiteral("\n"));
    test::InputBatch::run();
    runUntil([&] { return !table->isEditing(); }, 3000);

    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(table->cell(0, column), "7.5");
    if (road.table == Table::Layers) {
        EXPECT_EQ(model->model.layers[1].velocity, 7.5);
    }
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(script.beeps(), 0);
}

std::vector<LineEndPaste> lineEndPastes()
{
    std::vector<LineEndPaste> roads;
    for (const Table table : {Table::Layers, Table::Data})
        for (const PasteRoad paste :
             {PasteRoad::CtrlV, PasteRoad::ShiftInsert, PasteRoad::MenuPaste, PasteRoad::MiddleButton})
            for (const bool slowly : {false, true})
                roads.push_back({table, paste, slowly});
    return roads;
}

std::string lineEndPasteName(const ::testing::TestParamInfo<LineEndPaste>& named)
{
    const LineEndPaste& road = named.param;
    static const char* const pastes[] = {"CtrlV", "ShiftInsert", "MenuPaste", "MiddleButton"};
    return std::string(road.table == Table::Layers ? "Layers_" : "Data_") +
           pastes[static_cast<int>(road.paste)] + (road.slowly ? "_Slowly" : "_InOneBatch");
}

INSTANTIATE_TEST_SUITE_P(EveryPasteRoad, ValueWithItsLineEndOnX, ::testing::ValuesIn(lineEndPastes()),
                         lineEndPasteName);

} // namespace
} // namespace quorvel
