// The model file of the model window: saving, opening, and the File menu commands that lead to them.
#include "app/modelwindow/modeltable.h"

#include "app/datawindow/datawindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/fileopening.h"
#include "app/shell/unixbutton.h"
#include "core/files/filetype.h"
#include "core/files/modelfile.h"
#include "core/files/textlines.h"
#include "core/model/modellimits.h"
#include "core/model/spreadedits.h"
#include "core/text/numbertext.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/savefile.h"
#include "framework/window.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <optional>
#include <sstream>

namespace quorvel {

namespace {

QString plain(double v)
{
    return QString::fromStdString(numberToText(v));
}

} // namespace

bool ModelTable::SaveModel(const QString& path)
{
    std::ostringstream text;
    writeModelFile(text, model);
    const std::string bytes = text.str();

    // Written beside the old file and renamed over it, so a failed save leaves the old file whole.
    QString error;
    if (!fw::saveFileAtomically(path, bytes, error)) {
        fw::dialogs().messageBox(QStringLiteral("The model could not be saved to \"") +
                                 QFileInfo(path).fileName() + QStringLiteral("\": ") + error);
        return false;
    }
    setTitle(QFileInfo(path).fileName());
    setChanged(false);
    return true;
}

bool ModelTable::OpenModel(const QString& path)
{
    const std::optional<QByteArray> text = readFileForOpening(path);
    return text && OpenModel(path, *text);
}

bool ModelTable::OpenModel(const QString& path, const QByteArray& text, bool dataReadToo)
{
    struct LoadingGuard {
        bool& flag;
        explicit LoadingGuard(bool& f) : flag(f) { flag = true; }
        ~LoadingGuard() { flag = false; }
    } guard(loading);

    OpenedFileStream in(text);
    // The file is read into a value of its own; this window's model changes only when it is good.
    const ModelFileRead read =
        readModelFile(in, dataReadToo ? OtherKindLines::ReadElsewhere : OtherKindLines::NotRead);
    // A refusal is one box that leads with why, then names the lines that would not have been used either.
    if (!read.ok) {
        fw::dialogs().messageBox(
            QString::fromStdString(refusalBox("This model file cannot be used.", read.error, read.notices)));
        return false;
    }
    for (const std::string& notice : noticeBoxes(read.notices))
        fw::dialogs().messageBox(QString::fromStdString(notice));

    const SpreadQuestions questions = spreadQuestions(model, read.file, distanceUnit);
    bool takeCount = questions.count && AlertWindow::askYesNo(*questions.count);
    // Fewer geophones drop the data rows beyond them: unsaved observations are asked about first,
    // as when the count is typed, and "No" keeps the window's count.
    if (takeCount && read.file.numGeophone < model.numGeophone &&
        dataWindowWouldLose(read.file.numGeophone) && !proceedWithoutSavingData())
        takeCount = false;
    const bool takeOffset = questions.offset && AlertWindow::askYesNo(*questions.offset);
    const bool takeSpacing = questions.spacing && AlertWindow::askYesNo(*questions.spacing);
    ModelDocument candidate = modelFromFile(model, read.file, takeCount, takeOffset, takeSpacing);
    // A spread value of this window kept in place of the file's leaves a model the file does not hold.
    const bool keptWindowValue = (questions.count && !takeCount) || (questions.offset && !takeOffset) ||
                                 (questions.spacing && !takeSpacing);
    std::optional<ModelDocument> asRead;
    if (keptWindowValue)
        asRead = modelFromFile(model, read.file, true, true, true);
    // The file's layers under the spread the answers chose must make a model the editors would accept too
    // (times that stay finite); otherwise the window keeps its model.
    if (!modelFileCanHold(candidate)) {
        fw::dialogs().messageBox(
            QStringLiteral("This model file cannot be used.\n") +
            QStringLiteral("Its layers under this spread give travel times out of range."));
        return false;
    }
    model = std::move(candidate);
    // The data window's table follows the geophone count before the window shows the new model.
    if (!myDataWindow.isNull())
        myDataWindow->start(this);

    setTitle(QFileInfo(path).fileName());
    fw::ListBox* table = ListBox1();
    while (table->rowCount() < model.layerCount())
        table->addRow(QString::number(table->rowCount() + 1));
    EditGeophoneSpace()->setText(QString::fromStdString(spreadFieldText(model.spacing, distanceUnit)));
    EditShotOffset()->setText(QString::fromStdString(spreadFieldText(model.shotOffset, distanceUnit)));
    EditNumGeophones()->setText(plain(model.numGeophone));
    updateLayers();
    updatePhones();
    calculateTimes();
    // The model as read is the file's, whatever spread value of this window was kept in its place.
    m_savedModel = keptWindowValue ? std::move(asRead) : std::optional<ModelDocument>(model);
    showModelState();
    return true;
}

bool ModelTable::_FileSaveModel_Action()
{
    const std::optional<QString> path =
        fw::dialogs().getSaveFile({fw::FileType::applicationText()}, QStringLiteral("myQuorvelModel.txt"));
    if (!path)
        return false;
    return SaveModel(*path);
}

bool ModelTable::_FileOpenModel_Action()
{
    const std::optional<QString> path = fw::dialogs().getOpenFile({fw::FileType::textPlain()});
    if (path)
        openFile(*path);
    return true;
}

void ModelTable::openFile(const QString& path, FileSought sought)
{
    // Read once: what is checked here is what the model and the data are read from.
    const std::optional<QByteArray> text = readFileForOpening(path);
    if (!text)
        return;
    OpenedFileStream kindIn(*text);
    const int kind = fileType(kindIn);
    if (kind < 0) {
        fw::dialogs().messageBox(QStringLiteral("Error reading this file.  Sorry."));
        return;
    }
    if (kind == fileTypeNeither) {
        fw::dialogs().messageBox(missingPartsMessage(sought, *text));
        return;
    }
    const bool hasModel = kind == fileTypeBoth || kind == fileTypeModel;
    const bool hasData = kind == fileTypeBoth || kind == fileTypeData;
    // What the file would replace is offered for saving first; a cancel reads nothing.
    if (hasModel && !askToSaveModelBeforeOpening())
        return;
    const QPointer<DataWindow> data = myDataWindow;
    if (hasData && !data.isNull() && !data->askToSaveBeforeOpening())
        return;
    // Observations given up with "Don't Save", or saved, are asked about no more while this file is read:
    // its own replace them.
    if (hasData && !data.isNull())
        data->unsavedDataMayGo = true;
    struct Forget {
        QPointer<DataWindow> window;
        ~Forget()
        {
            if (!window.isNull())
                window->unsavedDataMayGo = false;
        }
    } forget{data};

    // A file of both kinds gives its model first, then its observations. The file's read and its
    // model's times are long stretches at full scale: the window system is answered before the
    // observations are read (the windows stay open through the turn; their closes wait for the end of
    // the command).
    // Each reader names the lines of the other kind that are not used when only its own kind is read.
    if (hasModel)
        OpenModel(path, *text, hasData);
    if (hasData) {
        const QPointer<ModelTable> self(this);
        fw::answerWindowSystem();
        if (self.isNull())
            return;
        OpenDataWindow();
        if (!myDataWindow.isNull())
            myDataWindow->OpenData(path, *text, true, hasModel);
    }
}

bool ModelTable::askToSaveModelBeforeOpening()
{
    if (!changed)
        return true;
    fw::MessageDialog question;
    question.icon = fw::MessageDialog::Icon::Caution;
    question.message =
        QStringLiteral("Do you want to save changes to the model before opening another file?");
    question.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
    question.actionButton = QStringLiteral("Save");
    question.cancelButton = QStringLiteral("Cancel");
    question.alternateButton = QStringLiteral("Don't Save");
    const fw::SaveAnswer answer = fw::askToSave(question, QStringLiteral("myQuorvelModel.txt"),
                                                [this](const QString& file) { return SaveModel(file); });
    return answer == fw::SaveAnswer::DontSave || answer == fw::SaveAnswer::Saved;
}

} // namespace quorvel
