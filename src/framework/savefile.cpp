#include "framework/savefile.h"

#include <QSaveFile>

namespace quorvel::fw {

bool saveFileAtomically(const QString& path, const std::string& bytes, QString& error)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        written =
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written)
        error = file.errorString();
    return written;
}

} // namespace quorvel::fw
