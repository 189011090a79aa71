// The list box's heading row: a heading too long for its column wraps onto a second line, and
// the row goes back to one line when every heading fits again.
#include "framework/listbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
} // namespace quorvel::fw
