#pragma once

#include <QByteArray>
#include <QString>

#include <istream>
#include <optional>
#include <streambuf>

namespace quorvel {

// File > Open File reads regular files only: a device such as /dev/zero never ends and opening a named
// pipe blocks until a writer comes; a file far larger than any model or data file is refused by its size.
// The path is opened once, without waiting, the opened file is checked, and the text is read from that same
// handle, so a file put in the path's place after the check is never read. Returns the file's text; for
// anything else shows why it is refused and returns nothing.
std::optional<QByteArray> readFileForOpening(const QString& path);

// What File > Open File takes a file for, and so what a file is turned away for lacking.
enum class FileSought { Model, ObservedData };

// The message of a file turned away before it is read, for lacking the parts of what was sought: that, then
// why (the reader's refusal where it names the line at fault, otherwise the parts the file lacks), then the
// lines of the text that would not have been used, as a file the reader refuses lists them.
QString missingPartsMessage(FileSought sought, const QByteArray& text);

// The text of a file read for opening, as a stream for the file readers, without a copy. The text must
// outlive the stream.
class OpenedFileBuffer : public std::streambuf {
  public:
    explicit OpenedFileBuffer(const QByteArray& text)
    {
        // Only read: the get area is never written through.
        char* begin = const_cast<char*>(text.constData());
        setg(begin, begin, begin + text.size());
    }
};

class OpenedFileStream : private OpenedFileBuffer, public std::istream {
  public:
    explicit OpenedFileStream(const QByteArray& text)
        : OpenedFileBuffer(text), std::istream(static_cast<OpenedFileBuffer*>(this))
    {
    }
};

} // namespace quorvel
