#include "framework/savefile.h"

#include <QSaveFile>

namespace quorvel::fw {

bool saveFileAtomically(const QString& path, const std::string& bytes, QString& error)
{
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the system and its failure (a full disk) shows here:
    // a buffered write only fails in commit()'s last flush, and commit() then still renames the
    // short temporary file over the old one.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const char* data = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (written && left > 0) {
        const qint64 n = file.write(data, left);
        if (n <= 0) {
            written = false;
            break;
        }
        data += n;
        left -= n;
    }
    if (written)
        written =
            file.error() == QFileDevice::NoError && file.flush() && file.error() == QFileDevice::NoError;
    if (written)
        written = file.commit();
    if (!written) {
        error = file.errorString();
        if (error.isEmpty() || file.error() == QFileDevice::NoError)
            error = QStringLiteral("the file could not be written in full");
        file.cancelWriting();
    }
    return written;
}

} // namespace quorvel::fw
