// Printing and copying the model window.
#include <QHeaderView>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>

#include "app/shell/utilities.h"
#include "framework/clipboard.h"
#include "framework/graphics.h"
#include "framework/listbox.h"
#include "modelfiles_fixture.h"
#include "support/clipboardtext.h"
#include "support/screenshot.h"

using namespace quorvel;
using Kind = fw::ScriptedDialogs::Kind;

namespace {

// Each row gets its 1-based number as its first cell, and "row.column" in its other cells, with a
// 0-based row. So makeList(3, 2) gives the rows "1, 0.1, 0.2" and "2, 1.1, 1.2" under the headings
// "Heading 0" to "Heading 2".
std::unique_ptr<fw::ListBox> makeList(int columns, int rows)
{
    auto list = std::make_unique<fw::ListBox>();
    list->setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        list->setHeading(c, QStringLiteral("Heading %1").arg(c));
    for (int r = 0; r < rows; ++r) {
        list->addRow(QString::number(r + 1));
        for (int c = 1; c < columns; ++c)
            list->setCell(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    }
    return list;
}

// Counts the pages by matching "/Type /Page" in the raw file, read as Latin-1. The \b keeps
// "/Pages" from counting, because an "s" follows. A file that cannot be opened gives -1, which
// fails every page-count check below.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page\\b")));
}

// Printed pages are kept with the screenshots, to be looked at, when those are asked for.
void keepForLooking(const QString& pdf, const QString& name)
{
    test::keepFile(pdf, name);
}

} // namespace

TEST_F(ModelFilesTest, CopyListBoxGivesTabSeparatedLines)
{
    // Row 1's middle cell is emptied so the expected text shows two tabs side by side where the
    // empty cell sits.
    auto list = makeList(3, 2);
    list->setCell(1, 1, "");
    // The headings come first as one line, then one line per row; every line, the last too, ends
    // with a line end.
    EXPECT_EQ(ModelTable::copyListBox(*list), "Heading 0\tHeading 1\tHeading 2\n1\t0.1\t0.2\n2\t\t1.2\n");
    // With the header hidden, the headings line is left out and only the rows are copied.
    list->horizontalHeader()->hide();
    EXPECT_EQ(ModelTable::copyListBox(*list), "1\t0.1\t0.2\n2\t\t1.2\n");
}

TEST_F(ModelFilesTest, CopyModelPutsTheWholeWindowOnTheClipboard)
{
    ModelTable* m = start();
    // Kilometres are chosen so the distances below are written in km, such as ".0100".
    m->changeTokm();
    m->_EditCopyModel_Action();
    const QString text = test::clipboardText();
    EXPECT_EQ(text, m->modelText());
    const QStringList lines = text.split('\n');
    // 3 title lines, the layer heading and its single layer, one blank line, the geophone heading
    // and its 10 geophones, and the empty piece left after the final line end: 18 in all.
    ASSERT_EQ(lines.size(), 3 + 2 + 1 + 11 + 1); // the text ends with a line end
    EXPECT_EQ(lines[0], "Model Table");
    EXPECT_EQ(lines[1], "10 geophones spaced .0100 km apart");
    EXPECT_EQ(lines[2], "Shots .0100 km from end geophones");
    EXPECT_EQ(lines[3], "Layer\tThickness (km)\tVelocity (m/s)\tAngle (°)");
    EXPECT_EQ(lines[4], "1\tinfinite\t8000\t---");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Geophone\tDistance (km)\tForward time (ms)\tRev. distance (km)\tReverse time (ms)");
    EXPECT_EQ(lines[7], "1\t.0100\t1.25\t.100\t12.5");
    EXPECT_EQ(lines.back(), "");

    // Switching units rewrites the spacing and offset lines, so ".0100 km" becomes "10.0 meters".
    m->changeToMeters();
    EXPECT_TRUE(m->modelText().contains(
        "\n10 geophones spaced 10.0 meters apart\nShots 10.0 meters from end geophones\n"));
}

TEST_F(ModelFilesTest, PrintListboxGoesOnOverPagesWithHeadings)
{
    auto list = makeList(4, 80);
    // Without a surface nothing is drawn.
    EXPECT_EQ(ModelTable::printListbox(*list, nullptr, 33, 72), 33);

    const QString path = dir.filePath("table.pdf");
    {
        // A 300 by 400 point page at 72 dpi with no margins. The block ends the Graphics and then
        // the writer, so the PDF is finished before pdfPages reads it.
        QPdfWriter pdf(path);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(300, 400), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        fw::Graphics g(&pdf);
        // The result is the y position for whatever follows the table on its last page, so it must
        // pass the starting y of 10.
        const int next = ModelTable::printListbox(*list, &g, 10, 72);
        EXPECT_GT(next, 10);
        EXPECT_LE(next, g.height() + 40) << "the table ends on its last page";
    }
    // 80 rows of about 18 points is some 1440 points, more than three and a half 400-point pages.
    EXPECT_GE(pdfPages(path), 4) << "80 rows of about 18 points need several 400-point pages";
    keepForLooking(path, "table-pages.pdf");

    // On one page, the result is the baseline below the last row, rows 4 pixels apart plus text.
    QImage page(600, 800, QImage::Format_ARGB32);
    page.fill(Qt::white);
    fw::Graphics g(&page);
    auto shortList = makeList(4, 3);
    const int three = ModelTable::printListbox(*shortList, &g, 0, 72);
    shortList->addRow("4");
    // The same list drawn again from y 0 with one more row, so the difference between the two
    // results is the height of one row.
    const int four = ModelTable::printListbox(*shortList, &g, 0, 72);
    EXPECT_EQ(four - three, g.textHeight() + 4);
}

TEST_F(ModelFilesTest, PrintAsksPageSetupOnceAndPrintsToThePrinter)
{
    ModelTable* m = start();
    // A second and third layer are put into the model and a matching second row into the layer
    // list, before the layers and times are computed.
    m->model.layers.resize(3);
    m->model.layers[1] = layer{12.5, 500, 2};
    m->model.layers[2] = layer{9e10, 3000, 0};
    m->ListBox1()->addRow("2");
    m->updateLayers();
    m->calculateTimes();

    const QString path = dir.filePath("model.pdf");
    // The print dialog's output goes to this PDF file.
    script.setPrintOutput(path);
    script.answerCancel(); // page setup cancelled: nothing more is asked
    EXPECT_FALSE(m->_FilePrint_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, Kind::PageSetup);

    script.clear();
    script.answerOk(); // page setup
    script.answerOk(); // print dialog, at the printer's own resolution
    // Going through the menu dispatch, a finished print reports true.
    EXPECT_TRUE(app->handleMenuItem("FilePrint"));
    ASSERT_EQ(script.asked().size(), 2u);
    EXPECT_EQ(script.asked()[1].kind, Kind::Print);
    EXPECT_EQ(pdfPages(path), 1);
    keepForLooking(path, "model-print.pdf");

    script.clear();
    // Only one answer is queued because the page setup stored by the print above is reused, so
    // only the print dialog is asked.
    script.answerCancel(); // the stored setup is used; the print dialog is cancelled
    EXPECT_FALSE(m->_FilePrint_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, Kind::Print);
}

TEST_F(ModelFilesTest, PageSetupCommandStoresTheSetupForEveryLaterPrint)
{
    ModelTable* m = start();
    script.answerCancel();
    // The page-setup command returns false whether it is cancelled or accepted; only an accepted
    // setup fills PageSettings.
    EXPECT_FALSE(app->handleMenuItem("FilePageSetup"));
    EXPECT_TRUE(app->PageSettings.isEmpty());
    script.answerOk();
    EXPECT_FALSE(app->handleMenuItem("FilePageSetup"));
    EXPECT_FALSE(app->PageSettings.isEmpty());

    script.clear();
    script.setPrintOutput(dir.filePath("again.pdf"));
    script.answerOk();
    // With PageSettings already filled, printing skips page setup and asks only the print dialog.
    EXPECT_TRUE(m->_FilePrint_Action());
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].kind, Kind::Print);
}
