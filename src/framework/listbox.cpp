#include "framework/listbox.h"

#include "framework/bandedscrollbar.h"
#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <numeric>
#include <utility>

namespace quorvel::fw {

namespace {

// The room a heading's text leaves to the section's frame and margins, in pixels.
constexpr int kHeadingPadding = 8;

} // namespace

// ---- the cell store ----

ListBoxModel::ListBoxModel(QObject* parent)
    : QAbstractTableModel(parent), m_headings(1), m_columnTypes(1, ListBox::TypeNormal), m_alignments(1, 0),
      m_alignmentOffsets(1, 0)
{
}

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ListBoxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    const std::size_t at = static_cast<std::size_t>(index.row()) * m_columns + index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_cells[at];
    case Qt::TextAlignmentRole:
        switch (m_alignments[index.column()]) {
        case ListBox::AlignCenter:
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        case ListBox::AlignRight:
        case ListBox::AlignDecimal:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

bool ListBoxModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return false;
    m_cells[static_cast<std::size_t>(index.row()) * m_columns + index.column()] = value.toString();
    ++m_revision;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    int type = m_types[static_cast<std::size_t>(index.row()) * m_columns + index.column()];
    if (type == ListBox::TypeDefault)
        type = m_columnTypes[index.column()];
    if (type == ListBox::TypeEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headings[section];
    if (role == Qt::TextAlignmentRole) // a heading too long for its column goes on in a second line
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    return {};
}

// ---- the delegate: cell keys and decimal alignment ----

class ListBoxDelegate : public QStyledItemDelegate {
  public:
    explicit ListBoxDelegate(ListBox* box) : QStyledItemDelegate(box), m_box(box) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // A table that takes pasted blocks pastes into its cells itself.
            if (m_box->cellPaste)
                Clipboard::leavePastesToOwner(line);
            // Whatever reaches the cell, typed, pasted or dropped, passes the table's rule.
            if (m_box->m_cellValidator)
                line->setValidator(m_box->m_cellValidator);
            QObject::connect(line, &QLineEdit::inputRejected, m_box, [box = m_box, line] {
                if (box->m_editor == line && box->m_editIndex.isValid() && box->cellInputRejected)
                    box->cellInputRejected(box->m_editIndex.row(), box->m_editIndex.column());
            });
            // The editor tells of a change only once the validator has taken it: until then the text
            // kept here is what the editor showed before.
            m_box->m_editorShown.clear();
            QObject::connect(line, &QLineEdit::textChanged, m_box, [box = m_box, line](const QString& text) {
                if (box->m_editor == line)
                    box->m_editorShown = text;
            });
        }
        m_box->m_editor = editor;
        m_box->m_editIndex = index;
        m_box->m_textBeforeEdit = index.data(Qt::EditRole).toString();
        m_box->m_committed = false;
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ListBoxModel* model = m_box->m_model;
        if (model->m_alignments[index.column()] != ListBox::AlignDecimal) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // The decimal point (or the end of a whole number) sits `offset` pixels from the right edge.
        const QRect r = opt.rect.adjusted(3, 0, -3, 0);
        int point = text.indexOf(QLatin1Char('.'));
        if (point < 0)
            point = text.size();
        const int before = opt.fontMetrics.horizontalAdvance(text.left(point));
        const int offset = model->m_alignmentOffsets[index.column()];
        int x = r.right() + offset - before;
        const int width = opt.fontMetrics.horizontalAdvance(text);
        if (x + width > r.right())
            x = r.right() - width;
        if (x < r.left())
            x = r.left();
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(
            opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
        painter->restore();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(object);
        if (event->type() == QEvent::KeyPress && line &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
            m_box->pasteInEditorLater(line, QClipboard::Clipboard))
            return true;
        if (event->type() == QEvent::MouseButtonRelease && line && !line->isReadOnly() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            // The middle button pastes the selection where its press put the cursor, as the editor would.
            line->deselect();
            if (m_box->pasteInEditorLater(line, QClipboard::Selection))
                return true;
        }
        if (event->type() == QEvent::ContextMenu && line && m_box->cellPaste) {
            // The editor's own menu, its Paste going through the table's paste handling.
            const QPointer<QLineEdit> field(line);
            QMenu* menu = Clipboard::editMenu(line, [box = m_box, field] {
                if (field && !box->pasteInEditorLater(field, QClipboard::Clipboard))
                    Clipboard::pasteInto(field, QClipboard::Clipboard);
            });
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // The edit ends because the focus went elsewhere: its cell action waits for the focus
            // change to finish (see ListBox::closeEditor).
            const NoDialogsHere insideTheFocusChange;
            const bool before = m_box->m_putActionOff;
            m_box->m_putActionOff = true;
            const bool result = QStyledItemDelegate::eventFilter(object, event);
            m_box->m_putActionOff = before;
            return result;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            QString text = key->text();
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                text = QStringLiteral("\t");
            if (!text.isEmpty() && m_box->keyInEditor(qobject_cast<QWidget*>(object), text, key->modifiers()))
                return true;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_box->endEditByKey(qobject_cast<QWidget*>(object)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    ListBox* m_box;
};

// ---- the list box ----

ListBox::ListBox(QWidget* parent)
    : QTableView(parent), m_model(new ListBoxModel(this)), m_sortDirections(1, 0)
{
    setModel(m_model);
    setItemDelegate(new ListBoxDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click opens the editable cell it lands on itself (mousePressEvent), at once or, when it left an edit
    // whose action waits, in the input queue's turn after the release, ahead of the keys typed next. The
    // view's own opening of a cell clicked in the selected row would wait out the double-click interval
    // instead: it would refuse that opening, and the keys typed meanwhile would go to the row lookup.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Tab moves the focus on to the window's next control; only a cell being edited walks on to
    // the next cell.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list of thousands of rows has a tall scroll bar.
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headingClicked(column); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!m_dividing)
            m_userResized = true;
    });
}

ListBox::~ListBox() = default;

bool ListBox::validCell(int row, int column) const
{
    return row >= 0 && row < m_model->m_rows && column >= 0 && column < m_model->m_columns;
}

void ListBox::setColumnCount(int count)
{
    count = std::max(count, 1);
    ListBoxModel& m = *m_model;
    if (count == m.m_columns)
        return;
    // The view drops its editors when the cells are rebuilt: the typed text is entered first.
    commitEdit();
    m.beginResetModel();
    std::vector<QString> cells(static_cast<std::size_t>(m.m_rows) * count);
    std::vector<std::uint8_t> types(cells.size(), TypeDefault);
    const int keep = std::min(count, m.m_columns);
    for (int r = 0; r < m.m_rows; ++r) {
        for (int c = 0; c < keep; ++c) {
            cells[static_cast<std::size_t>(r) * count + c] = std::move(m.m_cells[index(r, c)]);
            types[static_cast<std::size_t>(r) * count + c] = m.m_types[index(r, c)];
        }
    }
    m.m_cells = std::move(cells);
    m.m_types = std::move(types);
    ++m.m_revision;
    m.m_columns = count;
    m.m_headings.resize(count);
    m.m_columnTypes.resize(count, TypeNormal);
    m.m_alignments.resize(count, AlignDefault);
    m.m_alignmentOffsets.resize(count, 0);
    m_sortDirections.resize(count, SortNone);
    m.endResetModel();
    m_userResized = false;
    divideColumnWidths();
}

void ListBox::setHeading(int column, const QString& text)
{
    if (column < 0 || column >= m_model->m_columns || m_model->m_headings[column] == text)
        return;
    m_model->m_headings[column] = text;
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
    divideColumnWidths();
}

QString ListBox::heading(int column) const
{
    if (column < 0 || column >= m_model->m_columns)
        return {};
    return m_model->m_headings[column];
}

void ListBox::setInitialHeadings(const QString& tabSeparated)
{
    const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < m_model->m_columns && c < parts.size(); ++c)
        setHeading(c, parts[c]);
}

void ListBox::setColumnType(int column, int type)
{
    if (column < 0 || column >= m_model->m_columns)
        return;
    m_model->m_columnTypes[column] =
        static_cast<std::uint8_t>(type == TypeEditable ? TypeEditable : TypeNormal);
}

void ListBox::setColumnSortDirection(int column, int direction)
{
    const auto value = static_cast<std::uint8_t>(direction == SortAscending ? SortAscending : SortNone);
    if (column == -1)
        std::fill(m_sortDirections.begin(), m_sortDirections.end(), value);
    else if (column >= 0 && column < m_model->m_columns)
        m_sortDirections[column] = value;
    const bool any = std::any_of(m_sortDirections.begin(), m_sortDirections.end(),
                                 [](std::uint8_t d) { return d != SortNone; });
    horizontalHeader()->setSectionsClickable(any);
}

void ListBox::setColumnAlignment(int column, int alignment)
{
    if (column < 0 || column >= m_model->m_columns)
        return;
    m_model->m_alignments[column] = static_cast<std::uint8_t>(alignment);
    viewport()->update();
}

void ListBox::setColumnAlignmentOffset(int column, int offset)
{
    if (column < 0 || column >= m_model->m_columns)
        return;
    m_model->m_alignmentOffsets[column] = offset;
    viewport()->update();
}

void ListBox::setColumnsResizable(bool resizable)
{
    m_columnsResizable = resizable;
    horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_userResized = false;
    divideColumnWidths();
}

void ListBox::setColumnWidths(const QString& widths)
{
    // Entries "k*" (k a whole number, "*" alone for 1) share the width in proportion to k.
    m_relativeWidths.clear();
    for (const QString& entry : widths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        bool ok = text.endsWith(QLatin1Char('*'));
        const int share = text.size() == 1 ? 1 : text.left(text.size() - 1).toInt(&ok);
        if (!ok || share < 1 || share > 1000) {
            m_relativeWidths.clear();
            break;
        }
        m_relativeWidths.push_back(share);
    }
    m_userResized = false;
    divideColumnWidths();
}

void ListBox::setGridLines(bool shown)
{
    setShowGrid(shown);
}

void ListBox::addRow(const QString& firstCell)
{
    insertRow(m_model->m_rows, firstCell);
}

void ListBox::insertRow(int row, const QString& firstCell)
{
    ListBoxModel& m = *m_model;
    row = std::clamp(row, 0, m.m_rows);
    m.beginInsertRows(QModelIndex(), row, row);
    const auto at = static_cast<std::ptrdiff_t>(row) * m.m_columns;
    m.m_cells.insert(m.m_cells.begin() + at, static_cast<std::size_t>(m.m_columns), QString());
    m.m_types.insert(m.m_types.begin() + at, static_cast<std::size_t>(m.m_columns), TypeDefault);
    m.m_cells[at] = firstCell;
    ++m.m_revision;
    ++m.m_rows;
    m.endInsertRows();
}

void ListBox::removeRow(int row)
{
    ListBoxModel& m = *m_model;
    if (row < 0 || row >= m.m_rows)
        return;
    commitEdit();
    m.beginRemoveRows(QModelIndex(), row, row);
    const auto at = static_cast<std::ptrdiff_t>(row) * m.m_columns;
    m.m_cells.erase(m.m_cells.begin() + at, m.m_cells.begin() + at + m.m_columns);
    ++m.m_revision;
    m.m_types.erase(m.m_types.begin() + at, m.m_types.begin() + at + m.m_columns);
    --m.m_rows;
    m.endRemoveRows();
}

void ListBox::deleteAllRows()
{
    setRowCount(0);
}

void ListBox::setRowCount(int count)
{
    ListBoxModel& m = *m_model;
    count = std::max(count, 0);
    if (count == m.m_rows)
        return;
    const std::size_t size = static_cast<std::size_t>(count) * m.m_columns;
    if (count > m.m_rows) {
        m.beginInsertRows(QModelIndex(), m.m_rows, count - 1);
        m.m_cells.resize(size);
        ++m.m_revision;
        m.m_types.resize(size, TypeDefault);
        m.m_rows = count;
        m.endInsertRows();
    } else {
        commitEdit();
        m.beginRemoveRows(QModelIndex(), count, m.m_rows - 1);
        m.m_cells.resize(size);
        ++m.m_revision;
        m.m_types.resize(size);
        m.m_rows = count;
        m.endRemoveRows();
    }
    if (m_dirtyBottom >= count) {
        m_dirtyBottom = count - 1;
        if (m_dirtyTop > m_dirtyBottom)
            m_dirtyTop = m_dirtyBottom = -1;
    }
}

QString ListBox::cell(int row, int column) const
{
    return validCell(row, column) ? m_model->m_cells[index(row, column)] : QString();
}

const QString& ListBox::cellRef(int row, int column) const
{
    static const QString empty;
    return validCell(row, column) ? m_model->m_cells[index(row, column)] : empty;
}

std::uint64_t ListBox::revision() const
{
    return m_model->m_revision;
}

void ListBox::setCell(int row, int column, const QString& text)
{
    if (!validCell(row, column))
        return;
    m_model->m_cells[index(row, column)] = text;
    ++m_model->m_revision;
    cellChanged(row, column);
}

void ListBox::setCellType(int row, int column, int type)
{
    if (!validCell(row, column))
        return;
    m_model->m_types[index(row, column)] = static_cast<std::uint8_t>(type);
}

bool ListBox::isCellEditable(int row, int column) const
{
    return validCell(row, column) && (m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable);
}

void ListBox::cellChanged(int row, int column)
{
    if (m_batchDepth > 0) {
        m_dirtyTop = m_dirtyTop < 0 ? row : std::min(m_dirtyTop, row);
        m_dirtyBottom = std::max(m_dirtyBottom, row);
        return;
    }
    const QModelIndex at = m_model->index(row, column);
    emit m_model->dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void ListBox::beginUpdate()
{
    ++m_batchDepth;
}

void ListBox::endUpdate()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    if (m_dirtyTop >= 0 && m_dirtyBottom < m_model->m_rows)
        emit m_model->dataChanged(m_model->index(m_dirtyTop, 0),
                                  m_model->index(m_dirtyBottom, m_model->m_columns - 1),
                                  {Qt::DisplayRole, Qt::EditRole});
    m_dirtyTop = m_dirtyBottom = -1;
}

int ListBox::listIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int row)
{
    if (row < 0 || row >= m_model->m_rows) {
        clearSelection();
        return;
    }
    selectRow(row);
}

void ListBox::headingClicked(int column)
{
    sortByColumn(column, column == m_sortedColumn && !m_sortedDescending);
}

void ListBox::sortByColumn(int column, bool descending)
{
    ListBoxModel& m = *m_model;
    if (column < 0 || column >= m.m_columns || m_sortDirections[column] == SortNone)
        return;
    commitEdit();
    std::vector<int> order(static_cast<std::size_t>(m.m_rows));
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](int a, int b) {
        int result = 0;
        if (!(compareRows && compareRows(a, b, column, result)))
            result = QString::compare(m.m_cells[index(a, column)], m.m_cells[index(b, column)]);
        return descending ? result > 0 : result < 0;
    };
    // Rows already in order (a table read from a file in geophone order) stay as they are, as a
    // stable sort would leave them, without the sort's many comparisons.
    bool inOrder = true;
    for (int r = 1; r < m.m_rows && inOrder; ++r)
        inOrder = !before(r, r - 1);
    if (inOrder) {
        m_sortedColumn = column;
        m_sortedDescending = descending;
        ++m_sortCount;
        return;
    }
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<QString> cells(m.m_cells.size());
    std::vector<std::uint8_t> types(m.m_types.size());
    for (int r = 0; r < m.m_rows; ++r) {
        for (int c = 0; c < m.m_columns; ++c) {
            cells[index(r, c)] = std::move(m.m_cells[index(order[r], c)]);
            types[index(r, c)] = m.m_types[index(order[r], c)];
        }
    }
    const int selected = listIndex();
    emit m.layoutAboutToBeChanged();
    m.m_cells = std::move(cells);
    m.m_types = std::move(types);
    ++m.m_revision;
    emit m.layoutChanged();
    m_sortedColumn = column;
    m_sortedDescending = descending;
    ++m_sortCount;
    if (selected >= 0) {
        const auto it = std::find(order.begin(), order.end(), selected);
        setListIndex(static_cast<int>(it - order.begin()));
    }
}

void ListBox::editCell(int row, int column)
{
    commitEdit();
    if (!isCellEditable(row, column))
        return;
    const QModelIndex at = m_model->index(row, column);
    setCurrentIndex(at);
    edit(at);
}

void ListBox::tabToCell(int row, int column)
{
    // An action already waiting runs first, from the event loop, with this edit ended there after it.
    if (m_editor && !m_deferredCell.isValid()) {
        QWidget* editor = m_editor;
        // Ended as a focus change ends it: its action waits for the event loop (see closeEditor).
        const bool before = std::exchange(m_putActionOff, true);
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_putActionOff = before;
    }
    const QPersistentModelIndex target = m_model->index(row, column);
    runAfterClick(this, [this, target] {
        if (!target.isValid() || !isCellEditable(target.row(), target.column()))
            return;
        editCell(target.row(), target.column());
        if (QLineEdit* line = activeEditor())
            line->selectAll();
    });
}

bool ListBox::endEditByKey(QWidget* editor)
{
    if (!editor || editor != m_editor)
        return false;
    // As the item delegate does: text that its validator does not take is fixed up first, else Return does
    // nothing.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->hasAcceptableInput()) {
        if (const QValidator* validator = line->validator()) {
            QString text = line->text();
            validator->fixup(text);
            line->setText(text);
        }
        if (!line->hasAcceptableInput())
            return true;
    }
    // The delegate would end the edit in a later turn, and keys typed meanwhile would land in the editor
    // still open: it ends in the key's own turn, its action waiting in the input queue with the keys typed
    // after it behind it.
    const bool before = std::exchange(m_putActionOff, true);
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    m_putActionOff = before;
    return true;
}

bool ListBox::commitEdit()
{
    runDeferredCellAction();
    if (!m_editor)
        return false;
    QWidget* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QString ListBox::textBeforeEdit(int row, int column) const
{
    for (auto kept = m_textsBeforeEdit.rbegin(); kept != m_textsBeforeEdit.rend(); ++kept)
        if (kept->first.isValid() && kept->first.row() == row && kept->first.column() == column)
            return kept->second;
    return cell(row, column);
}

void ListBox::cancelEdit()
{
    runDeferredCellAction();
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

bool ListBox::isEditing() const
{
    return m_editor != nullptr;
}

int ListBox::editingRow() const
{
    return m_editor && m_editIndex.isValid() ? m_editIndex.row() : -1;
}

int ListBox::editingColumn() const
{
    return m_editor && m_editIndex.isValid() ? m_editIndex.column() : -1;
}

QLineEdit* ListBox::activeEditor() const
{
    return qobject_cast<QLineEdit*>(m_editor);
}

void ListBox::selectEditText(int start, int length)
{
    if (QLineEdit* line = activeEditor())
        line->setSelection(start, std::min<int>(length, static_cast<int>(line->text().size()) - start));
}

bool ListBox::keyInEditor(QWidget* editor, const QString& key, Qt::KeyboardModifiers modifiers)
{
    if (!cellKeyDown || editor != m_editor || !m_editIndex.isValid())
        return false;
    const NoDialogsHere insideTheKey;
    return cellKeyDown(m_editIndex.row(), m_editIndex.column(), key, modifiers);
}

void ListBox::runDeferredCellAction()
{
    if (!m_deferredCell.isValid())
        return;
    const QPersistentModelIndex at = m_deferredCell;
    m_deferredCell = QPersistentModelIndex();
    if (cellAction)
        cellAction(at.row(), at.column());
}

bool ListBox::pasteInEditorLater(QWidget* editor, QClipboard::Mode mode)
{
    if (!cellPaste || editor != m_editor || !m_editIndex.isValid())
        return false;
    // Not inside the key, button or menu handler that asked: a refusal's message box takes the focus,
    // which ends the edit, and the editor (with its menu) would be deleted under that handler. The
    // paste runs from the event loop, on the cell it was meant for, while that cell is still edited.
    // Keys and clicks that come after the paste wait for it (a Tab typed next leaves the cell pasted into).
    const QPointer<QWidget> guard(editor);
    const QPersistentModelIndex at = m_editIndex;
    runLater(this, [this, guard, at, mode] {
        if (!guard || guard != m_editor || !at.isValid() || at != m_editIndex || !cellPaste)
            return;
        // Asked here too, not in the handler: a clipboard whose owner does not answer is said aloud.
        if (const std::optional<QString> text = Clipboard::pastedText(mode))
            if (guard && guard == m_editor && at.isValid() && at == m_editIndex && cellPaste)
                cellPaste(at.row(), at.column(), *text);
    });
    return true;
}

void ListBox::commitData(QWidget* editor)
{
    // A finished edit is committed once; a late focus change of a closing editor must not
    // overwrite what the cell-action handler has written back.
    if (editor != m_editor || m_committed)
        return;
    QTableView::commitData(editor);
    m_committed = true;
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Every editor is the one open until its edit ends here. Another is one whose edit has ended: Qt
    // ends an edit by Return in a later turn, which a command (or a question) may have entered first.
    if (editor != m_editor)
        return;
    const bool committed = m_committed;
    const QPersistentModelIndex at = m_editIndex;
    const QString before = m_textBeforeEdit;
    m_editor = nullptr;
    m_editIndex = QPersistentModelIndex();
    m_committed = false;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // What the cell held, for its action, now or once a focus change is over (textBeforeEdit); only the
    // cell whose action still waits is remembered besides this one.
    std::erase_if(m_textsBeforeEdit, [this](const auto& kept) { return kept.first != m_deferredCell; });
    if (committed && at.isValid())
        m_textsBeforeEdit.emplace_back(at, before);

    if (committed && at.isValid() && cell(at.row(), at.column()) != before && cellAction) {
        if (m_putActionOff) {
            // No message box inside a focus change: the action runs once the change is over.
            runDeferredCellAction();
            // Nor while the click that moved the focus is still held: the clicked button is released
            // (and runs its command, which enters this cell first) before any message opens.
            m_deferredCell = at;
            runAfterClick(this, [this] { runDeferredCellAction(); });
        } else {
            cellAction(at.row(), at.column());
        }
    }
    // Tab without a handler of its own walks on as the table view does.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QModelIndex next =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid() && (m_model->flags(next) & Qt::ItemIsEditable)) {
            setCurrentIndex(next);
            edit(next);
        }
    }
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const NoDialogsHere insideThePress;
    QTableView::mousePressEvent(event);
    // One click on an editable cell starts editing it (the row is selected as well).
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || !(m_model->flags(at) & Qt::ItemIsEditable) || (m_editor && m_editIndex == at))
        return;
    if (!m_editor && !m_deferredCell.isValid()) {
        editCell(at.row(), at.column());
        return;
    }
    // The edit left first has its action, which may refuse the text with a message: not inside the
    // press, but once the click is over, and the clicked cell is edited after it.
    const QPersistentModelIndex clicked = at;
    runAfterClick(this, [this, clicked] {
        if (clicked.isValid())
            editCell(clicked.row(), clicked.column());
    });
}

void ListBox::divideColumnWidths()
{
    // A box being built or hidden gets its columns, headings and size in many steps: its headings are
    // laid out once, when it is shown.
    if (!isVisible()) {
        m_divisionPending = true;
        return;
    }
    m_divisionPending = false;
    const int n = m_model->m_columns;
    const int width = viewport()->width();
    if (n <= 0 || width <= 0 || (m_columnsResizable && m_userResized))
        return;
    // The width is shared by the relative widths given, or else in proportion to the headings, so
    // that each heading gets its room.
    const QFontMetrics metrics(horizontalHeader()->font());
    std::vector<int> wanted(static_cast<std::size_t>(n));
    int total = 0;
    const bool relative = static_cast<int>(m_relativeWidths.size()) == n;
    for (int c = 0; c < n; ++c) {
        wanted[c] = relative ? m_relativeWidths[c]
                             : std::max(metrics.horizontalAdvance(m_model->m_headings[c]) + 18, 30);
        total += wanted[c];
    }
    m_dividing = true;
    m_dividedWidth = width;
    // Each column ends at its share of the running total, so the pixels left over by rounding are
    // spread over the columns instead of all going to the last one.
    int used = 0;
    long long sharesSoFar = 0;
    for (int c = 0; c < n; ++c) {
        sharesSoFar += wanted[c];
        const int end = static_cast<int>((static_cast<long long>(width) * sharesSoFar + total / 2) / total);
        setColumnWidth(c, end - used);
        used = end;
    }
    m_dividing = false;
    fitHeadingHeight();
}

void ListBox::fitHeadingHeight()
{
    // The heading row grows to the lines that its longest wrapped heading needs at the column
    // widths, and shrinks back to one line when every heading fits.
    QHeaderView* header = horizontalHeader();
    const QFontMetrics metrics(header->font());
    int lines = 1;
    for (int c = 0; c < m_model->m_columns; ++c) {
        const int room = std::max(columnWidth(c) - kHeadingPadding, 1);
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, room, 1 << 16), Qt::TextWordWrap, m_model->m_headings[c]);
        lines = std::max(lines, (wrapped.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    }
    lines = std::min(lines, 2);
    const int height = lines > 1 ? lines * metrics.lineSpacing() + kHeadingPadding : 0;
    if (header->minimumHeight() != height) {
        header->setMinimumHeight(height);
        updateGeometries();
    }
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    QString text = event->text();
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        text = QStringLiteral("\t");
    if (keyDown && !isEditing() && !text.isEmpty() && keyDown(text)) {
        event->accept();
        return;
    }
    if (tablePaste && !isEditing() && event->matches(QKeySequence::Paste) && currentIndex().isValid()) {
        // From the event loop, as a paste into an editor: its refusal, or a clipboard that does not
        // answer, may show a message.
        const QPersistentModelIndex at = currentIndex();
        runLater(this, [this, at] {
            if (!at.isValid() || isEditing() || !tablePaste)
                return;
            if (const std::optional<QString> pasted = Clipboard::pastedText())
                tablePaste(at.row(), at.column(), *pasted);
        });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    divideColumnWidths();
}

void ListBox::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (m_geometriesPending)
        updateGeometries();
    if (m_divisionPending)
        divideColumnWidths();
}

void ListBox::updateGeometries()
{
    // The places of the heading row and the scroll bars, and the heading row's height (which takes the
    // headings' fonts), are worked out for a hidden box once, when it is shown.
    if (!isVisible()) {
        m_geometriesPending = true;
        return;
    }
    m_geometriesPending = false;
    QTableView::updateGeometries();
    // The vertical scroll bar comes and goes with the rows, narrowing or widening the viewport
    // without a resize of the table itself; the columns are then shared out over the new width.
    if (!m_dividing && viewport()->width() != m_dividedWidth)
        divideColumnWidths();
}

void ListBox::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

} // namespace quorvel::fw
