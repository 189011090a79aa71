// The data window's menu commands and their enabling, the save question, closing, and copying and
// printing the data.
#include "app/datawindow/datawindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/printjob.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/plot/plotgeometry.h"
#include "core/text/numbertext.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/listbox.h"
#include "framework/menubar.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

bool DataWindow::hasPendingEdit() const
{
    return m_dataListBox->hasPendingEdit();
}

// ---- menus ----

void DataWindow::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("WindowModel"), [this] { return _WindowModel_Action(); });
    addMenuHandler(QStringLiteral("FileSaveModel"), [this] { return _FileSaveModel_Action(); });
    addMenuHandler(QStringLiteral("FileOpenModel"), [this] { return _FileOpenModel_Action(); });
    addMenuHandler(QStringLiteral("WindowPlot"), [this] { return _WindowPlot_Action(); });
    ModelTable::addUnitsHandlers(*this, myModelTable, {"Unitssecondss", "Unitsmillisecondsms"});
    addMenuHandler(QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    addMenuHandler(QStringLiteral("EditCopyModel"), [this] { return _EditCopyModel_Action(); });
    addMenuHandler(QStringLiteral("EditPasteModelTimes"), [this] { return _EditPasteModelTimes_Action(); });
    addMenuHandler(QStringLiteral("WindowSection"), [this] { return _WindowSection_Action(); });
    addMenuHandler(QStringLiteral("EditPaste"), [this] { return _EditPaste_Action(); });
}

fw::MenuItem* DataWindow::item(const char* name) const
{
    return menuItem(QLatin1String(name));
}

void DataWindow::Event_EnableMenuItems()
{
    const auto enable = [](fw::MenuItem* item, bool on = true) {
        if (item)
            item->setEnabled(on);
    };
    const auto check = [](fw::MenuItem* item, bool on) {
        if (item)
            item->setChecked(on);
    };
    enable(WindowModel());
    enable(FileOpenModel());
    if (FileSaveModel())
        FileSaveModel()->setVisible(true);
    // A time still being typed is entered by the command itself, so it counts as a change.
    enable(FileSaveModel(), hasUnsavedWork() || m_dataListBox->isEditing());
    enable(WindowPlot());
    enable(FilePrint());
    enable(EditCopyModel());
    enable(EditPasteModelTimes());
    enable(WindowSection());
    // Paste needs a cell (or a geophone's number) to paste at; a cell being edited pastes by itself.
    enable(EditPaste(), m_dataListBox->currentIndex().isValid());
    const bool milliseconds = !myModelTable.isNull() && myModelTable->timeUnit < 0.1;
    enable(Unitsmillisecondsms());
    check(Unitsmillisecondsms(), milliseconds);
    enable(Unitssecondss());
    check(Unitssecondss(), !milliseconds);
}

bool DataWindow::_WindowModel_Action()
{
    if (!myModelTable.isNull())
        myModelTable->bringToFront();
    return true;
}

bool DataWindow::_FileSaveModel_Action()
{
    const std::optional<QString> path =
        fw::dialogs().getSaveFile({fw::FileType::applicationText()}, QStringLiteral("myQuorvelData.txt"));
    if (!path)
        return false;
    return SaveData(*path);
}

bool DataWindow::_FileOpenModel_Action()
{
    const std::optional<QString> path = fw::dialogs().getOpenFile({fw::FileType::textPlain()});
    if (!path || myModelTable.isNull())
        return true;
    // The model window reads a model into itself and data into this window, its data window.
    myModelTable->openFile(*path, FileSought::ObservedData);
    return true;
}

bool DataWindow::_EditPaste_Action()
{
    // A time being typed was entered (or refused) before the command: the block goes from its cell on.
    const QModelIndex at = m_dataListBox->currentIndex();
    if (!at.isValid()) {
        fw::dialogs().beep();
        return false;
    }
    const std::optional<QString> text = fw::Clipboard::pastedText();
    return text && DataListBox_TablePaste(at.row(), at.column(), *text);
}

bool DataWindow::_WindowPlot_Action()
{
    return !myModelTable.isNull() && myModelTable->OpenPlotWindow() != nullptr;
}

bool DataWindow::_WindowSection_Action()
{
    return !myModelTable.isNull() && myModelTable->OpenSectionWindow() != nullptr;
}

// ---- the save question, pasting model times, closing ----

bool DataWindow::askToSave(SaveQuestion kind)
{
    fw::MessageDialog question;
    question.icon = fw::MessageDialog::Icon::Caution;
    if (kind == SaveQuestion::Pasting) {
        question.message =
            QStringLiteral("Do you want to save changes to the data before pasting model values");
        question.explanation = QStringLiteral("If you don't save, your current data will be lost. ");
        question.actionButton = QStringLiteral("Save Data");
        question.cancelButton = QStringLiteral("Cancel Paste");
        question.alternateButton = QStringLiteral("Overwrite");
    } else if (kind == SaveQuestion::Opening) {
        question.message =
            QStringLiteral("Do you want to save changes to the data before opening another file?");
        question.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
        question.actionButton = QStringLiteral("Save");
        question.cancelButton = QStringLiteral("Cancel");
        question.alternateButton = QStringLiteral("Don't Save");
    } else {
        question.message = QStringLiteral("Do you want to save changes to the data before closing?");
        question.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
        question.actionButton = QStringLiteral("Save");
        question.cancelButton = kind == SaveQuestion::ClosingWhileQuitting ? QStringLiteral("Cancel Quit")
                                                                           : QStringLiteral("Cancel");
        question.alternateButton = QStringLiteral("Don't Save");
    }
    // Errors kept aside with their columns and in no saved file are lost with the window too: the question
    // says so, and its save writes them.
    const bool keptErrors = kind != SaveQuestion::Pasting && keptErrorsUnsaved();
    if (keptErrors)
        question.explanation += QStringLiteral("The errors kept aside while \"Use Uncertainties on Data\" is "
                                               "unticked are in no saved file; saving "
                                               "here writes them with the times. ");
    const fw::SaveAnswer answer =
        fw::askToSave(question, QStringLiteral("myQuorvelData.txt"),
                      [this, keptErrors](const QString& file) { return SaveData(file, keptErrors); });
    return answer == fw::SaveAnswer::DontSave || answer == fw::SaveAnswer::Saved;
}

bool DataWindow::askToSaveBeforeOpening()
{
    if (!hasUnsavedWork())
        return true;
    if (!askToSave(SaveQuestion::Opening))
        return false;
    // After "Don't Save" the observations stay unsaved until the file has replaced them.
    unsavedDataMayGo = hasUnsavedWork();
    return true;
}

bool DataWindow::_EditPasteModelTimes_Action()
{
    if (myModelTable.isNull())
        return true;
    // Times computed for another spread (a count, offset or spacing typed without Update) belong to other
    // places: pasted, they would stand as picks at geophones they were never computed for.
    if (!myModelTable->shownTimesFitTheSpread()) {
        fw::dialogs().messageBox(QStringLiteral(
            "The model times were calculated for another spread of geophones.  Click \"Update Times and "
            "Plots\" to calculate them for this spread, then paste them again."));
        return true;
    }
    if (changed && !askToSave(SaveQuestion::Pasting))
        return true;
    const ModelTable& m = *myModelTable;
    fw::ListBox& box = *m_dataListBox;
    // The times of the last calculation, as the plot and the times table show them: a geophone added since
    // has none yet, and its cells stay as they are.
    const ModelDocument& shown = m.shownModel();
    const int n = std::min(shown.placedGeophoneCount(), box.rowCount());
    // Geophone i's times go into the row that names geophone i, so that a table the user sorted
    // on a time column keeps every time with its own geophone (row i - 1 in geophone order).
    const std::vector<int> rowOf = rowsOfPlaces(observations(), Utilities::FirstGeophone, n);
    box.beginUpdate();
    for (int i = 1; i <= n; ++i) {
        const geophone& g = shown.phones[static_cast<std::size_t>(i)];
        const int row = rowOf[static_cast<std::size_t>(i)] >= 0 ? rowOf[static_cast<std::size_t>(i)] : i - 1;
        box.setCell(row, 1, m.formattedString(g.forwardTime / m.timeUnit));
        box.setCell(row, revTimeColumn, m.formattedString(g.reverseTime / m.timeUnit));
    }
    box.endUpdate();
    updateRMS();
    reloadPlotObservations();
    changed = true;
    Utilities::SetWindowModified(this, true);
    return true;
}

bool DataWindow::Event_CancelClose(bool appQuitting)
{
    if (hasUnsavedWork() &&
        !askToSave(appQuitting ? SaveQuestion::ClosingWhileQuitting : SaveQuestion::Closing))
        return true;
    // A quit may still be cancelled by a window asked later: the window leaves its model window
    // only when it really closes.
    if (!appQuitting)
        leaveModelWindow(false);
    return false;
}

void DataWindow::Event_Close()
{
    const fw::Application* app = fw::Application::instance();
    if (app && app->isQuitting())
        leaveModelWindow(true);
    if (!myModelTable.isNull())
        myModelTable->checkClosedWindows();
}

void DataWindow::leaveModelWindow(bool appQuitting)
{
    if (myModelTable.isNull())
        return;
    ModelTable& m = *myModelTable;
    if (m.myDataWindow == this)
        m.myDataWindow = nullptr;
    // Unless the program quits, the plot goes back to the model's times alone.
    if (!appQuitting)
        detachFromPlot();
    ModelTable::rememberPlace(*this, m.dataWinLimits);
}

// ---- copying and printing ----

QString DataWindow::spreadLine() const
{
    const ModelTable& m = *myModelTable;
    return QString::fromStdString(numberToText(m.model.numGeophone)) + QStringLiteral(" geophones spaced ") +
           m.formattedString(m.model.spacing / m.distanceUnit) +
           (m.distanceUnit < 10 ? QStringLiteral(" meters apart") : QStringLiteral(" km apart"));
}

QString DataWindow::shotsLine() const
{
    const ModelTable& m = *myModelTable;
    return QStringLiteral("Shots ") + m.formattedString(m.model.shotOffset / m.distanceUnit) +
           (m.distanceUnit < 10 ? QStringLiteral(" meters from end geophones")
                                : QStringLiteral(" km from end geophones"));
}

QString DataWindow::copyListBox(const fw::ListBox& list)
{
    return ModelTable::copyListBox(list);
}

QString DataWindow::dataText() const
{
    if (myModelTable.isNull())
        return title() + QLatin1Char('\n') + copyListBox(*m_dataListBox);
    return title() + QLatin1Char('\n') + spreadLine() + QLatin1Char('\n') + shotsLine() + QLatin1Char('\n') +
           copyListBox(*m_dataListBox);
}

void DataWindow::copyData()
{
    fw::Clipboard::setText(dataText());
}

bool DataWindow::_EditCopyModel_Action()
{
    copyData();
    return true;
}

void DataWindow::PrintData(fw::Graphics& g, int resolution)
{
    const int r = std::max(resolution, 1);
    g.setTextFont(Utilities::fontserif);
    g.setForeColor(Qt::black);

    g.setTextSize(14.0 * r / 72);
    g.setBold(true);
    const int t = g.textHeight();
    const QString heading = title();
    g.drawString(heading, toPixel(g.width() / 2.0 - toPixel(g.stringWidth(heading) / 2.0)), t);

    g.setTextSize(12.0 * r / 72);
    g.setBold(false);
    const int h = g.textHeight();
    const int indent = toPixel(r * 15.0 / 72);
    if (!myModelTable.isNull()) {
        g.drawString(spreadLine(), indent, 2 * t);
        g.drawString(shotsLine(), indent, 2 * t + h);
    }
    ModelTable::printListbox(*m_dataListBox, &g, toPixel(2 * t + h + 1.5 * h), r, m_columnWidths);
}

bool DataWindow::_FilePrint_Action()
{
    return runPrintCommand([this](fw::Graphics& surface, int resolution) {
        PrintData(surface, resolution);
        return true;
    });
}

// ---- the plot window ----

void DataWindow::reloadPlotObservations()
{
    if (!myModelTable.isNull() && !myModelTable->myPlotWindow.isNull())
        myModelTable->myPlotWindow->loadObservations(this);
}

void DataWindow::detachFromPlot()
{
    if (myModelTable.isNull() || myModelTable->myPlotWindow.isNull())
        return;
    PlotWindow& plot = *myModelTable->myPlotWindow;
    plot.myDataWindow = nullptr;
    plot.loadModelData(*myModelTable);
}

} // namespace quorvel
