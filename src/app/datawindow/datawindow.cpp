// The data window: building it, binding it to a model window (start), the two table layouts, the
// misfit label and the rescaling of a time-unit change. The editing of its cells is in datawindow_cells.cpp.
#include "app/datawindow/datawindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/data/rmsmisfit.h"
#include "core/text/numbertext.h"
#include "framework/listbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>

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

int DataWindow::placeOfRow(int row) const
{
    return m_dataListBox->cell(row, 0).toInt() - Utilities::FirstGeophone;
}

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

DataWindow::~DataWindow()
{
    // The cell rule reads this window's time unit: a cell editor still open when the window goes (its
    // children go after this body) must find no rule rather than ask a window that is half gone.
    delete m_cellRule;
    m_cellRule = nullptr;
}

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

    bindCellEditing();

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
        if (placeOfRow(r) <= count)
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
            const auto hidden = m_hiddenErrors.find(placeOfRow(r));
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
                m_hiddenErrors[placeOfRow(r)] = {box.cell(r, 2), box.cell(r, 4)};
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

double DataWindow::timeUnit() const
{
    return myModelTable.isNull() ? 0.001 : myModelTable->timeUnit;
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
    // Times computed for another spread stand at other places: no pick is compared with them, and no
    // number is shown until Update computes the times for this spread.
    if (!m.shownTimesFitTheSpread()) {
        m_rmsText->setText(QString::fromLatin1(misfitForAnotherSpreadLabel));
        return;
    }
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
