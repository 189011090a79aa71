/*
 * Tests fw::ListBox on its own. It checks that cells stay with their rows through inserts,
 * removals and resizes, and that batched writes reach the view as one change. It also checks
 * sorting through the compareRows callback once a sort direction is set, and which cells may be
 * edited by column and cell type. The last tests cover committing or abandoning edits with
 * cellAction and keys caught by cellKeyDown. The helpers build a box from rows of text, read one
 * column back, and send a single key press straight to a widget.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/text/numbertext.h"
#include "framework/listbox.h"

using quorvel::fw::ListBox;

namespace {

// The first text of each row goes to addRow and the rest into the new last row by column; cells a
// row does not give stay empty. The size gives the box room once shown.
std::unique_ptr<ListBox> makeBox(int columns, const std::vector<QStringList>& rows)
{
    auto box = std::make_unique<ListBox>();
    box->setColumnCount(columns);
    box->resize(400, 200);
    for (const QStringList& row : rows) {
        box->addRow(row.value(0));
        for (int c = 1; c < row.size(); ++c)
            box->setCell(box->rowCount() - 1, c, row[c]);
    }
    return box;
}

QStringList column(const ListBox& box, int c)
{
    QStringList out;
    for (int r = 0; r < box.rowCount(); ++r)
        out << box.cell(r, c);
    return out;
}

// Sends a key press only, with no release, and delivers it at once through sendEvent. The text
// carries the typed character, as "\t" for Tab.
void typeKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(ListBox, RowsKeepTheirCellsThroughInsertRemoveAndResize)
{
    auto box = makeBox(3, {{"1", "a", "b"}, {"2", "c", "d"}, {"3", "e", "f"}});
    // The row inserted at index 1 has only its first cell, so once row 0 is removed, column 1
    // reads "", "c", "e".
    box->insertRow(1, "x");
    EXPECT_EQ(column(*box, 0), (QStringList{"1", "x", "2", "3"}));
    EXPECT_EQ(box->cell(2, 2), "d");
    box->removeRow(0);
    EXPECT_EQ(column(*box, 1), (QStringList{"", "c", "e"}));
    // Growing adds empty rows; shrinking to 2 keeps the first two rows, "x" and "2".
    box->setRowCount(5);
    EXPECT_EQ(box->rowCount(), 5);
    EXPECT_EQ(box->cell(4, 1), "");
    box->setRowCount(2);
    EXPECT_EQ(column(*box, 0), (QStringList{"x", "2"}));
    // Out of range reads give empty text, writes are ignored.
    box->setCell(7, 0, "nope");
    EXPECT_EQ(box->cell(7, 0), "");
    EXPECT_EQ(box->cell(0, 9), "");
    // More columns keep the cells of the old ones.
    box->setColumnCount(4);
    EXPECT_EQ(box->cell(1, 2), "d");
    EXPECT_EQ(box->cell(1, 3), "");
}

TEST(ListBox, BatchedWritesReachTheViewOnce)
{
    auto box = makeBox(2, {{"1", "a"}, {"2", "b"}});
    int changes = 0;
    QObject::connect(box->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    box->beginUpdate();
    box->setCell(0, 1, "p");
    box->setCell(1, 1, "q");
    box->endUpdate();
    // Two writes between beginUpdate and endUpdate raise dataChanged only once, and the model
    // still holds the last value.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->model()->data(box->model()->index(1, 1)).toString(), "q");
}

TEST(ListBox, SortsByTheRowComparisonOnlyWhereAColumnMaySort)
{
    auto box = makeBox(2, {{"10", "10.2"}, {"9", "9.5"}, {"1", "11"}, {"2", "1.23E-5"}});
    // The comparison gets two row indices and a column, sets result to -1, 0 or 1, and returns
    // true when it has decided. Comparing as numbers puts "1.23E-5" below "9.5", which text order
    // would not.
    box->compareRows = [&](int a, int b, int c, int& result) {
        const double x = quorvel::textToNumber(box->cell(a, c).toStdString());
        const double y = quorvel::textToNumber(box->cell(b, c).toStdString());
        result = x < y ? -1 : (y < x ? 1 : 0);
        return true;
    };
    box->sortByColumn(1); // no sort direction yet: nothing moves
    EXPECT_EQ(column(*box, 0), (QStringList{"10", "9", "1", "2"}));

    // Column -1 sets the direction for every column here, since columns 1 and 0 both sort
    // afterwards.
    box->setColumnSortDirection(-1, ListBox::SortAscending);
    box->sortByColumn(1);
    EXPECT_EQ(column(*box, 1), (QStringList{"1.23E-5", "9.5", "10.2", "11"}));
    box->sortByColumn(0);
    EXPECT_EQ(column(*box, 0), (QStringList{"1", "2", "9", "10"}));
    // Rows move whole: sorting by column 0 carries each column 1 text with its row.
    EXPECT_EQ(column(*box, 1), (QStringList{"11", "1.23E-5", "9.5", "10.2"}));

    // Without a comparison the texts decide.
    box->compareRows = nullptr;
    box->sortByColumn(0);
    // Compared as text, "10" comes before "2".
    EXPECT_EQ(column(*box, 0), (QStringList{"1", "10", "2", "9"}));
}

TEST(ListBox, CellTypesDecideWhatMayBeEdited)
{
    auto box = makeBox(3, {{"1", "10", "500"}, {"2", "infinite", "8000"}});
    box->setColumnType(1, ListBox::TypeEditable);
    box->setColumnType(2, ListBox::TypeEditable);
    // The cell type overrides its editable column, and column 0 keeps the default type, which
    // cannot be edited.
    box->setCellType(1, 1, ListBox::TypeNormal);
    EXPECT_FALSE(box->isCellEditable(0, 0));
    EXPECT_TRUE(box->isCellEditable(0, 1));
    EXPECT_FALSE(box->isCellEditable(1, 1));
    EXPECT_TRUE(box->isCellEditable(1, 2));
    box->show();
    // Asking to edit a cell that cannot be edited opens no editor.
    box->editCell(1, 1);
    EXPECT_FALSE(box->isEditing());
    box->editCell(1, 2);
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->editingRow(), 1);
    EXPECT_EQ(box->editingColumn(), 2);
}

TEST(ListBox, FinishedEditRaisesCellActionOnlyForChangedText)
{
    auto box = makeBox(2, {{"1", "10"}, {"2", "20"}});
    box->setColumnType(1, ListBox::TypeEditable);
    box->show();
    std::vector<std::pair<int, int>> actions;
    box->cellAction = [&](int r, int c) {
        actions.emplace_back(r, c);
        // The handler rewrites the cell, and that text is the one kept after the commit.
        box->setCell(r, c, "put back"); // a handler may rewrite the cell
    };

    box->editCell(0, 1);
    ASSERT_NE(box->activeEditor(), nullptr);
    box->activeEditor()->setText("12.5");
    // commitEdit returns true when an editor was open, and false when none is.
    EXPECT_TRUE(box->commitEdit());
    EXPECT_FALSE(box->isEditing());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(0, 1));
    EXPECT_EQ(box->cell(0, 1), "put back");

    // Walking through a cell without changing it is not an edit.
    box->editCell(1, 1);
    // The text is unchanged, so no cellAction is raised.
    EXPECT_TRUE(box->commitEdit());
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_FALSE(box->commitEdit()); // nothing open any more

    // Escape abandons the edit.
    box->editCell(1, 1);
    box->activeEditor()->setText("99");
    // Escape closes the editor once events are processed, keeping the old "20" and raising no
    // action.
    typeKey(box->activeEditor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->cell(1, 1), "20");
    EXPECT_EQ(actions.size(), 1u);
}

TEST(ListBox, KeysInACellGoToCellKeyDownFirst)
{
    auto box = makeBox(3, {{"1", "10", "500"}, {"2", "20", "800"}});
    box->setColumnType(1, ListBox::TypeEditable);
    box->setColumnType(2, ListBox::TypeEditable);
    box->show();
    QStringList log;
    box->cellAction = [&](int r, int c) { log << QStringLiteral("action %1,%2").arg(r).arg(c); };
    // cellKeyDown sees each key's text and modifiers before the box does; returning false leaves
    // the key to the box. Here a Tab moves the editor to the other row and column and selects all
    // of its text.
    box->cellKeyDown = [&](int r, int c, const QString& key, Qt::KeyboardModifiers mods) {
        if (key != "\t")
            return false;
        log << QStringLiteral("tab %1,%2%3").arg(r).arg(c).arg(mods & Qt::ShiftModifier ? " shift" : "");
        box->editCell(r == 0 ? 1 : 0, c == 1 ? 2 : 1);
        box->selectEditText(0, 999);
        return true;
    };
    box->editCell(0, 1);
    box->activeEditor()->setText("15");
    // The handler logs the Tab first; moving the editor then commits "15", which raises cellAction
    // for 0,1 afterwards.
    typeKey(box->activeEditor(), Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(box->editingRow(), 1);
    EXPECT_EQ(box->editingColumn(), 2);
    EXPECT_EQ(box->activeEditor()->selectedText(), "800");
    // The Backtab press is sent with no text, yet the log shows it reaching cellKeyDown as "\t"
    // with Shift. The unchanged "800" raises no action.
    typeKey(box->activeEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(log, (QStringList{"tab 0,1", "action 0,1", "tab 1,2 shift"}));
    EXPECT_EQ(box->cell(0, 1), "15");
    EXPECT_EQ(box->editingRow(), 0);
    EXPECT_EQ(box->editingColumn(), 1);
}
