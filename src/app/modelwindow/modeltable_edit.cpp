// Editing the model in the model window: the spread fields, the layer table, adding and deleting
// layers, the buttons and the menu commands with their enabling. What an edit does to the model is
// decided in core/model (layeredits, spreadedits, layerops); here the controls follow.
#include "app/modelwindow/modeltable.h"

#include "app/datawindow/datawindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/layeredits.h"
#include "core/model/layerops.h"
#include "core/model/refusals.h"
#include "core/model/spreadedits.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "framework/menubar.h"

#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include <bit>
#include <cstdint>
#include <utility>

namespace quorvel {

namespace {

// A spread field that the window filled with a rounded value (after a rejection, or when every value
// is reformatted) must not store that rounded value when it loses the focus untouched. The field
// carries a flag that says its text still shows the model; any later text change (typing, pasting,
// another window writing a spread into it) clears it.
const char* const showsModelProperty = "quorvelShowsModel";
const char* const watchedProperty = "quorvelShowsModelWatched";

void writeShownValue(QLineEdit* field, const QString& text)
{
    if (!field->property(watchedProperty).toBool()) {
        QObject::connect(field, &QLineEdit::textChanged, field,
                         [field] { field->setProperty(showsModelProperty, false); });
        field->setProperty(watchedProperty, true);
    }
    field->setText(text);
    field->setProperty(showsModelProperty, true);
}

bool showsModel(const QLineEdit* field)
{
    return field->property(showsModelProperty).toBool();
}

} // namespace

// ---- spread fields ----

void ModelTable::EditNumGeophones_LostFocus()
{
    QLineEdit* field = m_editNumGeophones;
    if (!loading) {
        const GeophoneCountEdit edit =
            decideGeophoneCount(model, field->text().toStdString(),
                                /*dataWindowHasUnsavedData=*/false, Utilities::UseLayerDips);
        if (edit.outcome == SpreadEditOutcome::Rejected) {
            ++m_refusals;
            fw::dialogs().beep();
            if (m_explainRefusals)
                fw::dialogs().messageBox(QString::fromStdString(
                    spreadRefusalMessage(SpreadField::GeophoneCount, field->text().toStdString())));
            field->setText(QString::number(model.numGeophone));
            showModelState();
            return;
        }
        if (edit.outcome == SpreadEditOutcome::Apply) {
            // Picks read from a file are asked about as typed ones are: the session would lose them.
            if (edit.count < model.numGeophone && dataWindowWouldLose(edit.count) &&
                !proceedWithoutSavingData()) {
                ++m_refusals;
                field->setText(QString::number(model.numGeophone));
                showModelState();
                return;
            }
            applyGeophoneCount(model, edit.count, Utilities::UseLayerDips);
            checkDipsOK();
            if (!myDataWindow.isNull()) {
                // Rows cut with their picks leave the misfit and the plotted observations of the rows left.
                myDataWindow->start(this);
                myDataWindow->updateRMS();
                reloadPlotObservations();
            }
        }
    }
    field->setText(QString::number(model.numGeophone));
    if (!loading)
        showModelState();
}

void ModelTable::EditNumGeophones_TextChange() {}

bool ModelTable::dataWindowWouldLose(int count) const
{
    return !myDataWindow.isNull() && !myDataWindow->unsavedDataMayGo &&
           (myDataWindow->hasUnsavedWork() || myDataWindow->holdsPicksBeyond(count));
}

bool ModelTable::proceedWithoutSavingData()
{
    AlertWindow& alert = AlertWindow::instance();
    alert.StaticText1()->setText(
        QStringLiteral("Changing number of geophones will remove some unsaved data"));
    alert.StaticText1()->setText(alert.StaticText1()->text() +
                                 QStringLiteral(".  Proceed without saving data?"));
    alert.cancelButton()->setText(QStringLiteral("Yes"));
    alert.cancelButton()->setVisible(true); // a one-button notice may have hidden it
    alert.OKButton()->setText(QStringLiteral("No"));
    // Its Yes discards picks: no key typed and no click given before it could be read answers it, and
    // Escape or the window system's close of it answer No, which keeps them.
    alert.ShowModal(fw::TypeAhead::Refused, AlertWindow::KeepWith::OKButton);
    // "No" is the default button, OKButton.
    return !alert.ok;
}

namespace {

// The shot offset and spacing fields share their rules. True when the typed value was refused; `refusal`
// is what the refusal says beside its beep (nothing when empty).
bool showSpreadLengthEdit(ModelTable& window, QLineEdit* field, const SpreadLengthEdit& edit,
                          const QString& refusal = {})
{
    if (edit.outcome == SpreadEditOutcome::Rejected) {
        fw::dialogs().beep();
        if (!refusal.isEmpty())
            fw::dialogs().messageBox(refusal);
        writeShownValue(field, QString::fromStdString(edit.putBackText));
        return true;
    }
    if (edit.outcome == SpreadEditOutcome::Apply) {
        window.checkDipsOK();
        // The geophones moved from the places the shown times were computed for: the misfit says so.
        if (!window.myDataWindow.isNull())
            window.myDataWindow->updateRMS();
    }
    return false;
}

bool spreadLengthLostFocus(ModelTable& window, QLineEdit* field, SpreadLength which, bool explain)
{
    if (window.isLoading() || showsModel(field))
        return false;
    const std::string typed = field->text().toStdString();
    const QString refusal =
        explain
            ? QString::fromStdString(spreadRefusalMessage(
                  which == SpreadLength::ShotOffset ? SpreadField::ShotOffset : SpreadField::Spacing, typed))
            : QString();
    return showSpreadLengthEdit(
        window, field,
        applySpreadLength(window.model, which, Utilities::UseLayerDips, window.distanceUnit, typed), refusal);
}

} // namespace

void ModelTable::EditShotOffset_LostFocus()
{
    if (spreadLengthLostFocus(*this, m_editShotOffset, SpreadLength::ShotOffset, m_explainRefusals))
        ++m_refusals;
    if (!loading)
        showModelState();
}

void ModelTable::EditShotOffset_TextChange() {}

void ModelTable::EditGeophoneSpace_LostFocus()
{
    if (spreadLengthLostFocus(*this, m_editGeophoneSpace, SpreadLength::Spacing, m_explainRefusals))
        ++m_refusals;
    if (!loading)
        showModelState();
}

void ModelTable::EditGeophoneSpace_TextChange() {}

void ModelTable::takeSpreadLengthFromFile(bool shotOffset, double metres)
{
    QLineEdit* field = shotOffset ? m_editShotOffset : m_editGeophoneSpace;
    const SpreadLengthEdit edit =
        applySpreadMetres(model, shotOffset ? SpreadLength::ShotOffset : SpreadLength::Spacing,
                          Utilities::UseLayerDips, distanceUnit, metres);
    showSpreadLengthEdit(*this, field, edit);
    // The field's text (display units) may not read back to these metres to the last digit: leaving the field
    // untouched must not store that reading over them.
    if (edit.outcome == SpreadEditOutcome::Apply)
        writeShownValue(field, field->text());
    showModelState();
}

void ModelTable::AdjustModelLength(double oldProfileLength)
{
    adjustModelLength(model, Utilities::UseLayerDips, oldProfileLength);
}

// ---- layer table ----

void ModelTable::ListBox1_CellAction(int row, int column)
{
    // The list box reports only edits that changed the cell's text, so a Tab walk stores nothing.
    fw::ListBox& box = *m_listBox1;
    const CellEditResult result = applyLayerCellEdit(model, Utilities::UseLayerDips, distanceUnit, speedUnit,
                                                     row, column, box.cell(row, column).toStdString());
    switch (result.outcome) {
    case CellEditResult::Outcome::Unchanged:
        return;
    case CellEditResult::Outcome::Rejected:
        ++m_refusals;
        fw::dialogs().beep();
        if (result.message != DepthMessage::None)
            fw::dialogs().messageBox(QString::fromLatin1(depthMessageText(result.message)));
        else if (m_explainRefusals)
            fw::dialogs().messageBox(QString::fromStdString(layerCellRefusalMessage(
                Utilities::UseLayerDips, row, column, box.cell(row, column).toStdString())));
        box.setCell(row, column, formattedString(result.putBack));
        showModelState();
        return;
    case CellEditResult::Outcome::Applied:
        checkDipsOK();
        showModelState();
        return;
    }
}

bool ModelTable::ListBox1_CellKeyDown(int row, int column, const QString& key,
                                      Qt::KeyboardModifiers modifiers)
{
    if (key != QStringLiteral("\t"))
        return false;
    fw::ListBox& box = *m_listBox1;
    const TableCell next =
        nextLayerCell(box.rowCount(), {row, column}, modifiers.testFlag(Qt::ShiftModifier));
    box.tabToCell(next.row, next.column);
    return true;
}

void ModelTable::refreshAllValues()
{
    updateLayers();
    const int rows = m_timesListBox->rowCount();
    m_timesListBox->beginUpdate();
    // The rows show the times of the last calculation, as updateTimes writes them.
    for (int row = 0; row < rows && row + 1 <= shownModel().placedGeophoneCount(); ++row)
        writeTimesRow(row, row + 1);
    m_timesListBox->endUpdate();
    // The spread fields show the metres exactly, as after typing, whatever the digits.
    writeShownValue(m_editShotOffset,
                    QString::fromStdString(spreadFieldText(model.shotOffset, distanceUnit)));
    writeShownValue(m_editGeophoneSpace,
                    QString::fromStdString(spreadFieldText(model.spacing, distanceUnit)));
}

// ---- adding and deleting layers ----

bool ModelTable::addLayer()
{
    if (!quorvel::addLayer(model, distanceUnit)) {
        fw::dialogs().beep(); // a model file holds no more layers
        return false;
    }
    fw::ListBox& box = *m_listBox1;
    while (box.rowCount() < model.layerCount())
        box.addRow(QString::number(box.rowCount() + 1));
    // The whole table follows the model, so no row keeps a value the model no longer has.
    updateLayers();
    m_deleteLayerButton->setEnabled(true);
    checkDipsOK();
    showModelState();
    return false;
}

void ModelTable::AddLayerButton_Action()
{
    // The button rewrites every cell: a value still being typed goes in first (or stops it, refused).
    if (!enterTypedValues())
        return;
    addLayer();
}

void ModelTable::DeleteLayerButton_Action()
{
    // A cell still being edited belongs to the rows as they were: it is entered first.
    if (!enterTypedValues())
        return;
    fw::ListBox& box = *m_listBox1;
    const int rows = box.rowCount();
    if (rows <= 1) {
        m_deleteLayerButton->setEnabled(false);
        return;
    }
    int row = box.listIndex();
    if (row < 0 || row >= rows)
        row = rows - 1;
    if (!quorvel::deleteLayer(model, row)) {
        fw::dialogs().beep(); // the layers left would make a model the model file cannot hold
        return;
    }
    box.removeRow(row);
    for (int r = row; r < box.rowCount(); ++r)
        box.setCell(r, 0, QString::number(r + 1));
    updateLayers();
    if (box.rowCount() == 1)
        m_deleteLayerButton->setEnabled(false);
    calculateTimes();
    if (!myDataWindow.isNull())
        myDataWindow->updateRMS();
    checkDipsOK();
    m_timesFrom = TimesFrom::LayerDeleted;
    showModelState();
}

// ---- buttons ----

void ModelTable::CalcButton_Action()
{
    if (!enterTypedValues())
        return;
    calculateTimes();
    checkDipsOK();
    showModelState();
}

// ---- the status line, Update Times and Plots and the unsaved mark ----

namespace {

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The same model as a model file holds it: the spread and every layer's thickness, velocity and dip.
bool sameFileModel(const ModelDocument& a, const ModelDocument& b)
{
    if (a.numGeophone != b.numGeophone || !sameBits(a.shotOffset, b.shotOffset) ||
        !sameBits(a.spacing, b.spacing) || a.layers.size() != b.layers.size())
        return false;
    for (std::size_t k = 1; k < a.layers.size(); ++k)
        if (!sameBits(a.layers[k].thickness, b.layers[k].thickness) ||
            !sameBits(a.layers[k].velocity, b.layers[k].velocity) ||
            !sameBits(a.layers[k].dip, b.layers[k].dip))
            return false;
    return true;
}

} // namespace

bool ModelTable::modelUnsaved() const
{
    return !m_savedModel || !sameFileModel(model, *m_savedModel);
}

void ModelTable::showModelState()
{
    const bool stale = timesStale();
    changed = modelUnsaved();
    Utilities::SetWindowModified(this, changed);
    // Ready while an entered edit waits for its times, or while one is being typed (the click enters it).
    const bool ready = stale || hasPendingEdit();
    // A focused button that is disabled passes the focus on along the tab order, into the first spread
    // field with its text selected, where the next key typed would replace the geophone count.
    if (!ready && focusWidget() == m_calcButton)
        returnToWorkPlace();
    m_calcButton->setEnabled(ready);
    QString status;
    if (stale)
        status = QStringLiteral("Model not yet calculated");
    else if (m_plotEdited)
        status = QStringLiteral("Model produced times, plot edited");
    else if (m_timesFrom == TimesFrom::ModelFromPlot)
        status = QStringLiteral("Model derived from plot lines produced times and curves ");
    else if (m_timesFrom == TimesFrom::LayerDeleted)
        status = QStringLiteral("Model updated");
    else
        status = QStringLiteral("Model shown produced times and curves");
    if (m_statusText->text() != status)
        m_statusText->setText(status);
}

void ModelTable::plotLinesEdited()
{
    m_plotEdited = true;
    showModelState();
}

void ModelTable::returnToWorkPlace()
{
    QWidget* place = m_workPlace ? m_workPlace.data() : m_listBox1;
    if (!place->isEnabled() || place->isHidden())
        place = m_listBox1;
    place->setFocus(Qt::OtherFocusReason);
}

// ---- menu commands ----

bool ModelTable::_Unitsmillisecondsms_Action()
{
    return ChangeToMillisecond();
}

bool ModelTable::_Unitssecondss_Action()
{
    return ChangeToSecond();
}

bool ModelTable::_Unitsmetersm_Action()
{
    return changeToMeters();
}

bool ModelTable::_Unitskilometers_Action()
{
    return changeTokm();
}

bool ModelTable::_Unitskms_Action()
{
    return Changetokps();
}

bool ModelTable::_Unitsms_Action()
{
    return ChangeTomps();
}

bool ModelTable::commitPendingEdit()
{
    // The spread fields already left, the layer cell being edited, then the spread field that has the
    // focus (entered as leaving it would); a field that shows the model's value changes nothing. A
    // refusal here stops a command, so it says why.
    const int refusalsBefore = m_refusals;
    const bool explaining = std::exchange(m_explainRefusals, true);
    runLeftFieldHandlers();
    m_listBox1->commitEdit();
    leaveSpreadField(focusWidget());
    m_explainRefusals = explaining;
    return m_refusals == refusalsBefore;
}

bool ModelTable::enterTypedValues()
{
    if (fw::Application* app = fw::Application::instance())
        return app->commitPendingEdits(this);
    return commitPendingEdit();
}

void ModelTable::leaveSpreadField(const QObject* field)
{
    if (field == m_editNumGeophones)
        EditNumGeophones_LostFocus();
    else if (field == m_editShotOffset)
        EditShotOffset_LostFocus();
    else if (field == m_editGeophoneSpace)
        EditGeophoneSpace_LostFocus();
}

void ModelTable::runLeftFieldHandlers()
{
    while (!m_leftFields.empty()) {
        const QPointer<QLineEdit> field = m_leftFields.front();
        m_leftFields.erase(m_leftFields.begin());
        if (field)
            leaveSpreadField(field);
    }
}

bool ModelTable::hasPendingEdit() const
{
    // A cell or field left by the click on a button is entered once the button is released.
    if (m_listBox1->isEditing() || m_listBox1->cellActionWaiting() || !m_leftFields.empty())
        return true;
    const QWidget* focused = focusWidget();
    if (focused == m_editNumGeophones)
        return m_editNumGeophones->text() != QString::number(model.numGeophone);
    // Typed into since the window last wrote the field (isModified), and not given back the model's value.
    if (focused == m_editShotOffset || focused == m_editGeophoneSpace) {
        const auto* field = static_cast<const QLineEdit*>(focused);
        return field->isModified() && !showsModel(field);
    }
    return false;
}

void ModelTable::Event_EnableMenuItems()
{
    auto enable = [this](const char* name, bool on = true) {
        if (fw::MenuItem* item = menuItem(QString::fromLatin1(name)))
            item->setEnabled(on);
    };
    auto relabel = [this](const char* name, const QString& text) {
        if (fw::MenuItem* item = menuItem(QString::fromLatin1(name)))
            item->setText(text);
    };
    for (const char* name :
         {"Unitskilometers", "Unitskms", "Unitsmetersm", "Unitsmillisecondsms", "Unitsms", "Unitssecondss"})
        enable(name);
    // The plot, data and section windows' items work once those windows register their commands.
    enable("WindowPlot", hasMenuHandler(QStringLiteral("WindowPlot")));
    relabel("FileSaveModel", QStringLiteral("&Save Model..."));
    enable("FileOpenModel");
    // A value still being typed is entered by the command itself, so it counts as a change.
    enable("FileSaveModel", changed || hasPendingEdit());
    enable("FilePrint");
    enable("EditCopyModel");
    relabel("EditCopyModel", QStringLiteral("Copy &Model"));
    enable("WindowData", hasMenuHandler(QStringLiteral("WindowData")));
    enable("WindowSection", hasMenuHandler(QStringLiteral("WindowSection")));
}

} // namespace quorvel
