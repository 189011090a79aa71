// The data window: building it, binding it to a model window (start), the two table layouts, the
// editing of the observation table, the misfit label and the rescaling of a time-unit change.
#include "app/datawindow/datawindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "core/data/celltext.h"
#include "core/data/observationtable.h"
#include "core/data/rmsmisfit.h"
#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

constexpr int kDesignWidth = 368;
constexpr int kDesignHeight = 396;
constexpr int kListTop = 24;
// The strip left free below the table.
constexpr int kBottomStrip = 16;

QFont controlFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

QString wholeNumber(int n)
{
    return QString::number(n);
}

// The place in the spread of the geophone a row names.
int placeOfRow(const fw::ListBox& box, int row)
{
    return box.cell(row, 0).toInt() - Utilities::FirstGeophone;
}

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

// Whether a cell holds the text exactly, as Utilities::cellText would give it back; plain ASCII text
// (every number) is compared unit by unit without making a new string.
bool cellHolds(const QString& cell, const std::string& text)
{
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return Utilities::cellText(cell) == text;
    if (static_cast<std::size_t>(cell.size()) != text.size())
        return false;
    const ushort* units = cell.utf16();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (units[i] != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

} // namespace

DataWindow::DataWindow() : fw::Window(fw::Window::Kind::Document)
{
    // Layout: the shared bar first, then the design values.
    useMenuBar(&MenuData::instance());
    setTitle(QStringLiteral("Data"));
    setMinimumSize(Utilities::secondaryWindowMinimum, Utilities::secondaryWindowMinimum);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);
    createControls();
    AddMenuHandlers();
    // Shown by its opener once it has been given its place.
}

DataWindow::~DataWindow() = default;

void DataWindow::createControls()
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);
    const QFont font = controlFont();

    m_dataListBox = new fw::ListBox(m_content);
    m_dataListBox->setFont(font);
    QFont headingFont = font;
    headingFont.setPixelSize(11);
    m_dataListBox->horizontalHeader()->setFont(headingFont);
    m_dataListBox->setColumnCount(3);
    m_dataListBox->setInitialHeadings(QStringLiteral("Geophone #\tForward time\tReverse time"));
    m_dataListBox->setColumnsResizable(false);
    m_dataListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_dataListBox->setGridLines(false);
    // Every heading sorts its column when clicked, compared by DataListBox_CompareRows.
    m_dataListBox->setColumnSortDirection(-1, fw::ListBox::SortAscending);
    m_columnWidths = QStringLiteral("1*,1*,1*");
    m_dataListBox->setColumnWidths(m_columnWidths);

    m_rmsText = new QLabel(QStringLiteral("RMS Misfit:"), m_content);
    m_rmsText->setFont(font);
    m_rmsText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_rmsText->setFocusPolicy(Qt::NoFocus);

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

    Event_Resized();
}

void DataWindow::Event_Resized()
{
    if (!m_content)
        return;
    // The content area below the menu bar: the table keeps one pixel past each side edge and a
    // strip below it; the label keeps its distance to the right edge.
    const int width = std::max(m_content->width(), 1);
    const int height = m_content->height() > 0 ? m_content->height() : kDesignHeight;
    m_rmsText->setGeometry(4, 2, std::max(width - (kDesignWidth - 327), 1), 20);
    m_dataListBox->setGeometry(-1, kListTop, width + 2, std::max(height - kListTop - kBottomStrip, 0));
}

// ---- binding to the model window ----

bool DataWindow::start(ModelTable* model)
{
    myModelTable = model;
    changeErrorsView();
    fw::ListBox& box = *m_dataListBox;
    const int n = box.rowCount();
    const int wanted = model != nullptr ? std::max(model->model.numGeophone, 0) : n;
    if (n < wanted) {
        box.beginUpdate();
        for (int i = n + 1; i <= wanted; ++i)
            box.addRow(wholeNumber(i + Utilities::FirstGeophone));
        box.endUpdate();
    } else if (n > wanted) {
        // The rows that go are those of the last geophones, wherever a sort on a time column put
        // them: the table is put in geophone order first.
        box.setColumnSortDirection(0, fw::ListBox::SortAscending);
        box.sortByColumn(0);
        // Picks that go with their rows leave a table its file no longer matches.
        if (holdsPicksBeyond(wanted))
            changed = true;
        box.setRowCount(wanted);
        m_hiddenErrors.erase(m_hiddenErrors.upper_bound(wanted), m_hiddenErrors.end());
        // Kept-aside errors that went with their rows alone are nothing left to save.
        Utilities::SetWindowModified(this, hasUnsavedWork());
    }
    box.setColumnType(1, fw::ListBox::TypeEditable);
    box.setColumnType(2, fw::ListBox::TypeEditable);
    if (Utilities::useErrorBars) {
        box.setColumnType(3, fw::ListBox::TypeEditable);
        box.setColumnType(4, fw::ListBox::TypeEditable);
        revTimeColumn = 3;
    } else {
        revTimeColumn = 2;
    }
    box.setGridLines(true);
    return true;
}

bool DataWindow::holdsPicksBeyond(int count) const
{
    const fw::ListBox& box = *m_dataListBox;
    for (int r = 0; r < box.rowCount(); ++r) {
        if (placeOfRow(box, r) <= count)
            continue;
        for (int c = 1; c < box.columnCount(); ++c)
            if (!box.cellRef(r, c).isEmpty())
                return true;
    }
    return false;
}

void DataWindow::changeErrorsView()
{
    fw::ListBox& box = *m_dataListBox;
    if (Utilities::useErrorBars && box.columnCount() < 4) {
        box.setColumnCount(5);
        box.setHeading(2, QStringLiteral("Forward error"));
        box.setHeading(3, QStringLiteral("Reverse time"));
        box.setHeading(4, QStringLiteral("Reverse error"));
        bool restored = false;
        box.beginUpdate();
        for (int r = 0; r < box.rowCount(); ++r) {
            box.setCell(r, 3, box.cell(r, 2));
            box.setCell(r, 2, QString());
            // Errors hidden with the columns come back to their own geophones.
            const auto hidden = m_hiddenErrors.find(placeOfRow(box, r));
            if (hidden != m_hiddenErrors.end()) {
                box.setCell(r, 2, hidden->second.first);
                box.setCell(r, 4, hidden->second.second);
                restored = true;
            }
        }
        box.endUpdate();
        m_hiddenErrors.clear();
        // In no saved file, the errors now shown are unsaved edits.
        if (restored && !m_hiddenErrorsSaved && !loading) {
            changed = true;
            Utilities::SetWindowModified(this, true);
        }
        m_hiddenErrorsSaved = true;
        revTimeColumn = 3;
        box.setColumnType(3, fw::ListBox::TypeEditable);
        box.setColumnType(4, fw::ListBox::TypeEditable);
        box.setColumnSortDirection(-1, fw::ListBox::SortAscending);
        m_columnWidths = QStringLiteral("1*,1*,1*,1*,1*");
        box.setColumnWidths(m_columnWidths);
    } else if (!Utilities::useErrorBars && box.columnCount() > 3) {
        // The errors are kept aside, not lost: ticking the setting again shows them again. Without unsaved
        // edits the table is what the last saved or read file holds, these errors included.
        m_hiddenErrors.clear();
        m_hiddenErrorsSaved = !changed;
        box.beginUpdate();
        for (int r = 0; r < box.rowCount(); ++r) {
            if (!box.cell(r, 2).isEmpty() || !box.cell(r, 4).isEmpty())
                m_hiddenErrors[placeOfRow(box, r)] = {box.cell(r, 2), box.cell(r, 4)};
            box.setCell(r, 2, box.cell(r, 3));
        }
        box.endUpdate();
        box.setColumnCount(3);
        m_columnWidths = QStringLiteral("1*,1*,1*");
        box.setColumnWidths(m_columnWidths);
        box.setHeading(2, QStringLiteral("Reverse time"));
        revTimeColumn = 2;
    }
    nameTimeUnit(timeUnit());
}

void DataWindow::nameTimeUnit(double unit)
{
    // The time columns name their unit, as the model window's times table does.
    const QString named = unit > 0.1 ? QStringLiteral(" (s)") : QStringLiteral(" (ms)");
    fw::ListBox& box = *m_dataListBox;
    const bool errors = box.columnCount() > 3;
    box.setHeading(1, QStringLiteral("Forward time") + named);
    box.setHeading(errors ? 3 : 2, QStringLiteral("Reverse time") + named);
    if (errors) {
        box.setHeading(2, QStringLiteral("Forward error") + named);
        box.setHeading(4, QStringLiteral("Reverse error") + named);
    }
}

// ---- editing the table ----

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

double DataWindow::timeUnit() const
{
    return myModelTable.isNull() ? 0.001 : myModelTable->timeUnit;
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
    const int place = placeOfRow(box, row);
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

bool DataWindow::DataListBox_CompareRows(int row1, int row2, int column, int& result)
{
    result =
        Utilities::compareAsNumbers(m_dataListBox->cell(row1, column), m_dataListBox->cell(row2, column));
    return true;
}

void DataWindow::DataListBox_Change()
{
    if (loading)
        return;
    updateRMS();
    changed = true;
    Utilities::SetWindowModified(this, true);
    reloadPlotObservations();
}

void DataWindow::renumberGeophones()
{
    fw::ListBox& box = *m_dataListBox;
    // A number still being typed is the user's edit, not part of the renumbering.
    box.commitEdit();
    loading = true;
    box.setColumnSortDirection(0, fw::ListBox::SortAscending);
    box.sortByColumn(0);
    box.beginUpdate();
    for (int r = 0; r < box.rowCount(); ++r)
        box.setCell(r, 0, wholeNumber(r + 1 + Utilities::FirstGeophone));
    box.endUpdate();
    loading = false;
}

// ---- misfit and time units ----

ObservationTable DataWindow::observations(std::initializer_list<int> only) const
{
    const fw::ListBox& box = *m_dataListBox;
    ObservationTable table;
    table.revTimeColumn = revTimeColumn;
    const int columns = box.columnCount();
    const auto wanted = [&only](int c) {
        return only.size() == 0 || std::find(only.begin(), only.end(), c) != only.end();
    };
    table.rows.resize(static_cast<std::size_t>(box.rowCount()));
    for (int r = 0; r < box.rowCount(); ++r) {
        auto& row = table.rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(wanted(c) ? Utilities::cellText(box.cellRef(r, c)) : std::string());
    }
    return table;
}

void DataWindow::setObservations(const ObservationTable& table, int fromRow, int toRow)
{
    fw::ListBox& box = *m_dataListBox;
    box.beginUpdate();
    for (int r = std::max(fromRow, 0); r < toRow && r < box.rowCount(); ++r)
        for (int c = 0; c < box.columnCount(); ++c) {
            const std::string& text = table.cell(static_cast<std::size_t>(r), c);
            // Most cells already hold their text (a file read again, a rescale that leaves
            // blanks): those are compared without making a new string.
            if (!cellHolds(box.cellRef(r, c), text))
                box.setCell(r, c, QString::fromStdString(text));
        }
    box.endUpdate();
}

const Utilities::ColumnNumbers& DataWindow::cellNumbers(int column) const
{
    const fw::ListBox& box = *m_dataListBox;
    NumbersMemo& memo = m_cellNumbers[column];
    if (!memo.valid || memo.revision != box.revision()) {
        const auto rows = static_cast<std::size_t>(box.rowCount());
        memo.numbers.values.assign(rows, 0);
        memo.numbers.filled.assign(rows, 0);
        for (std::size_t r = 0; r < rows; ++r) {
            const QString& text = box.cellRef(static_cast<int>(r), column);
            if (text.isEmpty())
                continue;
            memo.numbers.values[r] = Utilities::cellNumber(text);
            memo.numbers.filled[r] = 1;
        }
        memo.revision = box.revision();
        memo.valid = true;
    }
    return memo.numbers;
}

void DataWindow::updateRMS()
{
    if (myModelTable.isNull())
        return;
    const ModelTable& m = *myModelTable;
    // What the misfit reads: the geophone numbers, the two time columns and the times of the last calculation
    // (a geophone added since has none, and no part in it).
    const ModelDocument& shown = m.shownModel();
    const fw::ListBox& box = *m_dataListBox;
    const int count = std::max(shown.placedGeophoneCount(), 0);
    MisfitMemo& memo = m_misfitMemo;
    // The model's times are compared with the memo where they stand; the cells by their revision.
    const auto timesUnchanged = [&] {
        if (memo.times.size() != 2 * static_cast<std::size_t>(count))
            return false;
        for (int i = 1; i <= count; ++i) {
            const geophone& g = shown.phones[static_cast<std::size_t>(i)];
            const std::size_t k = 2 * static_cast<std::size_t>(i - 1);
            if (memo.times[k] != g.forwardTime || memo.times[k + 1] != g.reverseTime)
                return false;
        }
        return true;
    };
    if (!memo.valid || memo.revision != box.revision() || memo.revTimeColumn != revTimeColumn ||
        memo.firstGeophone != Utilities::FirstGeophone || memo.timeUnit != m.timeUnit || !timesUnchanged()) {
        std::vector<double> times;
        times.reserve(2 * static_cast<std::size_t>(count));
        for (int i = 1; i <= count; ++i) {
            times.push_back(shown.phones[static_cast<std::size_t>(i)].forwardTime);
            times.push_back(shown.phones[static_cast<std::size_t>(i)].reverseTime);
        }
        // The misfit reads the geophone number, the forward and the reverse time of every row.
        const Utilities::ColumnNumbers& places = cellNumbers(0);
        const Utilities::ColumnNumbers& forward = cellNumbers(1);
        const Utilities::ColumnNumbers& reverse = cellNumbers(revTimeColumn);
        std::vector<ObservedTimes> observed(places.values.size());
        for (std::size_t r = 0; r < observed.size(); ++r)
            observed[r] = {forward.values[r], reverse.values[r], forward.filled[r] != 0,
                           reverse.filled[r] != 0};
        memo.seconds =
            rmsMisfit(places.values, observed, shown, Utilities::FirstGeophone, m.timeUnit).seconds;
        memo.revision = box.revision();
        memo.revTimeColumn = revTimeColumn;
        memo.times = std::move(times);
        memo.firstGeophone = Utilities::FirstGeophone;
        memo.timeUnit = m.timeUnit;
        memo.valid = true;
    }
    m_rmsText->setText(QString::fromStdString(rmsMisfitLabel(memo.seconds, m.timeUnit)));
}

void DataWindow::timeUnitsChange(double oldUnit, double newUnit)
{
    // A number still being typed is in the old unit: it is entered before the cells are rescaled.
    m_dataListBox->commitEdit();
    nameTimeUnit(newUnit);
    ObservationTable table = observations();
    rescaleTimes(table, Utilities::useErrorBars, oldUnit, newUnit);
    setObservations(table, 0, m_dataListBox->rowCount());
    // Hidden errors come back in the unit shown then.
    for (auto& [place, errors] : m_hiddenErrors) {
        errors.first = QString::fromStdString(rescaledTimeText(errors.first.toStdString(), oldUnit, newUnit));
        errors.second =
            QString::fromStdString(rescaledTimeText(errors.second.toStdString(), oldUnit, newUnit));
    }
}

} // namespace quorvel
