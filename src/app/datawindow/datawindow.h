#pragma once

#include "app/shell/standardmenuitems.h"
#include "app/shell/utilities.h"
#include "framework/window.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class QLabel;
class QValidator;

namespace quorvel {

namespace fw {
class Graphics;
class ListBox;
class MenuItem;
} // namespace fw
class ModelTable;
struct ObservationTable;

// The observed data window of one model window: a table of observed first-arrival times, one row
// per geophone, and a label with their RMS misfit against the model's times.
//
// The table cells are the only store of the observations; everything that reads or writes them
// goes through DataListBox():
//   column 0               the geophone number (its place in the spread + Utilities::FirstGeophone)
//   column 1               the forward time
//   column revTimeColumn   the reverse time (2, or 3 while the error columns are shown)
//   columns 2 and 4        the forward and reverse errors, only in the five-column layout
// Times and errors are texts in the model window's display time unit; an empty cell is no
// observation. Rows stand in geophone order (row r holds geophone r + 1) unless the user sorted
// the table on a heading; column 0 always names the row's geophone.
//
// The implementation is spread over datawindow.cpp (building, start, the table's layout, the
// misfit and rescaling), datawindow_cells.cpp (typing, entering and pasting into the cells),
// datawindow_file.cpp (the data file) and datawindow_commands.cpp (menu commands, closing, copying
// and printing).
class DataWindow : public fw::Window, public StandardMenuItems<DataWindow> {
    Q_OBJECT
  public:
    DataWindow();
    ~DataWindow() override;

    // The model window this data window belongs to; set by start.
    QPointer<ModelTable> myModelTable;
    // The column of the reverse times: 2 in the three-column layout, 3 in the five-column one.
    int revTimeColumn = 0;
    // The table holds edits that are not saved in a data file.
    bool changed = false;
    // Set while an Open File command reads observations that replace these (saved, or given up with "Don't
    // Save"): the file they are about to give way to does not ask about them again when it lowers the count.
    bool unsavedDataMayGo = false;

    bool isLoading() const { return loading; }

    // ---- controls ----
    fw::ListBox* DataListBox() const { return m_dataListBox; }
    QLabel* RMSText() const { return m_rmsText; }

    // ---- table events ----
    bool DataListBox_CompareRows(int row1, int row2, int column, int& result);
    // A key typed into the cell being edited; true consumes it.
    bool DataListBox_CellKeyDown(int row, int column, const QString& key, Qt::KeyboardModifiers modifiers);
    bool DataListBox_KeyDown(const QString& key);
    void DataListBox_Change();
    // Text pasted into the cell being edited; true when handled here. One number goes into the cell being
    // edited; a block of cells (tab-separated lines, as a spreadsheet copies them) fills that cell, the cells
    // to its right and the same cells of the following geophones, an empty cell of the block emptying its
    // cell. A block with a cell that is no number, or wider or longer than the table from that cell on, is
    // refused with a message and changes nothing.
    bool DataListBox_CellPaste(int row, int column, const QString& text);
    // Text pasted on the table while no cell is edited (the paste keys, Edit > Paste): the block goes in
    // as into the cell being edited, from the current cell, or from the first time cell of the geophone
    // whose number is current; one number replaces that cell's text.
    bool DataListBox_TablePaste(int row, int column, const QString& text);

    // The data bar's own item, beside the standard ones (nullptr when the bar has none).
    fw::MenuItem* EditPasteModelTimes() const { return item("EditPasteModelTimes"); }

    // ---- menus and window events ----
    void AddMenuHandlers();
    bool Event_CancelClose(bool appQuitting) override;
    void Event_EnableMenuItems() override;
    // Enters a time still being typed into a cell; false, after a message, when the cell refused it.
    bool commitPendingEdit() override;
    bool hasPendingEdit() const override;
    // The window holds what no saved file holds: unsaved edits, or errors kept aside with the error columns
    // since a save that left them out.
    bool hasUnsavedWork() const { return changed || keptErrorsUnsaved(); }
    // A row of a geophone beyond the first `count` holds a time or an error.
    bool holdsPicksBeyond(int count) const;

    // ---- menu commands ----
    bool _WindowModel_Action();
    bool _FileSaveModel_Action();
    bool _FileOpenModel_Action();
    bool _WindowPlot_Action();
    bool _FilePrint_Action();
    bool _EditCopyModel_Action();
    bool _EditPasteModelTimes_Action();
    bool _WindowSection_Action();
    bool _EditPaste_Action();

    // ---- operations ----
    // Binds the window to a model window and fits the table to its spread and to the error-column
    // setting. Always true.
    bool start(ModelTable* model);
    // The save question before Open File reads a data file over unsaved observations: false when the
    // user cancelled (or the save failed). Asks nothing while the data are saved.
    bool askToSaveBeforeOpening();
    // Writes the data file; false (and reported) when it could not be written. With withKeptErrors, errors
    // kept aside while the error columns are hidden are written with the times (six fields a line).
    bool SaveData(const QString& path, bool withKeptErrors = false);
    // Reads a data file into the table, reconciling the spread with the model window. The file is checked
    // and read once, as Open File reads it.
    void OpenData(const QString& path);
    // The same for the text of the file at path, already read. With `withTurns` (a command that
    // reads a file the user chose) the event loop takes a turn once the file is read, before the table
    // changes, and another between the filled table and the computation of the times, the misfit and
    // the plot, so that the program answers the window system in the middle of a long read; everything
    // has been done when it returns, either way. Unless `modelReadToo` (the model window has read the same
    // file's model), the model's lines that are not used are named as well.
    void OpenData(const QString& path, const QByteArray& text, bool withTurns = false,
                  bool modelReadToo = false);
    // Makes the table's layout follow Utilities::useErrorBars.
    void changeErrorsView();
    void updateRMS();
    // The numbers of a column of the table, read once for each state of the table's cells.
    const Utilities::ColumnNumbers& cellNumbers(int column) const;
    // Rescales the time and error cells for a change of the display time unit (seconds per unit).
    void timeUnitsChange(double oldUnit, double newUnit);
    // Names the time unit (s or ms, by its size in seconds) in the headings of the time columns.
    void nameTimeUnit(double unit);
    static QString copyListBox(const fw::ListBox& list);
    // The text copyData puts on the clipboard: title, spread line, shots line, table.
    QString dataText() const;
    void copyData();
    void PrintData(fw::Graphics& g, int resolution);
    // Sorts the rows by geophone number and numbers them again from Utilities::FirstGeophone + 1.
    void renumberGeophones();

    // The relative column widths of the table as the printed table takes them ("1*,1*,1*").
    const QString& columnWidths() const { return m_columnWidths; }

  protected:
    void Event_Resized() override;
    void Event_Close() override;

  private:
    // The display time unit of the model window (seconds per unit).
    double timeUnit() const;
    // A time or error cell was edited: a text that is no number, or one out of range, is refused.
    void cellEdited(int row, int column);
    // Pastes a block of cells from the cell at row and column on; one number goes where the cell editor's
    // cursor or selection is when intoEditor, else replaces the cell's text.
    void pasteBlock(int row, int column, const QString& text, bool intoEditor, bool numberClicked = false);
    bool keptErrorsUnsaved() const { return !m_hiddenErrors.empty() && !m_hiddenErrorsSaved; }
    // Closing: the model window forgets this window and keeps its place; unless the program
    // quits, the plot drops the observed times.
    void leaveModelWindow(bool appQuitting);
    fw::MenuItem* item(const char* name) const;
    void createControls();
    // Binds the table's cell events (keys, entries, pastes, the cell rule) to this window.
    void bindCellEditing();
    // The place in the spread of the geophone a row names.
    int placeOfRow(int row) const;
    // The three-button save question of closing and pasting; false when it was cancelled.
    enum class SaveQuestion { Closing, ClosingWhileQuitting, Pasting, Opening };
    bool askToSave(SaveQuestion kind);
    // The table's cells as plain texts (only the columns named, the others empty; all when none
    // is named), and back.
    ObservationTable observations(std::initializer_list<int> only = {}) const;
    void setObservations(const ObservationTable& table, int fromRow, int toRow);
    // Has the model window's plot reload the observed points, when a plot window is open.
    void reloadPlotObservations();
    // Lets the plot window forget this table and show the model's times alone.
    void detachFromPlot();
    QString spreadLine() const;
    QString shotsLine() const;

    bool loading = false;
    // The forward and reverse errors of each place (geophone number - Utilities::FirstGeophone)
    // while the error columns are hidden, in the display time unit: showing the columns again
    // puts them back. A data file read drops them with the rest of the old observations.
    std::map<int, std::pair<QString, QString>> m_hiddenErrors;
    // The last saved or read file holds the errors kept aside.
    bool m_hiddenErrorsSaved = true;
    // Cell edits refused so far, and the message of the last one.
    int m_refusals = 0;
    QString m_lastRefusal;
    fw::ListBox* m_dataListBox = nullptr;
    QLabel* m_rmsText = nullptr;
    QWidget* m_content = nullptr;
    QValidator* m_cellRule = nullptr;
    QString m_columnWidths;
    // The misfit last computed and what it was computed from: one calculation asks for it several
    // times over the same cells and model times.
    struct MisfitMemo {
        std::uint64_t revision = 0; // of the table's cells
        int revTimeColumn = 0;
        std::vector<double> times;
        int firstGeophone = 0;
        double timeUnit = 0;
        double seconds = 0;
        bool valid = false;
    } m_misfitMemo;
    struct NumbersMemo {
        std::uint64_t revision = 0;
        bool valid = false;
        Utilities::ColumnNumbers numbers;
    };
    mutable std::map<int, NumbersMemo> m_cellNumbers; // by column
};

} // namespace quorvel
