// Files the program reads on its own: only regular files, within a size, told apart without waiting on them.
#include "framework/regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel::fw;
using Status = RegularFileRead::Status;

// Each case reads one path with a byte limit and a rule for files over it, and checks the status,
// the bytes read and the description of a file that is not regular (left empty for the others).
TEST(RegularFile, ReadsOnlyRegularFilesWithinTheirSize)
{
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    {
        QFile file(path("ten"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    // Opening a named pipe to read blocks until some writer opens it, so this case shows the pipe
    // is named as one without being waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    // A link to the ten-byte file is expected to read as that file, so a link to a regular file
    // counts as regular.
    ASSERT_TRUE(QFile::link(path("ten"), path("link")));
    // A socket cannot be opened at all: it is still named as what it is.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    // The address was zeroed, so a path strictly shorter than sun_path keeps a terminating zero
    // after the copy.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // Binding creates the socket's entry at the path, which the socket case then reads.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        QString path;
        qint64 maxBytes;
        OverLimit overLimit;
        Status status;
        QByteArray bytes;
        QString what;
    } cases[] = {
        {path("ten"), 10, OverLimit::Refuse, Status::Read, "0123456789", {}},
        {path("ten"), 9, OverLimit::Refuse, Status::TooLarge, {}, {}},
        {path("ten"), 4, OverLimit::ReadFirstPart, Status::Read, "0123", {}},
        {path("link"), 100, OverLimit::Refuse, Status::Read, "0123456789", {}},
        {path("missing"), 100, OverLimit::Refuse, Status::Missing, {}, {}},
        {path("pipe"), 100, OverLimit::Refuse, Status::NotRegular, {}, "a named pipe"},
        {path("folder"), 100, OverLimit::Refuse, Status::NotRegular, {}, "a folder"},
        {path("socket"), 100, OverLimit::Refuse, Status::NotRegular, {}, "a socket"},
        {QStringLiteral("/dev/zero"), 100, OverLimit::ReadFirstPart, Status::NotRegular, {}, "a device"},
    };
    // Each expectation prints the path, to tell which case failed.
    for (const auto& c : cases) {
        const RegularFileRead read = readRegularFile(c.path, c.maxBytes, c.overLimit);
        EXPECT_EQ(read.status, c.status) << c.path.toStdString();
        EXPECT_EQ(read.bytes, c.bytes) << c.path.toStdString();
        EXPECT_EQ(read.what, c.what) << c.path.toStdString();
    }
    // Even when the nine-byte limit is passed, the read still gives the file's whole size of ten
    // bytes.
    EXPECT_EQ(readRegularFile(path("ten"), 9).size, 10);
    ::close(sock);
}

// Rounded as a person writes a size, but a whole figure smaller than the size says "over": every limit is a
// whole figure, and a file over one must read as over it.
TEST(RegularFile, SizesReadAsAPersonWritesThem)
{
    // Each size is paired with the text fileSizeText must give for it: 1025 bytes read as "over 1
    // KB", while 2 MB less one byte rounds up to "2 MB"; 2 MB and 40 KB is near 2.04 MB, which
    // rounds to 2 and so reads "over 2 MB", while 60 KB more rounds to "2.1 MB".
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 KB"},
        {1025, "over 1 KB"},
        {1536, "1.5 KB"},
        {2 * 1024 * 1024 - 1, "2 MB"},
        {2 * 1024 * 1024, "2 MB"},
        {2 * 1024 * 1024 + 1, "over 2 MB"},
        {2 * 1024 * 1024 + 40 * 1024, "over 2 MB"},
        {2 * 1024 * 1024 + 60 * 1024, "2.1 MB"},
        {3 * 1024 * 1024 + 21, "over 3 MB"},
        {16 * 1024 * 1024 - 1, "16 MB"},
        {16 * 1024 * 1024, "16 MB"},
        {16 * 1024 * 1024 + 1, "over 16 MB"},
        {16 * 1024 * 1024 + 400 * 1024, "over 16 MB"},
        {16 * 1024 * 1024 + 600 * 1024, "17 MB"},
        {31 * 1024 * 1024 + 600 * 1024, "32 MB"},
        {qint64(1) << 30, "1 GB"},
        {(qint64(1) << 30) + 1, "over 1 GB"},
        {qint64(5) << 40, "5120 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileSizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
