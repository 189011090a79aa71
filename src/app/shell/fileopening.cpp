#include "app/shell/fileopening.h"

#include "core/files/datafile.h"
#include "core/files/filetype.h"
#include "core/files/modelfile.h"
#include "core/files/textlines.h"
#include "framework/dialogs.h"
#include "framework/regularfile.h"

#include <QFileInfo>

namespace quorvel {

std::optional<QByteArray> readFileForOpening(const QString& path)
{
    fw::RegularFileRead file = fw::readRegularFile(path, qint64(maxOpenedFileBytes));
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) // a folder's path ending in a slash
        name = path;
    switch (file.status) {
    case fw::RegularFileRead::Status::Read:
        return std::move(file.bytes);
    case fw::RegularFileRead::Status::NotRegular:
        fw::dialogs().messageBox(QStringLiteral("\"") + name + QStringLiteral("\" is ") + file.what +
                                 QStringLiteral(", not a file, and cannot be opened."));
        return std::nullopt;
    case fw::RegularFileRead::Status::TooLarge:
        // Refused before a byte is read.
        fw::dialogs().messageBox(
            QStringLiteral("\"") + name + QStringLiteral("\" is ") + fw::fileSizeText(file.size) +
            QStringLiteral(", larger than any model or data file (at most ") +
            fw::fileSizeText(qint64(maxOpenedFileBytes)) + QStringLiteral("), and cannot be opened."));
        return std::nullopt;
    case fw::RegularFileRead::Status::Missing:
    case fw::RegularFileRead::Status::Unreadable:
        break;
    }
    fw::dialogs().messageBox(QStringLiteral("Error reading this file.  Sorry."));
    return std::nullopt;
}

QString missingPartsMessage(FileSought sought, const QByteArray& text)
{
    // Nothing of the file is read. Why: the reader's own refusal where it names the line at fault, otherwise
    // the parts the file lacks; then each line of either kind that would not have been used.
    const auto why = [&](const std::string& refusal) {
        if (refusal.starts_with("Line "))
            return refusal;
        OpenedFileStream partsIn(text);
        const std::string missing = missingPartsText(partsIn, sought == FileSought::Model);
        return missing.empty() ? refusal : missing;
    };
    OpenedFileStream in(text);
    if (sought == FileSought::Model) {
        const ModelFileRead read = readModelFile(in, OtherKindLines::NotRead);
        return QString::fromStdString(refusalBox("File was missing needed parts for defining a model",
                                                 why(read.error), read.noticesIfUnused()));
    }
    const DataFileRead read = readDataFile(in, OtherKindLines::NotRead);
    // No place is read: a time given again is not used in the earlier one's place (a refused read's
    // notices say so already).
    return QString::fromStdString(
        refusalBox("File was missing needed parts for defining observed data", why(read.error),
                   read.ok ? read.noticesFor(read.file.firstGeophone, 0) : read.notices, true));
}

} // namespace quorvel
