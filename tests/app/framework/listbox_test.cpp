// The list box's heading row: a heading too long for its column wraps onto a second line, and
// the row goes back to one line when every heading fits again.
#include "framework/listbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace quorvel::fw {
namespace {

// Whether every heading's wrapped text fits inside its section of the heading row.
bool headingsFit(const ListBox& box)
{
    const QHeaderView* header = box.horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < box.columnCount(); ++c) {
        const QRect room(0, 0, box.columnWidth(c) - 8, header->height());
        const QRect text =
            metrics.boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, box.heading(c));
        if (text.width() > room.width() || text.height() > room.height())
            return false;
    }
    return true;
}

TEST(ListBoxHeadings, LongHeadingsWrapAndTheRowShrinksBackWhenTheyFit)
{
    ListBox box;
    box.setColumnCount(3);
    box.setInitialHeadings(QStringLiteral("Geophone #\tForward error\tReverse error"));
    box.setColumnWidths(QStringLiteral("1*,1*,1*"));
    box.resize(600, 200);
    box.show();
    QApplication::processEvents();
    const int oneLine = box.horizontalHeader()->height();
    EXPECT_TRUE(headingsFit(box));
    EXPECT_LE(std::abs(box.columnWidth(0) - box.columnWidth(1)), 1) << "equal shares";

    box.resize(240, 200);
    QApplication::processEvents();
    EXPECT_GT(box.horizontalHeader()->height(), oneLine);
    EXPECT_TRUE(headingsFit(box)) << "the words stand on two lines";

    box.resize(600, 200);
    QApplication::processEvents();
    EXPECT_EQ(box.horizontalHeader()->height(), oneLine);
}

// The columns share the room beside the vertical scroll bar, whether the rows that bring the bar
// in are there when the table is first shown or come later, and take the bar's room back when it
// goes: the last column never runs under the bar, and every heading still fits.
TEST(ListBoxHeadings, ColumnsShareTheRoomLeftBesideTheScrollBar)
{
    const auto settle = [] {
        // The view lays out its rows and scroll bars in passes of the event loop after a change.
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    };
    const auto sharedOut = [](const ListBox& box) {
        int total = 0;
        for (int c = 0; c < box.columnCount(); ++c)
            total += box.columnWidth(c);
        return total == box.viewport()->width();
    };
    for (const int rowsAtShow : {40, 2}) {
        ListBox box;
        box.setColumnCount(5);
        box.setInitialHeadings(QStringLiteral("Geophone\tDistance (m)\tForward time (ms)\t"
                                              "Rev. distance (m)\tReverse time (ms)"));
        box.setColumnsResizable(true);
        box.setRowCount(rowsAtShow);
        box.resize(498, 158);
        box.show();
        settle();
        for (const int rows : {40, 2, 40}) {
            box.setRowCount(rows);
            settle();
            EXPECT_EQ(box.verticalScrollBar()->isVisible(), rows == 40) << rowsAtShow << " " << rows;
            EXPECT_TRUE(sharedOut(box)) << rowsAtShow << " " << rows;
            EXPECT_TRUE(headingsFit(box)) << rowsAtShow << " " << rows;
        }
    }
}

// A box built or changed while hidden lays its headings out once, when it is shown, and not at
// every step of its making: no column is sized while it is hidden, and each at most once on the show.
TEST(ListBoxHeadings, AHiddenBoxLaysOutItsHeadingsOnceWhenShown)
{
    ListBox box;
    std::vector<int> resizes;
    QObject::connect(box.horizontalHeader(), &QHeaderView::sectionResized, &box,
                     [&](int column, int, int) { resizes.push_back(column); });
    const auto eachColumnAtMostOnce = [&] {
        for (int c = 0; c < box.columnCount(); ++c)
            if (std::count(resizes.begin(), resizes.end(), c) > 1)
                return false;
        return true;
    };

    box.setColumnCount(4);
    box.setInitialHeadings(QStringLiteral("Layer\tThickness (m)\tVelocity (m/s)\tAngle (\u00b0)"));
    box.setColumnsResizable(false);
    box.resize(498, 100);
    EXPECT_TRUE(resizes.empty());
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(eachColumnAtMostOnce());
    EXPECT_TRUE(headingsFit(box));

    box.hide();
    resizes.clear();
    box.setHeading(1, QStringLiteral("Layer thickness (m)"));
    box.setColumnCount(5);
    box.setHeading(4, QStringLiteral("Notes"));
    box.resize(400, 100);
    EXPECT_TRUE(resizes.empty());
    box.show();
    QApplication::processEvents();
    EXPECT_FALSE(resizes.empty());
    EXPECT_TRUE(eachColumnAtMostOnce());
    EXPECT_TRUE(headingsFit(box));
}

// A change of the table's shape while a cell is being edited enters the typed text first and
// leaves no editor behind.
TEST(ListBoxEditing, ColumnAndRowChangesFinishTheEditFirst)
{
    ListBox box;
    box.setColumnCount(3);
    box.setColumnType(1, ListBox::TypeEditable);
    box.setRowCount(2);
    box.resize(300, 200);
    box.show();
    int actions = 0;
    box.cellAction = [&](int, int) { ++actions; };

    box.editCell(1, 1);
    ASSERT_NE(box.activeEditor(), nullptr);
    box.activeEditor()->setText(QStringLiteral("7"));
    box.setColumnCount(5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box.cell(1, 1), "7");
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(box.isEditing());
    EXPECT_FALSE(box.commitEdit());

    box.editCell(1, 1);
    ASSERT_NE(box.activeEditor(), nullptr);
    box.activeEditor()->setText(QStringLiteral("8"));
    box.setRowCount(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box.isEditing());
    EXPECT_FALSE(box.commitEdit());
}

// Return in a cell's editor ends the edit in the key's own turn (Qt's delegate would end it in a later
// one, and keys typed meanwhile would land in the editor still open): the cell's action runs once, from the
// event loop, and an edit begun right after it stays open.
TEST(ListBoxEditing, ReturnEndsTheEditInItsOwnTurnAndItsActionRunsOnce)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
        });
    struct Restore {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};

    ListBox box;
    box.setColumnCount(2);
    box.setColumnType(1, ListBox::TypeEditable);
    box.setRowCount(3);
    box.resize(300, 200);
    box.show();
    int actions = 0;
    box.cellAction = [&](int, int) { ++actions; };

    box.editCell(1, 1);
    ASSERT_NE(box.activeEditor(), nullptr);
    box.activeEditor()->setText(QStringLiteral("7"));
    QTest::keyClick(box.activeEditor(), Qt::Key_Return);
    EXPECT_FALSE(box.isEditing()) << "Return ends the edit in its own turn";
    EXPECT_FALSE(box.commitEdit()) << "nothing is left to enter";
    box.editCell(2, 1); // and the next one begun
    ASSERT_NE(box.activeEditor(), nullptr);
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
    EXPECT_EQ(box.cell(1, 1), "7");
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(box.isEditing()) << "the edit begun since stays open";
    EXPECT_EQ(box.editingRow(), 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    box.cancelEdit();
}

// What was read from the cells is kept as long as the revision stands: every way the cells' texts,
// rows, columns or order change gives a new one, reading gives none.
TEST(ListBoxRevision, EveryChangeOfTheCellsGivesANewRevisionAndReadingNone)
{
    ListBox box;
    box.setColumnCount(3);
    box.setColumnType(1, ListBox::TypeEditable);
    box.setColumnSortDirection(1, ListBox::SortAscending);
    box.setRowCount(3);
    for (int r = 0; r < 3; ++r)
        box.setCell(r, 1, QString::number(3 - r));
    box.resize(300, 200);
    box.show();

    struct Change {
        const char* what;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"setCell", [&] { box.setCell(0, 2, QStringLiteral("x")); }},
        {"an edit typed into a cell",
         [&] {
             box.editCell(1, 1);
             ASSERT_NE(box.activeEditor(), nullptr);
             box.activeEditor()->setText(QStringLiteral("7"));
             box.commitEdit();
         }},
        {"sortByColumn", [&] { box.sortByColumn(1); }},
        {"sortByColumn descending", [&] { box.sortByColumn(1, true); }},
        {"addRow", [&] { box.addRow(QStringLiteral("4")); }},
        {"insertRow", [&] { box.insertRow(0, QStringLiteral("0")); }},
        {"removeRow", [&] { box.removeRow(1); }},
        {"setRowCount, more", [&] { box.setRowCount(8); }},
        {"setRowCount, fewer", [&] { box.setRowCount(2); }},
        {"setColumnCount", [&] { box.setColumnCount(5); }},
        {"deleteAllRows", [&] { box.deleteAllRows(); }},
    };
    for (const Change& c : changes) {
        const std::uint64_t before = box.revision();
        c.change();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(box.revision(), before) << c.what;
    }

    box.setRowCount(2);
    box.setCell(1, 1, QStringLiteral("5"));
    const std::uint64_t before = box.revision();
    (void)box.cell(1, 1);
    (void)box.cellRef(1, 1);
    (void)box.rowCount();
    EXPECT_EQ(box.revision(), before);
}

// Outside cell editing a typed key goes to keyDown first; a key it consumes leaves the list's own
// handling (here: the jump to the row whose first cell starts with the key) undone.
TEST(ListBoxEditing, KeysTypedOutsideAnEditReachKeyDownWhichMayConsumeThem)
{
    ListBox box;
    box.setColumnCount(2);
    box.setRowCount(3);
    for (int row = 0; row < 3; ++row)
        box.setCell(row, 0, QString::number(row + 1));
    box.resize(300, 200);
    box.show();
    box.setFocus();
    box.setCurrentIndex(box.model()->index(0, 0));
    QStringList seen;
    bool consume = true;
    box.keyDown = [&](const QString& key) {
        seen << key;
        return consume;
    };

    QTest::keyClick(&box, Qt::Key_3);
    EXPECT_EQ(box.currentIndex().row(), 0) << "consumed";
    consume = false;
    QTest::keyClick(&box, Qt::Key_3);
    EXPECT_EQ(box.currentIndex().row(), 2) << "passed on to the list";
    EXPECT_EQ(seen, (QStringList{"3", "3"}));

    // While a cell is edited the keys go to the cell's own key event instead.
    box.setColumnType(1, ListBox::TypeEditable);
    box.editCell(0, 1);
    ASSERT_NE(box.activeEditor(), nullptr);
    QTest::keyClick(box.activeEditor(), Qt::Key_5);
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
} // namespace quorvel::fw
