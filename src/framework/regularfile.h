#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::fw {

// A file the program reads on its own (the preferences, the help's contents, index and pages), read only
// when it is a regular file: opening a named pipe blocks until a writer comes, and a device may never end.
// The path is opened without waiting and checked on the opened handle, so nothing can swap it in between.
struct RegularFileRead {
    enum class Status {
        Read,       // `bytes` holds the file (or its first maxBytes, when asked to cut it)
        Missing,    // nothing there, or it cannot be opened
        NotRegular, // a folder, a named pipe, a device or a socket: `what` names it
        TooLarge,   // larger than maxBytes: nothing was read; `size` is its size
        Unreadable, // opened, but the reading failed
    };
    Status status = Status::Missing;
    QByteArray bytes;
    qint64 size = 0;
    QString what;
};

enum class OverLimit { Refuse, ReadFirstPart };

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes,
                                OverLimit overLimit = OverLimit::Refuse);

// True when `path`, its links followed, is there and is neither a regular file nor a folder: a named pipe,
// a device or a socket, which a save must not replace with a file of its own.
bool isSpecialFile(const QString& path);

// "2 MB", "31.4 MB", "1 GB": a file size for a message, rounded; a size larger than the whole figure it
// rounds to reads "over 16 MB", so that a size over a limit never reads as the limit.
QString fileSizeText(qint64 bytes);

} // namespace quorvel::fw
