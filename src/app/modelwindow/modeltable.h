#pragma once

#include "app/shell/fileopening.h"
#include "core/model/modeldocument.h"
#include "framework/window.h"

#include <QPointer>
#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace quorvel {

namespace fw {
class Graphics;
class ImageWell;
class ListBox;
} // namespace fw
class EditNumberField;
class UnixButton;
class PlotWindow;
class DataWindow;
class SectionWindow;

// The model window: holds one model, shows it in the spread fields, the layer table and the
// times table, and is the hub of the plot, data and section windows.
//
// The implementation is spread over eight files: modeltable.cpp (building the window, opening,
// closing, the default window, secondary windows), modeltable_tables.cpp (the two tables, units,
// calculation, the model check), modeltable_edit.cpp (editing of the spread and the layers, the
// buttons and the menu enabling), modeltable_files.cpp (saving and opening model files),
// modeltable_print.cpp (printing and copying the window), and the window's side of its secondary
// windows in modeltable_plot.cpp (with "Model from Plot"), modeltable_data.cpp and
// modeltable_section.cpp.
class ModelTable : public fw::Window {
    Q_OBJECT
  public:
    ModelTable();
    ~ModelTable() override;

    // The program's default model window; creates and opens one when none exists.
    static ModelTable* defaultWindow();
    // The default model window if one exists, without creating one.
    static ModelTable* existingDefaultWindow();

    // ---- the model and the window state that other windows read ----
    ModelDocument model;
    double distanceUnit = 0; // metres per displayed distance unit: 1 or 1000
    double timeUnit = 0;     // seconds per displayed time unit: 0.001 or 1
    double speedUnit = 0;    // m/s per displayed speed unit: 1 or 1000
    QPointer<PlotWindow> myPlotWindow;
    QPointer<DataWindow> myDataWindow;
    QPointer<SectionWindow> mySectionWindow;
    QString cautionBoxStr = QStringLiteral("The current model parameters produce a set of interfaces that "
                                           "cross one another within the range of the shots");
    // Remembered geometry of the secondary windows: elements 1..4 top, left, height, width.
    std::array<int, 5> dataWinLimits{};
    std::array<int, 5> plotWinLimits{};
    std::array<int, 5> sectionWinLimits{};

    // The model whose times were last computed: the times table, the plot and the section show it until
    // the next calculation, so that an edit not yet calculated moves no time to another place (a unit
    // change only shows it in other units). The model itself before the first calculation.
    const ModelDocument& shownModel() const { return m_timesComputed ? m_timesComputedFor : model; }
    // The shown times were computed for the spread the model has now (not for a count, offset or spacing
    // since typed without Update): only then do they stand at the places of the data window's rows.
    bool shownTimesFitTheSpread() const { return shownModel().sameSpread(model); }
    // The model holds an edit its times were not computed for.
    bool timesStale() const;
    // The model differs from the one last saved or read (or none of them holds it).
    bool modelUnsaved() const;

    bool isChanged() const { return changed; }
    bool isLoading() const { return loading; }
    bool isAlerted() const { return alerted; }

    // ---- controls ----
    QLabel* StaticText1() const { return m_staticText1; }
    EditNumberField* EditNumGeophones() const { return m_editNumGeophones; }
    QLabel* StaticText2() const { return m_staticText2; }
    EditNumberField* EditShotOffset() const { return m_editShotOffset; }
    QLabel* StaticText3() const { return m_staticText3; }
    EditNumberField* EditGeophoneSpace() const { return m_editGeophoneSpace; }
    fw::ListBox* ListBox1() const { return m_listBox1; }
    UnixButton* AddLayerButton() const { return m_addLayerButton; }
    UnixButton* DeleteLayerButton() const { return m_deleteLayerButton; }
    fw::ListBox* TimesListBox() const { return m_timesListBox; }
    UnixButton* CalcButton() const { return m_calcButton; }
    fw::ImageWell* CautionBox() const { return m_cautionBox; }
    UnixButton* FromPlotButton() const { return m_fromPlotButton; }
    QLabel* StatusText() const { return m_statusText; }

    // ---- control events: spread fields, layer table, buttons (modeltable_edit.cpp) ----
    void EditNumGeophones_LostFocus();
    void EditNumGeophones_TextChange();
    void EditShotOffset_LostFocus();
    void EditShotOffset_TextChange();
    void EditGeophoneSpace_LostFocus();
    void EditGeophoneSpace_TextChange();
    // Applies a shot offset (shotOffset true) or spacing given in metres by a data file to its field as a
    // typed entry would, storing exactly those metres whatever the display unit.
    void takeSpreadLengthFromFile(bool shotOffset, double metres);
    void ListBox1_CellAction(int row, int column);
    bool ListBox1_CellKeyDown(int row, int column, const QString& key, Qt::KeyboardModifiers modifiers);
    void AddLayerButton_Action();
    void DeleteLayerButton_Action();
    void CalcButton_Action();
    void FromPlotButton_Action();

    // ---- the plot window (modeltable_plot.cpp) ----
    // Brings the plot window to the front, or creates, places and loads a new one; nullptr when
    // it cannot be loaded.
    PlotWindow* OpenPlotWindow();
    bool _WindowPlot_Action();
    // With both a plot and a data window open, the plot reloads the observed times.
    void reloadPlotObservations();

    // ---- table configuration (modeltable.cpp) ----
    void ListBox1_Open();
    void TimesListBox_Open();
    bool TimesListBox_CompareRows(int row1, int row2, int column, int& result);
    bool CautionBox_MouseDown();

    // ---- menu commands ----
    void AddMenuHandlers();
    bool _Unitsmillisecondsms_Action();
    bool _Unitssecondss_Action();
    bool _Unitsmetersm_Action();
    bool _Unitskilometers_Action();
    bool _Unitskms_Action();
    bool _Unitsms_Action();
    bool _WindowSection_Action();

    // ---- model operations ----
    bool addLayer();
    // With `withTurn` (a command of its own, as Model from Plot or Open File) the event loop is given a
    // turn (fw::answerWindowSystem) once the times table is written, before the other windows load the
    // times, another once the section has, before the misfit, and another before the plot: at full
    // scale each part is a long stretch. False when the window went in one of those turns.
    bool calculateTimes(bool withTurn = false);
    bool updateTimes(bool withTurn = false);
    void updatePhones();
    bool checkDipsOK();
    void updateLayers();
    bool changeTokm();
    bool changeToMeters();
    bool Changetokps();
    bool ChangeTomps();
    bool ChangeToMillisecond();
    bool ChangeToSecond();
    // Registers in `window`, for each of the Units items named in `items`, the handler that makes
    // that item's unit change on the model window `owner` points to when the command comes and
    // answers with its result; false once that window has gone. `owner` must live as long as the
    // window does (a member of it).
    static void addUnitsHandlers(fw::Window& window, const QPointer<ModelTable>& owner,
                                 std::initializer_list<const char*> items);
    // The display text of x with the chosen count of significant digits.
    QString formattedString(double x) const;
    void setLayerTimes(int k);
    // Called when another window has closed: while this window is hidden, ends the program once it
    // is left alone, or closes it (asking about an unsaved model) once only the help viewer is left.
    // Does nothing while the program quits.
    void checkClosedWindows();
    // The section window, brought to the front, or made, placed and drawn (modeltable_section.cpp);
    // nullptr when a new one could not draw the model.
    SectionWindow* OpenSectionWindow();
    // An open section window draws the model again (after the times or the speed unit changed).
    void reloadSectionWindow();
    // Places a new secondary window where one of its kind was last left: only when the remembered
    // height (element 3) is above 100; otherwise the window keeps its own place and size.
    static void placeWindow(fw::Window& window, const std::array<int, 5>& limits);
    // Keeps where a secondary window is as it closes (elements 1 to 4: top, left, height, width),
    // for placeWindow to put the next one of its kind there.
    static void rememberPlace(const fw::Window& window, std::array<int, 5>& limits);
    void ToggleDipDisplay();
    double layerDepth(double x, int k) const;
    void refreshAllValues();
    // The open plot and section windows show their numbers in the current digits (the section's layer
    // labels, the plot's readout), as the tables do after refreshAllValues.
    void refreshOpenWindows();
    // After the spread length changed from oldProfileLength: keeps what column 3 of the layer table
    // shows (modes 1 and 2) by re-deriving the dips from the model at the old length.
    void AdjustModelLength(double oldProfileLength);

    // The model as it now stands counts as saved (off), or as held by no file (on); the mark follows.
    void setChanged(bool on);
    // The status line, Update Times and Plots and the unsaved mark (`changed` and the modified mark), all
    // computed from the record: the model as edited, the model its shown times were computed for (and the
    // command that computed them), the model last saved or read. Every command that changes the record
    // ends here.
    void showModelState();
    // The user moved a line fit of the plot: the status says the plot no longer shows the model's lines.
    void plotLinesEdited();
    // The data window would lose observations if the count fell to `count`: unsaved ones, or picks in the
    // rows beyond it; none while a file the user opens is about to replace them.
    bool dataWindowWouldLose(int count) const;

    void Event_EnableMenuItems() override;
    // Hides the window while others are open; else asks about an unsaved model. A cancelled question
    // or a failed save keeps the window open and shown.
    bool Event_CancelClose(bool appQuitting) override;
    // Enters a value typed into a spread field or a layer cell that still has the focus, or that a
    // click left and whose handler has not run yet; false when it was refused, which then says why
    // (the refusal stops a command) (modeltable_edit.cpp).
    bool commitPendingEdit() override;
    // A layer cell is being edited, a spread field left by a click waits to be entered, or the focused
    // spread field shows a value other than the model's.
    bool hasPendingEdit() const override;
    // Enters every value still being typed, in this window and the others, before a button of this window
    // acts; false when one was refused (and said why), and the button then does nothing.
    bool enterTypedValues();

    // Reads the preferences file at `path` into this window and, with programSettings, into the
    // program-wide settings (part of opening).
    void readPreferences(const QString& path, bool programSettings);
    // Writes the preferences file (PrefsWindow::SavePrefs, or the writer installed here, which
    // tests use to watch it).
    static inline std::function<void()> savePrefs;
    void writePreferences();

    // ---- the model file and its menu commands (modeltable_files.cpp) ----
    bool SaveModel(const QString& path);
    // Reads the model file at path (checked and read once, as Open File reads it) into this window.
    bool OpenModel(const QString& path);
    // The same for the text of the file at path, already read. Unless `dataReadToo` (the data window reads
    // the same file's observations), the lines of observed data that are not used are named as well.
    bool OpenModel(const QString& path, const QByteArray& text, bool dataReadToo = false);
    bool _FileSaveModel_Action();
    bool _FileOpenModel_Action();
    // File > Open File of this window and of its data window once a file is chosen: reads the file once,
    // refusing what is not a regular file, tells the file's kind, offers to save what the file would
    // replace, then gives the text read to this window's model and to its data window's data.
    // A file that holds neither a model nor observed data is turned away for lacking what is `sought`.
    void openFile(const QString& path, FileSought sought = FileSought::Model);
    // The save question before a file replaces this window's unsaved model: false when the user
    // cancelled (or the save failed). Asks nothing while the model is saved.
    bool askToSaveModelBeforeOpening();

    // ---- the data window (modeltable_data.cpp) ----
    // Brings the data window to the front, or makes one, places it and starts it.
    void OpenDataWindow();
    bool _WindowData_Action();

    // ---- printing and copying (modeltable_print.cpp) ----
    void printModel(fw::Graphics& g, int res);
    // Prints a list as a ruled table from y on, new pages as rows need them; returns the y below
    // it. columnWidths: "1*,2*" star weights or percentages; empty for equal columns.
    static int printListbox(const fw::ListBox& list, fw::Graphics* g, int y, int res,
                            const QString& columnWidths = {});
    static QString defaultColumnWidths(const fw::ListBox& list);
    void copyModel();
    // The list's headings and rows, cells separated by tabs, one line each.
    static QString copyListBox(const fw::ListBox& list);
    // The text copyModel puts on the clipboard.
    QString modelText() const;
    bool _FilePrint_Action();
    bool _EditCopyModel_Action();

  protected:
    void Event_Open() override;
    void Event_Close() override;

    bool alerted = false;
    bool changed = false;
    bool loading = false;

  private:
    // Enters the spread field `field` as leaving it does; nothing for any other widget.
    void leaveSpreadField(const QObject* field);
    void createControls();
    void layOutControls();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The layer table's cells of columns 1 and 3 for finite layer i, in the current mode.
    bool modeCells(int i, double& column1, double& column3) const;
    void writeTimesRow(int row, int i);
    void quitProgram();
    // Asked before fewer geophones drop unsaved observations: true when the user goes on.
    bool proceedWithoutSavingData();
    // The keyboard focus goes back to the table the user last worked in (the layer table before any), not on
    // along the tab order from a button the command disables; never into a spread field, whose value the
    // command has entered and where a key typed next would change the spread.
    void returnToWorkPlace();
    // A close or quit of this window was cancelled: it stays open, and shows. Returns True.
    bool stayOpen();

    QLabel* m_staticText1 = nullptr;
    EditNumberField* m_editNumGeophones = nullptr;
    QLabel* m_staticText2 = nullptr;
    EditNumberField* m_editShotOffset = nullptr;
    QLabel* m_staticText3 = nullptr;
    EditNumberField* m_editGeophoneSpace = nullptr;
    fw::ListBox* m_listBox1 = nullptr;
    UnixButton* m_addLayerButton = nullptr;
    UnixButton* m_deleteLayerButton = nullptr;
    fw::ListBox* m_timesListBox = nullptr;
    UnixButton* m_calcButton = nullptr;
    fw::ImageWell* m_cautionBox = nullptr;
    UnixButton* m_fromPlotButton = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_content = nullptr;

    // What the geophone and distance columns of the times table were last written from: rows
    // below m_timesRowsValid need only their times rewritten while the key stays the same.
    struct TimesKey {
        int numGeophone = -1;
        double spacing = 0, shotOffset = 0, distanceUnit = 0;
        int digits = 0, firstGeophone = 0, sortCount = -1;
        bool operator==(const TimesKey&) const = default;
    };
    TimesKey m_timesKey;
    int m_timesRowsValid = 0;
    // The times each row of the times table shows (in the time unit) and the digits they were written
    // with: a time that did not change is not formatted again.
    struct ShownTimes {
        double forward = 0, reverse = 0;
        int digits = -1;
        // The same bits give the same text (-0 and NaN included).
        bool operator==(const ShownTimes& o) const
        {
            return std::bit_cast<std::uint64_t>(forward) == std::bit_cast<std::uint64_t>(o.forward) &&
                   std::bit_cast<std::uint64_t>(reverse) == std::bit_cast<std::uint64_t>(o.reverse) &&
                   digits == o.digits;
        }
    };
    std::vector<ShownTimes> m_timesShown;
    // The model as the last computation of its times left it: a model found the same, bit for bit,
    // holds its times already (a data file read recomputes an unchanged model).
    ModelDocument m_timesComputedFor;
    bool m_timesComputed = false;
    // The command whose calculation gave the times shown, which the status line names.
    enum class TimesFrom { Update, ModelFromPlot, LayerDeleted };
    TimesFrom m_timesFrom = TimesFrom::Update;
    // A line fit was moved since the times were computed.
    bool m_plotEdited = false;
    // The model as last saved or read; none when no file holds the model shown (a spread value kept over a
    // file's, or a model marked unsaved).
    std::optional<ModelDocument> m_savedModel;
    // The table the user last moved to with the mouse or the keyboard.
    QPointer<QWidget> m_workPlace;
    // Counts the typed values that were refused (beep, message or a No to the question).
    int m_refusals = 0;
    // A refusal now stops a command: it says why, beside its beep.
    bool m_explainRefusals = false;
    // Spread fields left by a focus change, in the order they were left: their handlers run once the
    // focus change (and the click that made it) is over, or at once when a command needs the values.
    std::vector<QPointer<QLineEdit>> m_leftFields;
    // The window moves the focus itself (the calculation) and enters the field it leaves directly.
    bool m_movingFocus = false;
    // The lost-focus handler of a spread field.
    void runLeftFieldHandlers();
};

} // namespace quorvel
