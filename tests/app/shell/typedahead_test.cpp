// Input that reaches the program in one batch, as it does while the program is busy: keys, clicks and
// pastes queued before the event loop runs land where they land when typed slowly. Work that a key or a
// click puts off to a later turn (the next cell's editor after Tab, a paste, the edit of a clicked cell, a
// value entered before a menu opens) runs before whatever was typed after it.
#include "activemodelwindowtest.h"

#include "app/datawindow/datawindow.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/unixbutton.h"
#include "core/model/layeredits.h"
#include "framework/clipboard.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/window.h"
#include "support/clipboardtext.h"
#include "support/inputbatch.h"
#include "support/inputqueue.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Readable cell texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel {
namespace {

class BatchedInput : public test::ActiveModelWindowTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ActiveModelWindowTest::SetUp());
        test::InputBatch::run(); // the window system has made the window active before the road
    }

    static QPoint cellCenter(fw::ListBox& box, int row, int column)
    {
        return box.visualRect(box.model()->index(row, column)).center();
    }

    static double number(const QString& text) { return text.toDouble(); }

    // Depths shown and two layers added; layer 2's depth is being edited, its text selected, and the refusal
    // of a depth above the layer over it will be answered. Returns the depth shown before.
    QString editLayer2DepthWithDepthsShown()
    {
        Utilities::UseLayerDips = 2;
        model->ToggleDipDisplay();
        model->AddLayerButton()->click();
        model->AddLayerButton()->click();
        fw::ListBox& table = layers();
        const QString before = table.cell(1, 1);
        script.answerOk();
        table.editCell(1, 1);
        if (table.activeEditor())
            table.activeEditor()->selectAll();
        return before;
    }

    DataWindow* openData()
    {
        model->OpenDataWindow();
        DataWindow* data = model->myDataWindow;
        if (data) {
            activate(data);
            test::InputBatch::run();
        }
        return data;
    }
};

// ---- Tab and Shift+Tab in the layer table ----

struct TabRoad {
    int mode;
    bool backwards;
};

class TabInTheLayerTable : public BatchedInput, public ::testing::WithParamInterface<TabRoad> {};

// One layer over the half-space; the road types a value into every editable cell, walking with Tab (from
// layer 1's first column) or Shift+Tab (from the half-space's velocity), and ends with Return.
TEST_P(TabInTheLayerTable, EveryValueTypedLandsInItsCell)
{
    const TabRoad road = GetParam();
    Utilities::UseLayerDips = road.mode;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    ASSERT_EQ(layers().rowCount(), 2);
    fw::ListBox& table = layers();

    test::InputBatch batch;
    if (!road.backwards) {
        table.editCell(0, 1);
        ASSERT_NE(table.activeEditor(), nullptr);
        table.activeEditor()->selectAll();
        batch.type(&table, QStringLiteral("7\t3100\t3\t4600\n"));
    } else {
        table.editCell(1, 2);
        ASSERT_NE(table.activeEditor(), nullptr);
        table.activeEditor()->selectAll();
        batch.type(&table, QStringLiteral("4600"));
        for (const char* value : {"3", "3100", "7"}) {
            batch.backtab(&table);
            batch.type(&table, QString::fromLatin1(value));
        }
        batch.type(&table, QStringLiteral("\n"));
    }
    test::InputBatch::run();

    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(number(table.cell(0, 1)), 7);
    EXPECT_EQ(number(table.cell(0, 2)), 3100);
    EXPECT_EQ(number(table.cell(0, 3)), 3);
    EXPECT_EQ(number(table.cell(1, 2)), 4600);
    EXPECT_EQ(model->model.layers[1].velocity, 3100);
    EXPECT_EQ(model->model.layers[2].velocity, 4600);
    if (road.mode != 2) { // depths give thicknesses in mode 2
        EXPECT_EQ(model->model.layers[1].thickness, 7);
    }
    EXPECT_TRUE(script.asked().empty());
    EXPECT_FALSE(fw::inputHeldBack());
}

INSTANTIATE_TEST_SUITE_P(EveryModeBothWays, TabInTheLayerTable,
                         ::testing::Values(TabRoad{0, false}, TabRoad{0, true}, TabRoad{1, false},
                                           TabRoad{1, true}, TabRoad{2, false}, TabRoad{2, true}));

// Depths shown, two layers: a depth typed above the layer over it is refused when Tab leaves it; the value
// typed after Tab, in the same batch, still goes to the cell Tab walks to, after the message.
TEST_F(BatchedInput, AfterARefusalTheValueTypedAheadLandsInTheNextCell)
{
    fw::ListBox& table = layers();
    const QString depthBefore = editLayer2DepthWithDepthsShown();
    ASSERT_NE(table.activeEditor(), nullptr);
    const TableCell next = nextLayerCell(table.rowCount(), {1, 1}, false);
    ASSERT_EQ(next.column, 2);
    test::InputBatch batch;
    batch.type(&table, QStringLiteral("5\t3100\n"));
    test::InputBatch::run();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_EQ(table.cell(1, 1), depthBefore);
    EXPECT_EQ(number(table.cell(next.row, next.column)), 3100);
    EXPECT_EQ(model->model.layers[next.row + 1].velocity, 3100);
    EXPECT_FALSE(table.isEditing());
}

// ---- a click on another cell, then typing ----

class ClickOnAnotherCell : public BatchedInput, public ::testing::WithParamInterface<bool> {};

// Layer 1's thickness typed, then a click on the half-space's velocity and a new velocity typed there.
TEST_P(ClickOnAnotherCell, InTheLayerTableTheClickedCellGetsWhatIsTypedNext)
{
    test::InputBatch batch(GetParam());
    model->AddLayerButton()->click();
    fw::ListBox& table = layers();
    table.editCell(0, 1);
    ASSERT_NE(table.activeEditor(), nullptr);
    table.activeEditor()->selectAll();
    batch.type(&table, QStringLiteral("7"));
    batch.click(table.viewport(), cellCenter(table, 1, 2));
    batch.key(&table, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    batch.type(&table, QStringLiteral("2222\n"));
    test::InputBatch::run();

    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(model->model.layers[1].thickness, 7);
    EXPECT_EQ(model->model.layers[2].velocity, 2222);
    EXPECT_EQ(number(table.cell(1, 2)), 2222);
}

// Forward time 1 typed, then a click on forward time 3 and a time typed there.
TEST_P(ClickOnAnotherCell, InTheDataTableTheClickedCellGetsWhatIsTypedNext)
{
    test::InputBatch batch(GetParam());
    DataWindow* data = openData();
    ASSERT_NE(data, nullptr);
    fw::ListBox& times = *data->DataListBox();
    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);
    batch.type(&times, QStringLiteral("5"));
    batch.click(times.viewport(), cellCenter(times, 2, 1));
    batch.type(&times, QStringLiteral("81\n"));
    test::InputBatch::run();

    EXPECT_FALSE(times.isEditing());
    EXPECT_EQ(times.cell(0, 1), "5");
    EXPECT_EQ(times.cell(2, 1), "81");
    EXPECT_TRUE(script.asked().empty());
}

INSTANTIATE_TEST_SUITE_P(SlowlyAndInOneBatch, ClickOnAnotherCell, ::testing::Bool(),
                         [](const auto& road) { return road.param ? "Slowly" : "InOneBatch"; });

// ---- a paste, then Tab, Return or a click ----

enum class AfterPaste { Tab, Return, Click };

class PasteThen : public BatchedInput, public ::testing::WithParamInterface<AfterPaste> {};

// "9" on the clipboard, forward time 1 edited: Ctrl+V and the key or click after it in one batch.
TEST_P(PasteThen, ThePasteLandsInTheCellItWasMadeIn)
{
    DataWindow* data = openData();
    ASSERT_NE(data, nullptr);
    fw::ListBox& times = *data->DataListBox();
    fw::Clipboard::setText(QStringLiteral("9"));
    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);

    test::InputBatch batch;
    batch.key(&times, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    switch (GetParam()) {
    case AfterPaste::Tab:
        batch.type(&times, QStringLiteral("\t"));
        break;
    case AfterPaste::Return:
        batch.type(&times, QStringLiteral("\n"));
        break;
    case AfterPaste::Click:
        batch.click(times.viewport(), cellCenter(times, 2, 1));
        break;
    }
    test::InputBatch::run();

    EXPECT_EQ(times.cell(0, 1), "9");
    if (GetParam() != AfterPaste::Return) {
        EXPECT_TRUE(times.isEditing()) << "the key or click after the paste still acts";
        EXPECT_NE(times.editingRow() * 10 + times.editingColumn(), 1);
    }
    EXPECT_TRUE(script.asked().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, PasteThen,
                         ::testing::Values(AfterPaste::Tab, AfterPaste::Return, AfterPaste::Click),
                         [](const auto& road) {
                             switch (road.param) {
                             case AfterPaste::Tab:
                                 return "Tab";
                             case AfterPaste::Return:
                                 return "Return";
                             default:
                                 return "Click";
                             }
                         });

// ---- a menu opened while a value is still being typed ----

class MenuWithAnEditPending : public BatchedInput, public ::testing::WithParamInterface<bool> {
  protected:
    // In one batch: `value` typed into the cell being edited, the window's Window menu opened (by a click
    // on its title or by Alt+W), and P typed.
    void typeThenOpenTheWindowMenu(fw::Window* window, fw::ListBox& table, const QString& value)
    {
        auto* bar = qobject_cast<QMenuBar*>(window->menuWidget());
        ASSERT_NE(bar, nullptr);
        const QPoint title =
            bar->actionGeometry(window->menuItem(QStringLiteral("WindowMenu"))->action()).center();
        test::InputBatch batch;
        batch.type(&table, value);
        if (GetParam())
            batch.click(bar, title);
        else
            batch.key(&table, Qt::Key_W, Qt::AltModifier, QStringLiteral("w"));
        batch.type(&table, QStringLiteral("p"));
        test::InputBatch::run();
    }
};

// "12.5" typed into forward time 1 and, in the same batch, the Window menu opened (by a click on its title
// or by Alt+W) and its Plot chosen with P: the time is entered, then the menu opens and takes the P.
TEST_P(MenuWithAnEditPending, TheTimeIsEnteredAndTheKeysAfterGoToTheMenu)
{
    DataWindow* data = openData();
    ASSERT_NE(data, nullptr);
    fw::ListBox& times = *data->DataListBox();
    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(typeThenOpenTheWindowMenu(data, times, QStringLiteral("12.5")));

    EXPECT_EQ(number(times.cell(0, 1)), 12.5);
    EXPECT_FALSE(times.isEditing());
    EXPECT_NE(model->myPlotWindow, nullptr) << "the P typed after the menu chose its Plot";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_FALSE(fw::mouseButtonHeld());
}

// Depths shown, two layers: a depth typed above the layer over it and, in the same batch, the Window menu
// opened and its Plot chosen with P. The depth is refused, the menu stays shut, and the P goes where it goes
// after the message.
TEST_P(MenuWithAnEditPending, ARefusedEditKeepsTheMenuShut)
{
    fw::ListBox& table = layers();
    const QString depthBefore = editLayer2DepthWithDepthsShown();
    ASSERT_NE(table.activeEditor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(typeThenOpenTheWindowMenu(model, table, QStringLiteral("5")));

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text,
              "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_EQ(table.cell(1, 1), depthBefore);
    EXPECT_EQ(model->myPlotWindow, nullptr) << "the menu opened after all";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(fw::mouseButtonHeld());
    EXPECT_FALSE(fw::inputHeldBack());
}

INSTANTIATE_TEST_SUITE_P(ByClickOrAltKey, MenuWithAnEditPending, ::testing::Bool(),
                         [](const auto& road) { return road.param ? "ByClick" : "ByAltKey"; });

// ---- a key that ends an edit, more typing after it, and a close of the window ----

enum class Table { Layers, Data };
enum class Ending { Return, Enter, Tab, Backtab, Escape };

QString tableName(Table table)
{
    return table == Table::Layers ? QStringLiteral("Layers") : QStringLiteral("Data");
}

// Every cell's text, row by row.
std::vector<QString> cellsOf(const fw::ListBox& box)
{
    std::vector<QString> cells;
    for (int row = 0; row < box.rowCount(); ++row)
        for (int column = 0; column < box.columnCount(); ++column)
            cells.push_back(box.cell(row, column));
    return cells;
}

// What the close found: its question comes once the keys typed before it have done all they do.
struct AtTheQuestion {
    bool asked = false;
    bool editing = true;
    std::vector<QString> cells;
};

struct EndingRoad {
    Table table;
    Ending ending;
    bool pasted; // the first value pasted with Ctrl+V, not typed
    bool slowly;
};

class EndingKeyThenTyping : public BatchedInput, public ::testing::WithParamInterface<EndingRoad> {
  protected:
    static void end(test::InputBatch& batch, fw::ListBox* table, Ending ending)
    {
        switch (ending) {
        case Ending::Return:
            batch.type(table, QStringLiteral("\n"));
            break;
        case Ending::Enter:
            batch.key(table, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
            break;
        case Ending::Tab:
            batch.type(table, QStringLiteral("\t"));
            break;
        case Ending::Backtab:
            batch.backtab(table);
            break;
        case Ending::Escape:
            batch.type(table, QStringLiteral("\x1b"));
            break;
        }
    }
};

// A value typed or pasted into a cell, a key that ends the edit, a second value and Return, and the
// window's close box, all in one batch: the first value stays whole in its cell (or is dropped, by
// Escape), the second lands where the ending key leads (Tab and Shift+Tab: the next or previous cell;
// Return, Enter and Escape: no cell), and the close asks its save question only after all of it. The
// layer table (one layer over the half-space) starts at layer 1's velocity, the data table at forward
// time 1.
TEST_P(EndingKeyThenTyping, TheSecondValueNeverJoinsTheFirstAndTheCloseAsksAfterBoth)
{
    const EndingRoad road = GetParam();
    fw::Window* window = nullptr;
    fw::ListBox* table = nullptr;
    TableCell start{};
    QString first;
    QString second;
    TableCell secondLands{-1, -1};
    QString question;
    QString cancel;
    if (road.table == Table::Layers) {
        model->AddLayerButton()->click();
        ASSERT_EQ(layers().rowCount(), 2);
        window = model;
        table = &layers();
        start = {0, 2};
        first = QStringLiteral("2000");
        second = QStringLiteral("30"); // a dip or a thickness, where Tab or Shift+Tab lead
        if (road.ending == Ending::Tab)
            secondLands = {0, 3};
        else if (road.ending == Ending::Backtab)
            secondLands = {0, 1};
        question = QStringLiteral("Do you want to save changes to the model before closing?");
        cancel = QStringLiteral("Cancel Quit");
    } else {
        DataWindow* data = openData();
        ASSERT_NE(data, nullptr);
        data->changed = true; // the close asks, whatever the road leaves
        window = data;
        table = data->DataListBox();
        start = {0, 1};
        first = QStringLiteral("12.5");
        second = QStringLiteral("7");
        if (road.ending == Ending::Tab)
            secondLands = {1, 1};
        else if (road.ending == Ending::Backtab)
            secondLands = {table->rowCount() - 1, 2};
        question = QStringLiteral("Do you want to save changes to the data before closing?");
        cancel = QStringLiteral("Cancel");
    }
    const double velocityBefore = model->model.layers[1].velocity;
    std::vector<QString> expected = cellsOf(*table);
    const auto cellAt = [&](TableCell c) -> QString& {
        return expected[static_cast<std::size_t>(c.row * table->columnCount() + c.column)];
    };
    if (road.ending != Ending::Escape)
        cellAt(start) = first;
    if (secondLands.row >= 0)
        cellAt(secondLands) = second;

    AtTheQuestion atQuestion;
    script.whileAsking([&](const fw::ScriptedDialogs::Asked&) {
        atQuestion.asked = true;
        atQuestion.editing = table->isEditing();
        atQuestion.cells = cellsOf(*table);
    });
    script.answerButton(cancel);
    if (road.pasted)
        fw::Clipboard::setText(first);
    table->editCell(start.row, start.column);
    ASSERT_NE(table->activeEditor(), nullptr);

    test::InputBatch batch(road.slowly);
    batch.key(table, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    if (road.pasted)
        batch.key(table, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    else
        batch.type(table, first);
    end(batch, table, road.ending);
    batch.type(table, second + QStringLiteral("\n"));
    batch.close(window);
    test::InputBatch::run();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, question);
    EXPECT_TRUE(atQuestion.asked);
    EXPECT_FALSE(atQuestion.editing) << "the close asked while the second value was still being typed";
    EXPECT_EQ(atQuestion.cells, expected) << "the close asked before the keys typed ahead of it";
    EXPECT_EQ(cellsOf(*table), expected);
    EXPECT_FALSE(table->isEditing());
    if (road.table == Table::Layers) {
        EXPECT_EQ(model->model.layers[1].velocity, road.ending == Ending::Escape ? velocityBefore : 2000);
        if (road.ending == Ending::Tab) {
            EXPECT_EQ(model->model.layers[1].dip, 30);
        }
        if (road.ending == Ending::Backtab) {
            EXPECT_EQ(model->model.layers[1].thickness, 30);
        }
    }
    EXPECT_TRUE(window->isVisible()) << "the close was cancelled";
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(fw::inputHeldBack());
}

std::vector<EndingRoad> endingRoads()
{
    std::vector<EndingRoad> roads;
    for (const Table table : {Table::Layers, Table::Data})
        for (const Ending ending :
             {Ending::Return, Ending::Enter, Ending::Tab, Ending::Backtab, Ending::Escape})
            for (const bool pasted : {false, true})
                for (const bool slowly : {false, true})
                    roads.push_back({table, ending, pasted, slowly});
    return roads;
}

std::string endingRoadName(const ::testing::TestParamInfo<EndingRoad>& named)
{
    const EndingRoad& road = named.param;
    static const char* const endings[] = {"Return", "Enter", "Tab", "Backtab", "Escape"};
    return tableName(road.table).toStdString() + "_" + endings[static_cast<int>(road.ending)] +
           (road.pasted ? "_AfterAPaste" : "_Typed") + (road.slowly ? "_Slowly" : "_InOneBatch");
}

INSTANTIATE_TEST_SUITE_P(BothTablesEveryEndingKey, EndingKeyThenTyping, ::testing::ValuesIn(endingRoads()),
                         endingRoadName);

// ---- a close of the window, or Ctrl+Q, typed right after the keys ----

struct CloseRoad {
    bool returnTyped; // the velocity ended with Return before the close
    bool quitKey;     // Ctrl+Q in place of the close box
    bool slowly;
};

class CloseAfterTyping : public BatchedInput, public ::testing::WithParamInterface<CloseRoad> {};

// One layer over the half-space, layer 1's thickness edited and selected; then `7`, Tab, `3100` (and
// Return) and the close box or Ctrl+Q: the save question comes after the keys, with the thickness and the
// velocity entered, and after Cancel Quit the layer has both values typed.
TEST_P(CloseAfterTyping, TheSaveQuestionComesAfterTheKeysTypedBeforeIt)
{
    const CloseRoad road = GetParam();
    model->AddLayerButton()->click();
    fw::ListBox& table = layers();
    table.editCell(0, 1);
    ASSERT_NE(table.activeEditor(), nullptr);
    table.activeEditor()->selectAll();

    struct {
        bool asked = false;
        double thickness = 0;
        double velocity = 0;
        bool editing = true;
    } atQuestion;
    script.whileAsking([&](const fw::ScriptedDialogs::Asked&) {
        atQuestion.asked = true;
        atQuestion.thickness = model->model.layers[1].thickness;
        atQuestion.velocity = model->model.layers[1].velocity;
        atQuestion.editing = table.isEditing();
    });
    script.answerButton(QStringLiteral("Cancel Quit"));

    test::InputBatch batch(road.slowly);
    batch.type(&table, road.returnTyped ? QStringLiteral("7\t3100\n") : QStringLiteral("7\t3100"));
    if (road.quitKey)
        batch.key(&table, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    else
        batch.close(model);
    test::InputBatch::run();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Do you want to save changes to the model before closing?");
    EXPECT_TRUE(atQuestion.asked);
    EXPECT_EQ(atQuestion.thickness, 7);
    EXPECT_EQ(atQuestion.velocity, 3100) << "the question came before the velocity typed ahead of it";
    if (road.returnTyped) {
        EXPECT_FALSE(atQuestion.editing) << "the Return typed before the close had not ended the edit";
    }
    EXPECT_EQ(model->model.layers[1].thickness, 7);
    EXPECT_EQ(model->model.layers[1].velocity, 3100);
    EXPECT_EQ(number(table.cell(0, 1)), 7);
    EXPECT_EQ(number(table.cell(0, 2)), 3100);
    EXPECT_TRUE(model->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(fw::inputHeldBack());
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

INSTANTIATE_TEST_SUITE_P(CloseBoxOrQuitKey, CloseAfterTyping, ::testing::ValuesIn(closeRoads()),
                         [](const auto& named) {
                             const CloseRoad& road = named.param;
                             return std::string(road.returnTyped ? "ThenReturn" : "Typed") +
                                    (road.quitKey ? "_CtrlQ" : "_CloseBox") +
                                    (road.slowly ? "_Slowly" : "_InOneBatch");
                         });

// ---- one value pasted with its line end ----

enum class PasteKey { CtrlV, ShiftInsert };

// One value as another program puts it on the clipboard.
struct CopiedValue {
    const char* name;
    const char* text;
};

const CopiedValue kCopiedValues[] = {
    {"OneSpreadsheetCell", "7.5\r\n"},         // with the line end a spreadsheet gives one cell
    {"RowWithAnEmptySecondCell", "7.5\t\r\n"}, // a row of two spreadsheet cells, the second empty
    {"LeadingBlank", " 7.5"},
    {"BlanksAroundAndAnEmptyCell", " 7.5 \t \n"},
};

struct LineEndPaste {
    Table table;
    PasteKey paste;
    bool slowly;
    CopiedValue copied;
};

class ValueWithItsLineEnd : public BatchedInput, public ::testing::WithParamInterface<LineEndPaste> {};

// "7.5" as a spreadsheet copies it (one cell, or a row whose other cell is empty), or with blanks around it,
// pasted into the half-space's velocity or forward time 1 by the paste keys, and Return: the cell takes 7.5
// as its value and as its text, and Copy Model writes it as the one value it is. (The cell menu's Paste and
// the middle button, with another program's text, are tried on X: there a popup menu does not take the
// window's activation, as every window shown does here.)
TEST_P(ValueWithItsLineEnd, IsTakenAsTheValue)
{
    const LineEndPaste road = GetParam();
    fw::ListBox* table = &layers();
    TableCell at{0, 2};
    if (road.table == Table::Data) {
        DataWindow* data = openData();
        ASSERT_NE(data, nullptr);
        table = data->DataListBox();
        at = {0, 1};
    }
    fw::Clipboard::setText(QString::fromUtf8(road.copied.text));
    table->editCell(at.row, at.column);
    ASSERT_NE(table->activeEditor(), nullptr);
    table->activeEditor()->selectAll();

    test::InputBatch batch(road.slowly);
    switch (road.paste) {
    case PasteKey::CtrlV:
        batch.key(table, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        break;
    case PasteKey::ShiftInsert:
        batch.key(table, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    }
    batch.type(table, QStringLiteral("\n"));
    test::InputBatch::run();

    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(table->cell(at.row, at.column), "7.5");
    if (road.table == Table::Layers) {
        EXPECT_EQ(model->model.layers[1].velocity, 7.5);
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("EditCopyModel")));
        EXPECT_TRUE(test::clipboardText().contains(QStringLiteral("\n1\tinfinite\t7.5\t---\n")))
            << test::clipboardText().toStdString();
    }
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(script.beeps(), 0);
}

std::vector<LineEndPaste> lineEndPastes()
{
    std::vector<LineEndPaste> roads;
    for (const CopiedValue& copied : kCopiedValues)
        for (const Table table : {Table::Layers, Table::Data})
            for (const PasteKey paste : {PasteKey::CtrlV, PasteKey::ShiftInsert})
                for (const bool slowly : {false, true})
                    roads.push_back({table, paste, slowly, copied});
    return roads;
}

std::string lineEndPasteName(const ::testing::TestParamInfo<LineEndPaste>& named)
{
    const LineEndPaste& road = named.param;
    static const char* const pastes[] = {"CtrlV", "ShiftInsert"};
    return std::string(road.copied.name) + "_" + tableName(road.table).toStdString() + "_" +
           pastes[static_cast<int>(road.paste)] + (road.slowly ? "_Slowly" : "_InOneBatch");
}

INSTANTIATE_TEST_SUITE_P(EveryPasteRoad, ValueWithItsLineEnd, ::testing::ValuesIn(lineEndPastes()),
                         lineEndPasteName);

} // namespace
} // namespace quorvel
