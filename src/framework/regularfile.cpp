#include "framework/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::fw {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes, OverLimit overLimit)
{
    RegularFileRead result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe with no writer returns at once instead of waiting for one.
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A socket cannot be opened at all; it is still named as what it is.
        struct stat info {};
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
            result.status = RegularFileRead::Status::NotRegular;
            result.what = kindOf(info.st_mode);
        }
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = RegularFileRead::Status::Unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = RegularFileRead::Status::NotRegular;
        result.what = kindOf(info.st_mode);
        return result;
    }
    result.size = info.st_size;
    if (result.size > maxBytes && overLimit == OverLimit::Refuse) {
        result.status = RegularFileRead::Status::TooLarge;
        return result;
    }
    // The size may have changed since: never more than maxBytes is read.
    result.bytes = file.read(std::min(maxBytes, result.size));
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.status = RegularFileRead::Status::Unreadable;
        return result;
    }
    result.status = RegularFileRead::Status::Read;
    return result;
}

bool isSpecialFile(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false; // nothing there (or a link to nothing)
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

QString fileSizeText(qint64 bytes)
{
    constexpr double kilo = 1024.0, mega = kilo * 1024.0, giga = mega * 1024.0;
    const auto text = [bytes](double unit, const char* unitName) {
        // One decimal below 10 ("2.5 MB"), none above; a decimal of 0 is left off ("3 MB").
        const double value = static_cast<double>(bytes) / unit;
        QString number = QString::number(value, 'f', value < 10 ? 1 : 0);
        if (number.endsWith(QLatin1String(".0")))
            number.chop(2);
        // A whole figure below the size says so: a limit is a whole figure, and a file one byte over
        // 16 MB must not read as "16 MB".
        const bool over =
            !number.contains(QLatin1Char('.')) && number.toDouble() * unit < static_cast<double>(bytes);
        return (over ? QStringLiteral("over ") : QString()) + number + QLatin1Char(' ') +
               QLatin1String(unitName);
    };
    if (bytes >= giga)
        return text(giga, "GB");
    if (bytes >= mega)
        return text(mega, "MB");
    if (bytes >= kilo)
        return text(kilo, "KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace quorvel::fw
