// Input that reaches the program in one batch, as it does while the program is busy: keys, clicks and
// pastes queued before the event loop runs land where they land when typed slowly. Work that a key or a
// click puts off to a later turn (the next cell's editor after Tab, a paste, the edit of a clicked cell, a
// value entered before a menu opens) runs before whatever was typed after it.
#include "activemodelwindowtest.h"

#include "app/datawindow/datawindow.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/unixbutton.h"
#include "core/model/layeredits.h"
#include "framework/inputorder.h"
#include "framework/clipboard.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "support/inputbatch.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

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
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    model->AddLayerButton()->click();
    fw::ListBox& table = layers();
    const QString depthBefore = table.cell(1, 1);
    const TableCell next = nextLayerCell(table.rowCount(), {1, 1}, false);
    ASSERT_EQ(next.column, 2);
    script.answerOk();

    table.editCell(1, 1);
    ASSERT_NE(table.activeEditor(), nullptr);
    table.activeEditor()->selectAll();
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

class MenuWithAnEditPending : public BatchedInput, public ::testing::WithParamInterface<bool> {};

// "12.5" typed into forward time 1 and, in the same batch, the Window menu opened (by a click on its title
// or by Alt+W) and its Plot chosen with P: the time is entered, then the menu opens and takes the P.
TEST_P(MenuWithAnEditPending, TheTimeIsEnteredAndTheKeysAfterGoToTheMenu)
{
    const bool byClick = GetParam();
    DataWindow* data = openData();
    ASSERT_NE(data, nullptr);
    fw::ListBox& times = *data->DataListBox();
    auto* bar = qobject_cast<QMenuBar*>(data->menuWidget());
    ASSERT_NE(bar, nullptr);
    const QPoint title = bar->actionGeometry(data->menuItem(QStringLiteral("WindowMenu"))->action()).center();
    times.editCell(0, 1);
    ASSERT_NE(times.activeEditor(), nullptr);

    test::InputBatch batch;
    batch.type(&times, QStringLiteral("12.5"));
    if (byClick)
        batch.click(bar, title);
    else
        batch.key(&times, Qt::Key_W, Qt::AltModifier, QStringLiteral("w"));
    batch.type(&times, QStringLiteral("p"));
    test::InputBatch::run();

    EXPECT_EQ(number(times.cell(0, 1)), 12.5);
    EXPECT_FALSE(times.isEditing());
    EXPECT_NE(model->myPlotWindow, nullptr) << "the P typed after the menu chose its Plot";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_FALSE(fw::mouseButtonHeld());
}

INSTANTIATE_TEST_SUITE_P(ByClickOrAltKey, MenuWithAnEditPending, ::testing::Bool(),
                         [](const auto& road) { return road.param ? "ByClick" : "ByAltKey"; });

} // namespace
} // namespace quorvel
