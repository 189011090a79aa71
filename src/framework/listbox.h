#pragma once

#include <QAbstractTableModel>
#include <QClipboard>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QValidator;

namespace quorvel::fw {

// The cell store behind a ListBox: rows of texts with a cell type each, the headings and the
// column settings. A ListBox owns one; code reaches the cells through the ListBox.
class ListBoxModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ListBoxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    friend class ListBox;
    friend class ListBoxDelegate;

    int m_rows = 0;
    int m_columns = 1;
    std::vector<QString> m_cells;      // row-major, m_rows * m_columns
    std::uint64_t m_revision = 0;      // counts the changes of m_cells
    std::vector<std::uint8_t> m_types; // cell types, 0 = the column's type
    std::vector<QString> m_headings;   // one per column
    std::vector<std::uint8_t> m_columnTypes;
    std::vector<std::uint8_t> m_alignments;
    std::vector<int> m_alignmentOffsets;
};

// A multi-column list box with a heading row, editable cells, cell events and a row
// comparison for sorting, shown as a table view over its own cell store so that tables of
// many thousand rows refresh quickly.
class ListBox : public QTableView {
    Q_OBJECT
  public:
    // Cell and column types.
    enum CellType { TypeDefault = 0, TypeNormal = 1, TypeEditable = 3 };
    // Sort directions of a column; column -1 stands for every column.
    enum SortDirection { SortNone = 0, SortAscending = 1 };
    // Column alignments; AlignDecimal lines the numbers up on their decimal point.
    enum Alignment { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3, AlignDecimal = 4 };

    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // Columns and headings.
    void setColumnCount(int count);
    int columnCount() const { return m_model->m_columns; }
    void setHeading(int column, const QString& text);
    QString heading(int column) const;
    // Headings given as one tab-separated text, as at creation.
    void setInitialHeadings(const QString& tabSeparated);
    void setColumnType(int column, int type);
    void setColumnSortDirection(int column, int direction);
    void setColumnAlignment(int column, int alignment);
    void setColumnAlignmentOffset(int column, int offset);
    // The user may drag the column borders. Widths are otherwise divided evenly.
    void setColumnsResizable(bool resizable);
    // Relative column widths, one "k*" entry per column ("1*,1*,1*": equal shares). Without a
    // list for every column the widths follow the headings.
    void setColumnWidths(const QString& widths);
    void setGridLines(bool shown);

    // Rows.
    int rowCount() const { return m_model->m_rows; }
    void addRow(const QString& firstCell);
    void insertRow(int row, const QString& firstCell);
    void removeRow(int row);
    void deleteAllRows();
    // Appends empty rows or removes rows from the end until the table has `count` rows.
    void setRowCount(int count);

    // Cells. Out-of-range cells read as empty text and ignore writes.
    QString cell(int row, int column) const;
    // The same text without a copy, for reading many cells; valid until the table next changes.
    const QString& cellRef(int row, int column) const;
    // Changes with every change of a cell's text, of the rows or columns and of their order: what
    // was read from the cells under the same revision still stands.
    std::uint64_t revision() const;
    void setCell(int row, int column, const QString& text);
    void setCellType(int row, int column, int type);
    bool isCellEditable(int row, int column) const;

    // Many cell writes at once: between beginUpdate and endUpdate the view is told once.
    void beginUpdate();
    void endUpdate();

    // Selection: the selected row, or -1.
    int listIndex() const;
    void setListIndex(int row);

    // Sorting by a column: the row comparison decides, else the texts are compared. Rows that compare
    // equal keep their order either way.
    void sortByColumn(int column, bool descending = false);
    // A click on a heading: its column sorted ascending, or the other way when the rows were last sorted
    // ascending by that same column.
    void headingClicked(int column);
    // Counts the sorts, so that a writer can tell whether its rows are still where it put them.
    int sortCount() const { return m_sortCount; }

    // Cell editing.
    // Starts editing a cell; a cell being edited finishes its edit first.
    void editCell(int row, int column);
    // Tab's walk, from a key handler of the cell being edited, to another cell: the edit ends at once, its
    // cellAction (which may refuse the text with a message) runs from the event loop, and then the cell
    // is edited with its text selected.
    void tabToCell(int row, int column);
    // Finishes a pending edit, as if the user had pressed Return; returns whether one was open.
    // A cell left by a focus change has its cellAction run later, from the event loop (a refusal
    // message must not open inside the focus change); commitEdit runs such an action at once.
    bool commitEdit();
    // Closes the cell editor without entering its text; the cell keeps what it held.
    void cancelEdit();
    bool isEditing() const;
    // A cell left by a click holds an entered text whose cell action waits for the click's release.
    bool cellActionWaiting() const { return m_deferredCell.isValid(); }
    // A cell being edited, or an edit left whose action has not run yet (commitEdit runs both).
    bool hasPendingEdit() const { return m_editor != nullptr || cellActionWaiting(); }
    int editingRow() const;
    int editingColumn() const;
    // The text field of the cell being edited, or null.
    QLineEdit* activeEditor() const;
    // Selects part of the text of the cell being edited.
    void selectEditText(int start, int length);

    // Events.
    // A cell edit was finished with a changed text (Return, Tab, a click elsewhere, commitEdit).
    std::function<void(int row, int column)> cellAction;
    // While a cell's cellAction runs: the text the cell held before the edit it reports, so that a
    // handler that refuses the new text can put the old one back.
    QString textBeforeEdit(int row, int column) const;
    // A key typed while a cell is edited; key is the character ("\t" for Tab and Shift-Tab).
    // Return true when the key was consumed.
    std::function<bool(int row, int column, const QString& key, Qt::KeyboardModifiers modifiers)> cellKeyDown;
    // A key typed into the list while no cell is edited (character keys, "\t" for Tab). Return
    // true when the key was consumed: the list then leaves it alone.
    std::function<bool(const QString& key)> keyDown;
    // Row comparison while sorting: set result < 0, 0, > 0 and return true to decide.
    std::function<bool(int row1, int row2, int column, int& result)> compareRows;
    // Text the user pastes into the cell being edited (the paste keys, the editor's context menu, the
    // middle button's paste of the selection). With a handler set the editor pastes nothing itself. The
    // handler runs in a turn of the event loop after the key, button or menu choice (it may show a
    // message), and only while that cell is still being edited; what it returns is not used.
    std::function<bool(int row, int column, const QString& text)> cellPaste;
    // Text the user pastes on the list while no cell is edited (the paste keys), with the current
    // cell's row and column (the cell last clicked, in a column that may not be editable). It runs in a
    // turn of the event loop after the key, as cellPaste does; what it returns is not used.
    std::function<bool(int row, int column, const QString& text)> tablePaste;
    // A change of the edited text that the cell validator refused (typed, pasted or dropped).
    std::function<void(int row, int column)> cellInputRejected;
    // Checks every text the user gives a cell editor: a change it calls Invalid is not made, and
    // cellInputRejected runs. Not owned; nullptr for none.
    void setCellValidator(const QValidator* validator) { m_cellValidator = validator; }
    // While the cell validator checks a change: the text the cell editor showed before it.
    const QString& editorTextBeforeChange() const { return m_editorShown; }

  protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    friend class ListBoxDelegate;

    int index(int row, int column) const { return row * m_model->m_columns + column; }
    bool validCell(int row, int column) const;
    void cellChanged(int row, int column);
    void divideColumnWidths();
    void fitHeadingHeight();
    bool keyInEditor(QWidget* editor, const QString& key, Qt::KeyboardModifiers modifiers);
    // Return or Enter in the editor: the edit ends now (false when `editor` is not the one open).
    bool endEditByKey(QWidget* editor);
    // Hands pasted text to cellPaste in a later turn of the event loop; true when it goes there (the
    // editor then pastes nothing itself).
    bool pasteInEditorLater(QWidget* editor, QClipboard::Mode mode);
    // Runs the cell action of a cell left by a focus change, if one is still waiting.
    void runDeferredCellAction();

    ListBoxModel* m_model;
    int m_batchDepth = 0;
    int m_dirtyTop = -1;
    int m_dirtyBottom = -1;
    int m_sortedColumn = -1;
    bool m_sortedDescending = false;
    int m_sortCount = 0;
    std::vector<std::uint8_t> m_sortDirections;
    std::vector<int> m_relativeWidths;
    bool m_columnsResizable = false;
    bool m_userResized = false;
    bool m_dividing = false;
    // A change of the columns, headings or width while the box is hidden: shared out when it is shown.
    bool m_divisionPending = false;
    bool m_geometriesPending = false;
    int m_dividedWidth = -1; // the viewport width the columns were last shared out over
    QPointer<const QValidator> m_cellValidator;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editIndex;
    QString m_textBeforeEdit;
    QString m_editorShown; // the cell editor's text as last taken (editorTextBeforeChange)
    bool m_committed = false;
    bool m_closing = false;
    // The edit ends inside a handler that may open no dialog (a focus change, a Tab walk): the cell's action
    // is put off to the event loop.
    bool m_putActionOff = false;
    QPersistentModelIndex m_deferredCell;
    // The texts before the last finished edits: of the cell just left and of one whose action waits.
    std::vector<std::pair<QPersistentModelIndex, QString>> m_textsBeforeEdit;
};

} // namespace quorvel::fw
