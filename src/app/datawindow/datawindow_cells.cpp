// The data window's cells: what may be typed into them, where Tab goes, a cell entered, and the
// blocks pasted into them.
#include "app/datawindow/datawindow.h"

#include "app/shell/utilities.h"
#include "core/data/celltext.h"
#include "core/data/observationtable.h"
#include "core/text/quotedtext.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

struct Cell {
    int row;
    int column;
};

// Where Tab (or Shift-Tab) moves the edit. Without error columns it runs down the forward-time
// column, then down the reverse-time column; with them it runs through each row's forward time and
// error, then each row's reverse time and error.
Cell tabTarget(Cell from, int rowCount, bool withErrors, bool backwards)
{
    const int last = std::max(rowCount - 1, 0);
    const int r = from.row;
    if (!withErrors) {
        const int other = from.column == 1 ? 2 : 1;
        if (!backwards)
            return r >= last ? Cell{0, other} : Cell{r + 1, from.column};
        return r <= 0 ? Cell{last, other} : Cell{r - 1, from.column};
    }
    switch (from.column) {
    case 1:
        return backwards ? (r <= 0 ? Cell{last, 4} : Cell{r - 1, 2}) : Cell{r, 2};
    case 2:
        return backwards ? Cell{r, 1} : (r >= last ? Cell{0, 3} : Cell{r + 1, 1});
    case 3:
        return backwards ? (r <= 0 ? Cell{last, 2} : Cell{r - 1, 4}) : Cell{r, 4};
    default:
        return backwards ? Cell{r, 3} : (r >= last ? Cell{0, 1} : Cell{r + 1, 3});
    }
}

// The text of a time or error cell, at every step of typing it: digits with at most one "." and a
// leading "-", so that a cell never shows a text that reads as another number ("12,5" as 125).
const QRegularExpression& cellTextPattern()
{
    static const QRegularExpression pattern(QStringLiteral("-?[0-9]*\\.?[0-9]*"));
    return pattern;
}

// A number with an exponent as it is shortened from its end ("1e-05", "1e-0", "1e-", "1e"): the table writes
// such numbers itself, and the user deletes them one character at a time. Left like this in a cell, the text
// is no time, as "-" is not.
const QRegularExpression& unfinishedExponentPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]*\\.?[0-9]*[eE][-+]?[0-9]*")));
    return pattern;
}

// Whether a change of a cell's text, from `before` to `now`, leaves a text on the way to a number: the
// characters of a number only, with nothing but digits put in. Deleting from the middle of a number leaves
// such a text ("1-05" once the "e" of "1e-05" is gone), as any editor allows; a typed point or minus sign
// that spoils the number ("1.2.5", "4-2") is no part of the way.
bool onTheWayToANumber(const QString& before, const QString& now)
{
    const auto numberCharacter = [](QChar c) {
        return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
               c == QLatin1Char('e') || c == QLatin1Char('E');
    };
    if (!std::all_of(now.begin(), now.end(), numberCharacter))
        return false;
    const qsizetype shorter = std::min(before.size(), now.size());
    qsizetype same = 0;
    while (same < shorter && before[same] == now[same])
        ++same;
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < shorter - same &&
           before[before.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    const QStringView put = QStringView(now).mid(same, now.size() - same - sameAtEnd);
    return std::all_of(put.begin(), put.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// What a cell being edited may show: a whole number, or the characters of one as they are typed
// (cellTextPattern) or deleted (unfinishedExponentPattern, onTheWayToANumber), and never a number out of
// range, so that the key that would make it one is refused with the others. The text must be a number only
// when the cell is entered.
class CellRule : public QValidator {
  public:
    CellRule(std::function<double()> timeUnit, std::function<QString()> shownBefore, QObject* parent)
        : QValidator(parent), m_timeUnit(std::move(timeUnit)), m_shownBefore(std::move(shownBefore))
    {
    }

    State validate(QString& input, int&) const override
    {
        static const QRegularExpression whole(
            QRegularExpression::anchoredPattern(cellTextPattern().pattern()));
        // A whole number as the table itself writes one ("1e-05" after a change of unit) is taken as it
        // stands.
        const CellText kind = classifyCellText(input.toStdString(), m_timeUnit());
        if (kind == CellText::Number)
            return Acceptable;
        if (kind == CellText::OutOfRange)
            return Invalid;
        return whole.match(input).hasMatch() || unfinishedExponentPattern().match(input).hasMatch() ||
                       onTheWayToANumber(m_shownBefore(), input)
                   ? Acceptable
                   : Invalid;
    }

  private:
    std::function<double()> m_timeUnit;
    std::function<QString()> m_shownBefore;
};

// A text quoted in a message, cut short when it is long.
QString quoted(const QString& text)
{
    return QString::fromStdString(quotedText(text.toStdString()));
}

// Keys of the cell editor itself: they edit the text or end the edit and are not characters of a
// number, so the number filter never sees them.
bool isEditingKey(const QString& key)
{
    static const QString keys[] = {QStringLiteral("\b"), QStringLiteral("\x7f"), QStringLiteral("\r"),
                                   QStringLiteral("\n"), QStringLiteral("\x1b")};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

} // namespace

void DataWindow::bindCellEditing()
{
    m_dataListBox->compareRows = [this](int row1, int row2, int column, int& result) {
        return DataListBox_CompareRows(row1, row2, column, result);
    };
    m_dataListBox->cellKeyDown = [this](int row, int column, const QString& key, Qt::KeyboardModifiers mods) {
        if (isEditingKey(key))
            return false;
        return DataListBox_CellKeyDown(row, column, key, mods);
    };
    m_dataListBox->keyDown = [this](const QString& key) { return DataListBox_KeyDown(key); };
    m_dataListBox->cellAction = [this](int row, int column) { cellEdited(row, column); };
    m_dataListBox->cellPaste = [this](int row, int column, const QString& text) {
        return DataListBox_CellPaste(row, column, text);
    };
    m_dataListBox->tablePaste = [this](int row, int column, const QString& text) {
        return DataListBox_TablePaste(row, column, text);
    };
    // What the key filter does not see (a paste, a drop, a character typed as a chord) meets the
    // same rule in the editor; a refused change is heard, as a refused key is.
    m_cellRule = new CellRule([this] { return timeUnit(); },
                              [box = m_dataListBox] { return box->editorTextBeforeChange(); }, this);
    m_dataListBox->setCellValidator(m_cellRule);
    m_dataListBox->cellInputRejected = [](int, int) { fw::dialogs().beep(); };
}

bool DataWindow::DataListBox_CellKeyDown(int row, int column, const QString& key,
                                         Qt::KeyboardModifiers modifiers)
{
    if (key == QStringLiteral("\t")) {
        const Cell next = tabTarget({row, column}, m_dataListBox->rowCount(), Utilities::useErrorBars,
                                    modifiers.testFlag(Qt::ShiftModifier));
        m_dataListBox->editCell(next.row, next.column);
        m_dataListBox->selectEditText(0, 999);
        return true;
    }
    // The platform's editing chords (select all, copy, cut, paste, undo) are the editor's own; what
    // they bring into the cell meets the cell rule there.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The characters of a number beyond its digits; the exponent's too, as the table itself writes times
    // with one ("1e-05"). The cell rule refuses them where they spoil the number ("+5", "1ee").
    for (const char* c : {".", "-", "+", "e", "E"})
        if (key == QLatin1String(c))
            return false;
    // Compared as text, as the keys of a number are: anything outside "0" to "9" is no digit.
    if (key >= QStringLiteral("0") && key <= QStringLiteral("9"))
        return false;
    // A dropped character is heard, so that "12,5" does not become 125 unnoticed.
    fw::dialogs().beep();
    return true;
}

void DataWindow::cellEdited(int row, int column)
{
    fw::ListBox& box = *m_dataListBox;
    const QString text = box.cell(row, column);
    const CellText kind = classifyCellText(text.toStdString(), timeUnit());
    if (kind == CellText::NotANumber || kind == CellText::OutOfRange) {
        // "-" or "." is no pick, and a number out of range none the file or the other unit could hold: the
        // cell keeps what it held.
        ++m_refusals;
        m_lastRefusal = quoted(text) +
                        (kind == CellText::NotANumber ? QStringLiteral(" is not a number")
                                                      : QStringLiteral(" is out of range for a time")) +
                        QStringLiteral(" and was not entered.");
        fw::dialogs().beep();
        box.setCell(row, column, box.textBeforeEdit(row, column));
        return;
    }
    DataListBox_Change();
}

bool DataWindow::DataListBox_CellPaste(int row, int column, const QString& text)
{
    if (!m_dataListBox->activeEditor())
        return false;
    pasteBlock(row, column, text, true);
    return true;
}

bool DataWindow::DataListBox_TablePaste(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_dataListBox->rowCount())
        return false;
    // The geophone's number stands for its row: the block starts at the forward time, as the row of a
    // spreadsheet pasted on its heading.
    pasteBlock(row, std::max(column, 1), text, false, column < 1);
    return true;
}

void DataWindow::pasteBlock(int row, int column, const QString& text, bool intoEditor, bool numberClicked)
{
    fw::ListBox& box = *m_dataListBox;
    QLineEdit* editor = intoEditor ? box.activeEditor() : nullptr;
    if (intoEditor && !editor)
        return;
    const auto refuse = [](const QString& why) {
        fw::dialogs().messageBox(why + QStringLiteral(" Nothing was pasted."));
    };
    const auto counted = [](int n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    // Several cells fill the clicked cell's column and the columns to its right, as shown, and, line by
    // line, the clicked geophone and the geophones after it, whatever the rows' order on screen. The block is
    // measured against that room before any of its cells is made: what the clipboard holds beyond it is
    // counted, never built.
    const int columnsToTheRight = box.columnCount() - column;
    const int geophones = box.rowCount();
    const int place = placeOfRow(row);
    const PastedBlock block = splitPastedBlock(text.toStdString(), std::max(columnsToTheRight, 1),
                                               std::max(geophones - place + 1, 1));
    if (block.height() == 0)
        return;
    const bool oneCell = block.height() == 1 && block.width == 1;
    if (!(oneCell && editor)) {
        // With the geophone's number clicked the block starts at the forward time: the count is from there.
        if (block.width > columnsToTheRight)
            return refuse(
                QStringLiteral(
                    "The pasted block is %1 wide, but the table has only %2 from the %3 to the right.")
                    .arg(counted(block.width, "column", "columns"),
                         counted(columnsToTheRight, "column", "columns"),
                         numberClicked ? QStringLiteral("forward time") : QStringLiteral("clicked cell")));
        const std::vector<int> rowBefore =
            rowsOfPlaces(observations({0}), Utilities::FirstGeophone, geophones);
        bool placesShown = place >= 1 && place + block.height() - 1 <= geophones;
        for (int i = 0; placesShown && i < block.height(); ++i)
            placesShown = rowBefore[static_cast<std::size_t>(place + i)] >= 0;
        if (!placesShown)
            return refuse(
                QStringLiteral("The pasted block has %1, but the table has only %2 from geophone %3 on.")
                    .arg(counted(block.height(), "row", "rows"),
                         counted(std::max(geophones - place + 1, 0), "geophone", "geophones"),
                         box.cell(row, 0)));
    }
    if (!block.fits)
        return;
    // A text without tabs whose columns cannot be told apart is placed nowhere.
    if (!block.refusal.empty())
        return refuse(QString::fromStdString(block.refusal));

    // Every cell of the block is a number or empty (a missing pick).
    for (int i = 0; i < block.height(); ++i)
        for (int j = 0; j < block.width; ++j) {
            const std::string& cellText =
                block.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const CellText kind = classifyCellText(cellText, timeUnit());
            if (kind == CellText::Empty || kind == CellText::Number)
                continue;
            const QString where =
                oneCell ? QString()
                        : QStringLiteral(" in row %1, column %2 of the pasted block").arg(i + 1).arg(j + 1);
            refuse(quoted(QString::fromStdString(cellText)) + where +
                   (kind == CellText::NotANumber ? QStringLiteral(" is not a number.")
                                                 : QStringLiteral(" is out of range for a time.")));
            return;
        }

    // A missing pick alone adds nothing.
    if (oneCell && block.rows[0][0].empty())
        return;
    if (oneCell && editor) {
        // One number goes in where the editor's cursor or selection is, as if typed.
        const QString number = QString::fromStdString(block.rows[0][0]);
        QString shown = editor->text();
        const int from = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
        shown.replace(from, static_cast<int>(editor->selectedText().size()), number);
        // A text longer than the editor holds would be cut to another number.
        if (shown.size() > editor->maxLength() ||
            classifyCellText(shown.toStdString(), timeUnit()) != CellText::Number) {
            fw::dialogs().beep(); // as a key that would spoil the number is refused
            return;
        }
        editor->setText(shown);
        editor->setCursorPosition(from + static_cast<int>(number.size()));
        return;
    }

    box.cancelEdit();
    // A sorted table is put back in geophone order, so that the block lands as it was copied.
    if (block.height() > 1) {
        box.setColumnSortDirection(0, fw::ListBox::SortAscending);
        box.sortByColumn(0);
    }
    const std::vector<int> rowOf = rowsOfPlaces(observations({0}), Utilities::FirstGeophone, geophones);
    box.beginUpdate();
    for (int i = 0; i < block.height(); ++i) {
        const int target = rowOf[static_cast<std::size_t>(place + i)];
        for (int j = 0; j < block.width; ++j)
            box.setCell(
                target, column + j,
                QString::fromStdString(block.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
    }
    box.endUpdate();
    DataListBox_Change();
}

bool DataWindow::commitPendingEdit()
{
    // A refused cell puts its old text back with a beep; the command that would have used it stops, and says
    // why.
    const int refusalsBefore = m_refusals;
    m_dataListBox->commitEdit();
    if (m_refusals == refusalsBefore)
        return true;
    fw::dialogs().messageBox(m_lastRefusal);
    return false;
}

bool DataWindow::DataListBox_KeyDown(const QString&)
{
    // Outside cell editing the table keeps the list's own key handling.
    return false;
}

} // namespace quorvel
