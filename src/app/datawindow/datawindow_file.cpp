// The data file of the data window: saving the table with its spread, and reading a file back
// with the questions that bring the model window's spread in line with the file.
#include "app/datawindow/datawindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/alertwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/fileopening.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/files/datafile.h"
#include "core/files/textlines.h"
#include "core/model/spreadedits.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/savefile.h"
#include "framework/window.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <sstream>

namespace quorvel {

bool DataWindow::SaveData(const QString& path, bool withKeptErrors)
{
    if (myModelTable.isNull())
        return false;
    const ModelTable& m = *myModelTable;
    ObservationTable table = observations();
    bool withErrors = Utilities::useErrorBars;
    if (withKeptErrors && !withErrors && !m_hiddenErrors.empty()) {
        // The errors kept aside go in beside their times: forward time, its error, reverse time, its error.
        for (std::size_t r = 0; r < table.rowCount(); ++r) {
            const std::string reverse = table.cell(r, 2);
            const int place = QString::fromStdString(table.cell(r, 0)).toInt() - Utilities::FirstGeophone;
            const auto kept = m_hiddenErrors.find(place);
            table.setCell(r, 2,
                          kept != m_hiddenErrors.end() ? kept->second.first.toStdString() : std::string());
            table.setCell(r, 3, reverse);
            table.setCell(r, 4,
                          kept != m_hiddenErrors.end() ? kept->second.second.toStdString() : std::string());
        }
        table.revTimeColumn = 3;
        withErrors = true;
    }
    // A cell that holds no time is never written as one.
    const std::string refusal = dataTableRefusal(table, withErrors, m.timeUnit);
    std::ostringstream text;
    bool written = refusal.empty() &&
                   writeDataFile(text, m.model, Utilities::FirstGeophone, withErrors, m.timeUnit, table);
    const std::string bytes = text.str();

    // Written beside the old file and renamed over it, so a failed save leaves the old file whole.
    QString error = refusal.empty() ? QStringLiteral("Unknown error") : QString::fromStdString(refusal);
    if (written)
        written = fw::saveFileAtomically(path, bytes, error);
    if (!written) {
        fw::dialogs().messageBox(QStringLiteral("The data could not be saved to \"") +
                                 QFileInfo(path).fileName() + QStringLiteral("\": ") + error);
        return false;
    }
    changed = false;
    // Errors hidden with their columns and not written stay unsaved work: showing them again, closing,
    // quitting or opening another file counts them.
    if (!m_hiddenErrors.empty())
        m_hiddenErrorsSaved = withErrors;
    Utilities::SetWindowModified(this, hasUnsavedWork());
    setTitle(QFileInfo(path).fileName());
    return true;
}

void DataWindow::OpenData(const QString& path)
{
    if (myModelTable.isNull())
        return;
    if (const std::optional<QByteArray> text = readFileForOpening(path))
        OpenData(path, *text);
}

void DataWindow::OpenData(const QString& path, const QByteArray& fileText, bool withTurns, bool modelReadToo)
{
    if (myModelTable.isNull())
        return;
    ModelTable& m = *myModelTable;
    // A turn of the event loop in the middle of the read, when the command asks for turns: the windows
    // stay open through it (their closes wait for the end of the command).
    const QPointer<DataWindow> self(this);
    const auto turnTaken = [&] {
        fw::answerWindowSystem();
        return !self.isNull() && !myModelTable.isNull();
    };

    OpenedFileStream in(fileText);
    bringToFront();
    // The whole file is read into a value of its own; nothing changes before it is read.
    const DataFileRead read =
        readDataFile(in, modelReadToo ? OtherKindLines::ReadElsewhere : OtherKindLines::NotRead);
    // A refusal is one box that leads with why, then names the lines that had problems as well.
    if (!read.ok) {
        fw::dialogs().messageBox(QString::fromStdString(
            refusalBox("This data file cannot be used.", read.error, read.notices, true)));
        return;
    }
    const DataFile& file = read.file;
    const auto showNotices = [](const std::vector<std::string>& notices) {
        for (const std::string& notice : noticeBoxes(notices, true))
            fw::dialogs().messageBox(QString::fromStdString(notice));
    };
    // The notices name geophones as the table will number them, and tell of a place given twice that its
    // later line is used only when the place is among the rows filled. When that hangs on the answer to the
    // count question (the file's numbering and count after "Yes", the table's own after "No"), they wait for
    // the answer; a count that fills no row has them before its question, as the file numbers them.
    const auto noticesAfter = [&](const DataFileCountPlan& plan) {
        return read.noticesFor(plan.firstGeophone, std::max(plan.fillCount, 0));
    };
    const DataFileCountPlan ifNo =
        planDataFileCount(file, m.model.numGeophone, Utilities::FirstGeophone, false);
    const bool noticesAsked =
        file.numGeophone >= 1 && file.numGeophone != m.model.numGeophone &&
        noticesAfter(planDataFileCount(file, m.model.numGeophone, Utilities::FirstGeophone, true)) !=
            noticesAfter(ifNo);
    if (!noticesAsked)
        showNotices(file.numGeophone >= 1 ? noticesAfter(ifNo) : read.noticesFor(file.firstGeophone, 0));
    // The file is read and nothing has changed yet: the window system is answered before the table
    // is filled.
    if (withTurns && !turnTaken())
        return;

    // A spread value the user takes from the file goes into the model window's field, which
    // applies it as a typed entry: at once here, so the table has the file's rows before it is
    // filled.
    auto handOver = [&](EditNumberField* field, const QString& text, void (ModelTable::*apply)()) {
        field->setText(text);
        m.bringToFront();
        field->setFocus(Qt::OtherFocusReason);
        bringToFront();
        (m.*apply)();
    };

    // The number of geophones and the first geophone number.
    const DataSpreadQuestions questions = dataSpreadQuestions(m.model, file, m.distanceUnit);
    const bool countYes = questions.count && AlertWindow::askYesNo(*questions.count);
    const DataFileCountPlan plan =
        planDataFileCount(file, m.model.numGeophone, Utilities::FirstGeophone, countYes);
    if (noticesAsked)
        showNotices(noticesAfter(plan));
    if (plan.writeCountField)
        handOver(m.EditNumGeophones(), QString::fromStdString(plan.countFieldText),
                 &ModelTable::EditNumGeophones_LostFocus);
    // An illegal count fills no row: the table, its title and its modified mark stay as they were.
    if (plan.fillCount < 1)
        return;
    if (plan.callStart)
        start(&m);
    if (plan.renumber) {
        Utilities::FirstGeophone = plan.firstGeophone;
        renumberGeophones();
    }

    // Shot offset and spacing: the field shows the file's value in the display unit, and the model gets the
    // file's metres exactly, so the same file read again asks nothing.
    const auto handOverLength = [&](EditNumberField* field, bool shotOffset, double metres) {
        field->setText(QString::fromStdString(spreadFieldText(metres, m.distanceUnit)));
        m.bringToFront();
        field->setFocus(Qt::OtherFocusReason);
        bringToFront();
        m.takeSpreadLengthFromFile(shotOffset, metres);
    };
    if (questions.offset && AlertWindow::askYesNo(*questions.offset))
        handOverLength(m.EditShotOffset(), true, file.shotOffset);
    if (questions.spacing && AlertWindow::askYesNo(*questions.spacing))
        handOverLength(m.EditGeophoneSpace(), false, file.spacing);

    // Rows in geophone order, so that row p - 1 takes place p.
    fw::ListBox& box = *m_dataListBox;
    loading = true;
    box.setColumnSortDirection(0, fw::ListBox::SortAscending);
    box.sortByColumn(0);
    setTitle(QFileInfo(path).fileName());

    // The file's observations replace the table's, errors kept aside with hidden columns included.
    m_hiddenErrors.clear();
    m_hiddenErrorsSaved = true;
    if (file.hasErrors && !Utilities::useErrorBars) {
        Utilities::useErrorBars = true;
        changeErrorsView();
    }
    // Every time and error cell shows the file: a cell the file does not fill is emptied, so that nothing
    // of the table's former content is shown, or saved later, under the file's name.
    // Only what the file leaves in place is read from the table: the geophone numbers, and the
    // error columns while they are hidden.
    const bool errorsFilled = Utilities::useErrorBars || revTimeColumn == 2;
    ObservationTable table = errorsFilled ? observations({0}) : observations();
    fillObservations(table, file, plan.fillCount, Utilities::FirstGeophone, Utilities::useErrorBars,
                     m.timeUnit);
    // The cells' texts are made, and the table takes them next: at full scale each is a long stretch, and
    // the window system is answered in between. The table is filled even when the model window went in
    // that turn, so that it shows the file whose name it bears.
    if (withTurns) {
        fw::answerWindowSystem();
        if (self.isNull())
            return;
    }
    setObservations(table, 0, box.rowCount());
    const int filled = std::min(plan.fillCount, box.rowCount());
    if (const int beyond = placesBeyond(file, filled); beyond > 0)
        fw::dialogs().messageBox(QString::fromStdString(placesBeyondMessage(beyond, filled)));

    // Bringing the model's times up to date brings this window's misfit and the plot's observed
    // points up to date as well, from the table as it then stands: they are not computed twice.
    const bool timesUpdateData = !myModelTable.isNull() && m.myDataWindow == this;
    if (!timesUpdateData)
        updateRMS();
    loading = false;
    if (!timesUpdateData)
        reloadPlotObservations();
    // The table shows the file; the window system is answered before the times are computed.
    if (withTurns && !turnTaken())
        return;
    m.updatePhones();
    // The times table, the section, the misfit and the plot are long stretches of their own at
    // full scale: the window system is answered between them.
    if (!m.calculateTimes(withTurns) || self.isNull())
        return;
    changed = false;
    Utilities::SetWindowModified(this, false);
    // The read ends a long stretch: the window system is answered before the windows repaint.
    if (withTurns)
        fw::repaintAfterAnswering();
}

} // namespace quorvel
