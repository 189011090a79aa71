// Picks reach the observation table as the user meant them or not at all: a pasted block fills the cells it
// shows (columns side by side, gaps, sorted tables), and a text that is no time ("-", ".", a number out of
// range) never becomes a pick. Through the real data window, its table, the clipboard, the keyboard and
// mouse, the menu bar's Save Data and the scripted dialogs; checked in the cells, the misfit, the saved file
// and the messages.
#include "allocatedbytes.h"
#include "datawindowtest.h"

#include "app/shell/editnumberfield.h"
#include "core/data/rmsmisfit.h"
#include "framework/clipboard.h"
#include "framework/menubar.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

constexpr int kGeophones = 5;

class EnteringPicks : public test::DataWindowTest {
  protected:
    // Five geophones whose model times are forward i ms and reverse 10 * i ms.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        model->EditNumGeophones()->setText(QString::number(kGeophones));
        model->EditNumGeophones_LostFocus();
        for (int i = 1; i <= kGeophones; ++i) {
            model->model.phones[i].forwardTime = 0.001 * i;
            model->model.phones[i].reverseTime = 0.01 * i;
        }
        takeModelTimesAsCalculated();
        model->setChanged(false);
        ASSERT_NO_FATAL_FAILURE(openDataWindow());
    }

    // The time and error cells of every geophone, in geophone order, as "forward|reverse" or
    // "forward|its error|reverse|its error".
    QStringList byGeophone()
    {
        QStringList rows(kGeophones);
        for (int r = 0; r < table().rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < table().columnCount(); ++c)
                cells << cell(r, c);
            rows[cell(r, 0).toInt() - 1] = cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Empties the table, shows or hides the error columns, then fills the cells given by geophone.
    void reset(bool errors, const QStringList& rows)
    {
        table().commitEdit();
        for (int r = 0; r < table().rowCount(); ++r)
            for (int c = 1; c < table().columnCount(); ++c)
                table().setCell(r, c, QString());
        Utilities::useErrorBars = errors;
        data->changeErrorsView();
        data->start(model);
        table().sortByColumn(0);
        for (int g = 0; g < rows.size(); ++g) {
            const QStringList cells = rows[g].split(QLatin1Char('|'));
            for (int c = 0; c < cells.size(); ++c)
                table().setCell(g, c + 1, cells[c]);
        }
        data->updateRMS();
        data->changed = false;
        Utilities::SetWindowModified(data, false);
    }

    // The ways a cell being edited is left; each enters or refuses what the cell holds.
    enum class Leave { Return, Tab, ClickElsewhere, SaveData };
    static constexpr std::pair<Leave, const char*> kWaysToLeave[] = {
        {Leave::Return, "Return"},
        {Leave::Tab, "Tab"},
        {Leave::ClickElsewhere, "a click on another cell"},
        {Leave::SaveData, "Ctrl+S"}};
    void leaveCell(QLineEdit* editor, Leave leave)
    {
        switch (leave) {
        case Leave::Return:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case Leave::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case Leave::ClickElsewhere:
            click(2, 2);
            break;
        case Leave::SaveData:
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            break;
        }
    }

    // One click on the cell shown in that row and column starts editing it.
    QLineEdit* click(int row, int column)
    {
        const QRect rect = table().visualRect(table().model()->index(row, column));
        QTest::mouseClick(table().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        return table().activeEditor();
    }

    // The "Time" lines of the file that Save Data writes.
    QStringList savedTimeLines(const QString& name)
    {
        const QString file = dir.filePath(name);
        script.answerFile(file);
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Time,")))
                lines << line;
        return lines;
    }

    // The label for observations that differ from the model's times by these many milliseconds.
    static QString misfit(std::initializer_list<double> differences)
    {
        double sum = 0;
        for (const double d : differences)
            sum += d * d;
        const double ms =
            differences.size() == 0 ? 0 : std::sqrt(sum / static_cast<double>(differences.size()));
        return QString::fromStdString(rmsMisfitLabel(ms / 1000, 0.001));
    }
};

const QStringList blankRows(kGeophones, QStringLiteral("|"));

TEST_F(EnteringPicks, APastedBlockFillsTheCellsItShows)
{
    const QString refusedBlock = QStringLiteral(" Nothing was pasted.");
    const QString noColumn =
        QStringLiteral("; without tabs between the cells it cannot be told which column a value belongs to.");
    const QStringList picked{"4.5|", "|", "|", "|", "|"};
    const QStringList withErrors(kGeophones, QStringLiteral("|||"));
    const struct Case {
        const char* name;
        bool errors = false;
        QStringList before = blankRows; // cells by geophone
        int sortColumn = -1;            // clicked on this heading before the paste
        int row = 0, column = 1;        // the cell clicked, as shown
        QString clipboard;
        QStringList after = {}; // cells by geophone
        QString message = {};   // the refusal, or empty
        QString misfit = {};    // after a paste
        QStringList file = {};  // the "Time" lines Save Data then writes
    } cases[] = {
        {.name = "one number goes into the cell, as written",
         .clipboard = "1.5E1\n",
         .after = {"1.5E1|", "|", "|", "|", "|"},
         .misfit = misfit({14}),
         .file = {"Time,1,15, ", "Time,2, , ", "Time,3, , ", "Time,4, , ", "Time,5, , "}},
        {.name = "one column fills the cells below",
         .row = 1,
         .clipboard = "7\n8\n9\n",
         .after = {"|", "7|", "8|", "9|", "|"},
         .misfit = misfit({5, 5, 5}),
         .file = {"Time,1, , ", "Time,2,7, ", "Time,3,8, ", "Time,4,9, ", "Time,5, , "}},
        {.name = "two columns go side by side: forward and reverse time of each geophone",
         .clipboard = "2\t13\n3\t23",
         .after = {"2|13", "3|23", "|", "|", "|"},
         .misfit = misfit({1, 3, 1, 3}),
         .file = {"Time,1,2,13", "Time,2,3,23", "Time,3, , ", "Time,4, , ", "Time,5, , "}},
        {.name = "four columns with errors shown: time, its error, time, its error",
         .errors = true,
         .before = withErrors,
         .row = 2,
         .clipboard = "2\t0.5\t13\t1\n3\t0.5\t23\t1.5\n",
         .after = {"|||", "|||", "2|0.5|13|1", "3|0.5|23|1.5", "|||"},
         .misfit = misfit({1, 17, 1, 17}),
         .file = {"Time,1, , , , ", "Time,2, , , , ", "Time,3,2,0.5,13,1", "Time,4,3,0.5,23,1.5",
                  "Time,5, , , , "}},
        {.name = "an empty line is a missing pick and the picks below keep their geophones",
         .before = {"|", "|", "4.5|", "|", "|"},
         .row = 1,
         .clipboard = "7\n\n9",
         .after = {"|", "7|", "|", "9|", "|"},
         .misfit = misfit({5, 5}),
         .file = {"Time,1, , ", "Time,2,7, ", "Time,3, , ", "Time,4,9, ", "Time,5, , "}},
        {.name = "an empty cell of a block empties its cell",
         .before = {"1|10", "2|20", "|", "|", "|"},
         .clipboard = "1.5\t\n\t21",
         .after = {"1.5|", "|21", "|", "|", "|"},
         .misfit = misfit({0.5, 1}),
         .file = {"Time,1,1.5, ", "Time,2, ,21", "Time,3, , ", "Time,4, , ", "Time,5, , "}},
        {.name = "a line end after the last line adds no row",
         .row = 3,
         .column = 2,
         .clipboard = "7\n8\n",
         .after = {"|", "|", "|", "|7", "|8"},
         .misfit = misfit({33, 42}),
         .file = {"Time,1, , ", "Time,2, , ", "Time,3, , ", "Time,4, ,7", "Time,5, ,8"}},
        // Sorted on the reverse times the rows show geophones 5, 4, 3, 2, 1: the second row is geophone 4.
        {.name = "a sorted table is put back in geophone order and filled from the clicked geophone",
         .before = {"|50", "|40", "|30", "|20", "|10"},
         .sortColumn = 2,
         .row = 1,
         .clipboard = "1\n2",
         .after = {"|50", "|40", "|30", "1|20", "2|10"},
         .misfit = misfit({40, 20, 0, 20, 40, 3, 3}),
         .file = {"Time,1, ,50", "Time,2, ,40", "Time,3, ,30", "Time,4,1,20", "Time,5,2,10"}},
        {.name = "columns aligned by blanks, as an editor or a terminal shows them",
         .clipboard = "  1.5     12\n 13.25    10\n",
         .after = {"1.5|12", "13.25|10", "|", "|", "|"},
         .misfit = misfit({0.5, 2, 11.25, 10}),
         .file = {"Time,1,1.5,12", "Time,2,13.25,10", "Time,3, , ", "Time,4, , ", "Time,5, , "}},
        {.name = "a line of blanks between aligned lines is a geophone without picks",
         .before = {"|", "4|40", "|", "|", "|"},
         .clipboard = "  1.5     12\n            \n  3.5     10",
         .after = {"1.5|12", "|", "3.5|10", "|", "|"},
         .misfit = misfit({0.5, 2, 0.5, 20}),
         .file = {"Time,1,1.5,12", "Time,2, , ", "Time,3,3.5,10", "Time,4, , ", "Time,5, , "}},
        {.name = "aligned lines, one of them missing a value",
         .before = picked,
         .clipboard = "  1.5     12\n          11\n  3.5     10\n",
         .after = picked,
         .message = "Line 2 of the pasted text holds 1 value and line 1 holds 2" + noColumn + refusedBlock},
        {.name = "a blank that may separate thousands",
         .before = picked,
         .clipboard = "1 234",
         .after = picked,
         .message = "In line 1 of the pasted text, \"1 234\" may be one number with a blank between its "
                    "thousands, or two values" +
                    noColumn + refusedBlock},
        {.name = "values that do not stand under each other",
         .before = picked,
         .clipboard = "  1.5     12\n          11     10\n",
         .after = picked,
         .message =
             "The values in column 1 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn + refusedBlock},
        {.name = "one value a line, the values not under each other",
         .before = picked,
         .clipboard = "  1.5\n          11\n  3.5\n",
         .after = picked,
         .message =
             "The values in column 1 of the pasted text (lines 1 and 2) do not stand under each other" +
             noColumn + refusedBlock},
        {.name = "a word in the block",
         .before = picked,
         .clipboard = "1\nabc\n3",
         .after = picked,
         .message = "\"abc\" in row 2, column 1 of the pasted block is not a number." + refusedBlock},
        {.name = "a lone minus sign",
         .before = picked,
         .clipboard = "-",
         .after = picked,
         .message = "\"-\" is not a number." + refusedBlock},
        {.name = "a decimal comma",
         .before = picked,
         .clipboard = "12,5",
         .after = picked,
         .message = "\"12,5\" is not a number." + refusedBlock},
        {.name = "a number out of range",
         .before = picked,
         .clipboard = "1e400",
         .after = picked,
         .message = "\"1e400\" is out of range for a time." + refusedBlock},
        {.name = "a block wider than the columns to the right",
         .before = picked,
         .clipboard = "1\t2\t3",
         .after = picked,
         .message =
             "The pasted block is 3 columns wide, but the table has only 2 columns from the clicked cell "
             "to the right." +
             refusedBlock},
        {.name = "a block wider than the columns right of a reverse time",
         .errors = true,
         .before = withErrors,
         .column = 3,
         .clipboard = "30\t1\t2",
         .after = withErrors,
         .message =
             "The pasted block is 3 columns wide, but the table has only 2 columns from the clicked cell "
             "to the right." +
             refusedBlock},
        {.name = "a block longer than the geophones from the clicked one",
         .before = picked,
         .row = 3,
         .clipboard = "1\n2\n3",
         .after = picked,
         .message = "The pasted block has 3 rows, but the table has only 2 geophones from geophone 4 on." +
                    refusedBlock},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.errors, c.before);
        if (c.sortColumn >= 0)
            table().sortByColumn(c.sortColumn);
        const QString labelBefore = label();
        script.clear();
        if (!c.message.isEmpty())
            script.answerOk();

        fw::Clipboard::setText(c.clipboard);
        QLineEdit* editor = click(c.row, c.column);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents(); // the paste runs once the key is over

        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.asked().empty());
            // One number stays in the editor until Return; a block is entered at once.
            const QString block =
                c.clipboard.endsWith(QLatin1Char('\n')) ? c.clipboard.chopped(1) : c.clipboard;
            if (!block.contains(QLatin1Char('\n')) && !block.contains(QLatin1Char('\t'))) {
                ASSERT_EQ(table().activeEditor(), editor);
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
            }
            EXPECT_FALSE(table().isEditing());
            EXPECT_EQ(byGeophone(), c.after);
            EXPECT_EQ(label(), c.misfit);
            EXPECT_TRUE(data->changed);
            EXPECT_TRUE(data->isWindowModified());
            if (c.sortColumn >= 0) {
                QStringList order;
                for (int r = 0; r < kGeophones; ++r)
                    order << cell(r, 0);
                EXPECT_EQ(order, (QStringList{"1", "2", "3", "4", "5"}));
            }
            EXPECT_EQ(savedTimeLines(QStringLiteral("paste%1.txt").arg(++n)), c.file);
        } else {
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].kind, fw::ScriptedDialogs::Kind::MessageBox);
            EXPECT_EQ(script.asked()[0].text, c.message);
            // The cell being edited keeps its text; leaving it changes nothing.
            ASSERT_EQ(table().activeEditor(), editor);
            EXPECT_EQ(editor->text(), table().cell(c.row, c.column));
            table().commitEdit();
            EXPECT_EQ(byGeophone(), c.after);
            EXPECT_EQ(label(), labelBefore);
            EXPECT_FALSE(data->changed);
        }
    }
}

// A block far beyond the table is refused for its size before any of its cells is made: 20,000 tabs and
// 20,000 line ends (40 KB of text, a block of 400 million cells) cost what reading the text costs. The bytes
// the paste allocates are counted; the refusal comes from the same check as for any block too wide or too
// long.
TEST_F(EnteringPicks, ABlockFarBeyondTheTableIsRefusedBeforeItsCellsAreMade)
{
    const QString refused = QStringLiteral(" Nothing was pasted.");
    const struct Case {
        const char* name;
        int tabs, lineEnds;
        int column; // clicked; 0, the geophone's number, pastes on the table
        QString message;
    } cases[] = {
        {"20,000 tabs, then 20,000 line ends, in the cell editor", 20'000, 20'000, 1,
         "The pasted block is 20001 columns wide, but the table has only 2 columns from the clicked cell to "
         "the "
         "right." +
             refused},
        {"3,000 tabs, then 3,000 line ends, on the geophone's number", 3'000, 3'000, 0,
         "The pasted block is 3001 columns wide, but the table has only 2 columns from the forward time to "
         "the "
         "right." +
             refused},
        {"20,000 line ends in the cell editor", 0, 20'000, 1,
         "The pasted block has 20000 rows, but the table has only 5 geophones from geophone 1 on." + refused},
        {"two columns of 20,000 lines on the geophone's number", 20'000, 20'000 * 2, 0,
         "The pasted block has 40000 rows, but the table has only 5 geophones from geophone 1 on." + refused},
    };
    const QStringList picked{"4.5|", "|", "|", "|", "|"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(false, picked);
        const QString labelBefore = label();
        script.clear();
        script.answerOk();
        // The last case: "\t\n" and "\n" alternately, a block two cells wide.
        QString text = c.lineEnds == 2 * c.tabs
                           ? QStringLiteral("\t\n\n").repeated(c.tabs)
                           : QString(c.tabs, QLatin1Char('\t')) + QString(c.lineEnds, QLatin1Char('\n'));
        fw::Clipboard::setText(text);
        text.clear();
        QLineEdit* editor = click(0, c.column);
        if (c.column > 0) {
            ASSERT_NE(editor, nullptr);
        } else {
            ASSERT_EQ(editor, nullptr);
        }
        std::size_t allocated = 0;
        {
            const test::AllocatedBytes bytes;
            QTest::keyClick(editor ? static_cast<QWidget*>(editor) : &table(), Qt::Key_V,
                            Qt::ControlModifier);
            QCoreApplication::processEvents(); // the paste runs once the key is over
            allocated = bytes.bytes();
        }
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked()[0].text, c.message);
        // The clipboard's 40 KB and their copies, nowhere near a cell per tab and line (old: gigabytes).
        if (test::AllocatedBytes::counts()) {
            EXPECT_LT(allocated, std::size_t{8} << 20);
        }
        table().commitEdit();
        EXPECT_EQ(byGeophone(), picked);
        EXPECT_EQ(label(), labelBefore);
        EXPECT_FALSE(data->changed);
    }

    // One number longer than the cell editor holds (100,000 zeros and a 1) is refused as a spoiling key is,
    // not cut to another number.
    reset(false, picked);
    script.clear();
    fw::Clipboard::setText(QString(100'000, QLatin1Char('0')) + QLatin1Char('1'));
    QLineEdit* editor = click(1, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents(); // the paste runs once the key is over
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(script.beeps(), 1);
    table().commitEdit();
    EXPECT_EQ(byGeophone(), picked);
}

// A block pasted with a geophone's number clicked goes into that geophone's row from its forward time on, and
// with a time cell current (its edit finished) from that cell on; Ctrl+V on the table and Edit > Paste alike.
TEST_F(EnteringPicks, APasteOnTheTableStartsAtTheClickedGeophonesRow)
{
    const QStringList picked{"4.5|", "|", "|", "|", "|"};
    const struct Case {
        const char* name;
        int row, column; // the cell clicked, as shown
        QString clipboard;
        QStringList after;
        QString message = {};
    } cases[] = {
        {"forward and reverse time of the geophone", 1, 0, "4\t40\n", {"4.5|", "4|40", "|", "|", "|"}},
        {"a column from the geophone down", 2, 0, "7\n8\n", {"4.5|", "|", "7|", "8|", "|"}},
        {"one number replaces the forward time", 0, 0, "6", {"6|", "|", "|", "|", "|"}},
        {"a time cell left with Return", 3, 2, "5\n", {"4.5|", "|", "|", "|5", "|"}},
        {"a block wider than the row", 1, 0, "1\t2\t3", picked,
         "The pasted block is 3 columns wide, but the table has only 2 columns from the forward time to the "
         "right. Nothing was pasted."},
        {"a block wider than the row from the forward time", 1, 1, "1\t2\t3", picked,
         "The pasted block is 3 columns wide, but the table has only 2 columns from the clicked cell to the "
         "right. Nothing was pasted."},
        {"a text that is no number", 1, 0, "x\t1", picked,
         "\"x\" in row 1, column 1 of the pasted block is not a number. Nothing was pasted."},
        {"rows beyond the last geophone", 4, 0, "1\n2", picked,
         "The pasted block has 2 rows, but the table has only 1 geophone from geophone 5 on. Nothing was "
         "pasted."},
    };
    for (const bool menu : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (menu ? " by Edit > Paste" : " by Ctrl+V"));
            reset(false, picked);
            const QString labelBefore = label();
            script.clear();
            if (!c.message.isEmpty())
                script.answerOk();
            fw::Clipboard::setText(c.clipboard);
            QLineEdit* editor = click(c.row, c.column);
            if (c.column == 0) {
                EXPECT_EQ(editor, nullptr) << "the geophone's number is not edited";
            } else {
                ASSERT_NE(editor, nullptr);
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
            }
            ASSERT_FALSE(table().isEditing());
            if (menu) {
                app->updateMenus();
                ASSERT_TRUE(data->menuItem(QStringLiteral("EditPaste"))->enabled());
                app->handleMenuItem(QStringLiteral("EditPaste"));
            } else {
                QTest::keyClick(&table(), Qt::Key_V, Qt::ControlModifier);
                QCoreApplication::processEvents(); // the paste runs once the key is over
            }
            EXPECT_FALSE(table().isEditing());
            EXPECT_EQ(byGeophone(), c.after);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(script.asked().empty());
                EXPECT_TRUE(data->changed);
                EXPECT_NE(label(), labelBefore);
            } else {
                ASSERT_EQ(script.asked().size(), 1u);
                EXPECT_EQ(script.asked()[0].text, c.message);
                EXPECT_FALSE(data->changed);
                EXPECT_EQ(label(), labelBefore);
            }
            EXPECT_EQ(script.beeps(), 0);
        }
}

// "-", "." and "-." are no times: however the cell is left, it goes back to its time with a beep, and a
// command that would have used the cell stops with a message.
TEST_F(EnteringPicks, ATextWithoutADigitIsNeverAPick)
{
    for (const QString& typed : {QStringLiteral("-"), QStringLiteral("."), QStringLiteral("-.")})
        for (const auto& [leave, name] : kWaysToLeave) {
            SCOPED_TRACE(typed.toStdString() + " left by " + name);
            reset(false, {"4.5|", "|", "|", "|", "|"});
            const QString labelBefore = label();
            script.clear();
            if (leave == Leave::SaveData)
                script.answerOk();
            QLineEdit* editor = click(0, 1);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, typed);
            ASSERT_EQ(editor->text(), typed);
            leaveCell(editor, leave);
            QApplication::processEvents();
            EXPECT_EQ(cell(0, 1), "4.5");
            EXPECT_EQ(script.beeps(), 1);
            EXPECT_EQ(label(), labelBefore);
            EXPECT_FALSE(data->changed);
            if (leave == Leave::SaveData) {
                // The save stops before its dialog, and says why.
                ASSERT_EQ(script.asked().size(), 1u);
                EXPECT_EQ(script.asked()[0].text, "\"" + typed + "\" is not a number and was not entered.");
            } else {
                EXPECT_TRUE(script.asked().empty());
            }
            table().commitEdit();
        }
    EXPECT_EQ(savedTimeLines(QStringLiteral("after.txt")).value(0), "Time,1,4.5, ");
}

// A number the table wrote with an exponent ("1e-05" after a change of unit) shortens one Backspace at a
// time, through the unfinished texts in between; an unfinished exponent left in the cell is no time.
TEST_F(EnteringPicks, BackspaceDeletesThroughAnExponent)
{
    // Each way of leaving the cell, then (no way) deleting it all and typing 3.
    std::vector<std::pair<std::optional<Leave>, const char*>> ways(std::begin(kWaysToLeave),
                                                                   std::end(kWaysToLeave));
    ways.emplace_back(std::nullopt, "deleting it all and typing 3");
    for (const auto& [leave, name] : ways) {
        SCOPED_TRACE(name);
        model->ChangeToMillisecond();
        reset(false, {"0.01|", "|", "|", "|", "|"});
        model->ChangeToSecond();
        ASSERT_EQ(cell(0, 1), "1e-05");
        const QString labelBefore = label();
        data->changed = false;
        script.clear();
        if (leave == Leave::SaveData)
            script.answerOk();
        QLineEdit* editor = click(0, 1);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        for (const char* shorter : {"1e-0", "1e-"}) {
            QTest::keyClick(editor, Qt::Key_Backspace);
            EXPECT_EQ(editor->text(), shorter);
        }
        EXPECT_EQ(script.beeps(), 0);
        if (leave) {
            leaveCell(editor, *leave);
        } else {
            for (const char* shorter : {"1e", "1", ""}) {
                QTest::keyClick(editor, Qt::Key_Backspace);
                EXPECT_EQ(editor->text(), shorter);
            }
            QTest::keyClicks(editor, QStringLiteral("3"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QApplication::processEvents();
        if (!leave) {
            EXPECT_EQ(cell(0, 1), "3");
            EXPECT_EQ(script.beeps(), 0);
            EXPECT_TRUE(data->changed);
            EXPECT_TRUE(script.asked().empty());
            continue;
        }
        EXPECT_EQ(cell(0, 1), "1e-05");
        EXPECT_EQ(script.beeps(), 1);
        EXPECT_EQ(label(), labelBefore);
        EXPECT_FALSE(data->changed);
        if (leave == Leave::SaveData) {
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].text, "\"1e-\" is not a number and was not entered.");
        } else {
            EXPECT_TRUE(script.asked().empty());
        }
        table().commitEdit();
    }
    model->ChangeToMillisecond();
}

// Characters come out of the middle of an exponent as out of any text: what is left is kept while the cell
// is edited, and the cell takes it when it is left only as a number. A typed point or minus sign that spoils
// the number is still refused as it is typed. The layer table of the model window keeps such a text as well.
TEST_F(EnteringPicks, CharactersComeOutOfTheMiddleOfAnExponent)
{
    struct Step {
        int cursor;  // where the cursor is put
        Qt::Key key; // then this key
    };
    const struct Case {
        const char* name;
        std::vector<Step> steps;
        QString editing; // the editor's text after the steps
        int beepsEditing;
        QString entered; // the cell after Return
        bool changed;
    } cases[] = {
        {"the e, by Delete", {{1, Qt::Key_Delete}}, "1-05", 0, "1e-05", false},
        {"the e, by Backspace", {{2, Qt::Key_Backspace}}, "1-05", 0, "1e-05", false},
        {"the sign of the exponent", {{3, Qt::Key_Backspace}}, "1e05", 0, "1e05", true},
        {"the e, then the sign", {{1, Qt::Key_Delete}, {1, Qt::Key_Delete}}, "105", 0, "105", true},
        {"the e, then a digit typed into what is left",
         {{1, Qt::Key_Delete}, {4, Qt::Key_7}},
         "1-057",
         0,
         "1e-05",
         false},
        {"the e, then a point typed into what is left",
         {{1, Qt::Key_Delete}, {2, Qt::Key_Period}},
         "1-05",
         1,
         "1e-05",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->ChangeToMillisecond();
        reset(false, {"0.01|", "|", "|", "|", "|"});
        model->ChangeToSecond();
        ASSERT_EQ(cell(0, 1), "1e-05");
        data->changed = false;
        script.clear();
        QLineEdit* editor = click(0, 1);
        ASSERT_NE(editor, nullptr);
        for (const Step& step : c.steps) {
            editor->deselect();
            editor->setCursorPosition(step.cursor);
            QTest::keyClick(editor, step.key, Qt::NoModifier);
        }
        EXPECT_EQ(editor->text(), c.editing);
        EXPECT_EQ(script.beeps(), c.beepsEditing);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(table().isEditing());
        EXPECT_EQ(cell(0, 1), c.entered);
        // A text that is no number is refused when the cell is entered, with a beep.
        EXPECT_EQ(script.beeps(), c.beepsEditing + (c.changed ? 0 : 1));
        EXPECT_EQ(data->changed, c.changed);
    }
    model->ChangeToMillisecond();

    // The half-space's velocity typed with an exponent.
    fw::ListBox& layers = *model->ListBox1();
    layers.editCell(0, 2);
    QLineEdit* editor = layers.activeEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("1e-05"));
    editor->setCursorPosition(1);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "1-05");
    layers.cancelEdit();
}

// A time typed with an exponent is the number it reads as, in either time unit: "e", "E" and the exponent's
// sign are characters of a number, as in the times the table writes itself.
TEST_F(EnteringPicks, ATimeTypedWithAnExponentIsTheNumberItReadsAs)
{
    const struct {
        bool seconds;
        QString typed;
        QString saved; // the "Time" line of geophone 1 in the file, in milliseconds
    } cases[] = {
        {false, "2e1", "Time,1,20, "},   {false, "1e-05", "Time,1,1e-05, "}, {false, "1.5E+1", "Time,1,15, "},
        {true, "2e1", "Time,1,20000, "}, {true, "1e-05", "Time,1,0.01, "},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.seconds ? " in seconds" : " in milliseconds"));
        model->ChangeToMillisecond();
        reset(false, blankRows);
        if (c.seconds)
            model->ChangeToSecond();
        script.clear();
        QLineEdit* editor = click(0, 1);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(script.beeps(), 0);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(table().isEditing());
        EXPECT_EQ(cell(0, 1), c.typed);
        EXPECT_TRUE(data->changed);
        EXPECT_EQ(savedTimeLines(QStringLiteral("exponent%1.txt").arg(++n)).value(0), c.saved);
    }
    model->ChangeToMillisecond();
}

// A time out of range cannot be typed: in milliseconds the largest finite number goes in, in seconds the
// largest whose milliseconds are finite, so a change of unit and the file keep it exactly, never "inf".
TEST_F(EnteringPicks, ATimeOutOfRangeIsRefusedAsItIsTyped)
{
    const struct {
        bool seconds;
        int zeros;    // typed after a 1
        int accepted; // zeros the cell takes
        QString shownInMs;
        QString misfit;
    } cases[] = {
        {false, 400, 308, QString(QLatin1Char('1') + QString(308, QLatin1Char('0'))),
         "RMS Misfit = 1e+308 ms"},
        {true, 306, 305, QStringLiteral("1e+308"), "RMS Misfit = 1e+308 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds ? "seconds" : "milliseconds");
        model->ChangeToMillisecond();
        reset(false, blankRows);
        if (c.seconds)
            model->ChangeToSecond();
        script.clear();
        QLineEdit* editor = click(0, 1);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QLatin1Char('1') + QString(c.zeros, QLatin1Char('0')));
        EXPECT_EQ(script.beeps(), c.zeros - c.accepted);
        EXPECT_EQ(editor->text(), QLatin1Char('1') + QString(c.accepted, QLatin1Char('0')));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        model->ChangeToMillisecond();
        EXPECT_EQ(cell(0, 1), c.shownInMs);
        EXPECT_EQ(label(), c.misfit);
        EXPECT_EQ(savedTimeLines(QStringLiteral("big.txt")).value(0), "Time,1,1e+308, ");
    }
}

} // namespace
} // namespace quorvel
