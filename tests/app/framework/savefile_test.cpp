// Saving a whole file: the new bytes replace the old ones, and a failed save keeps the old file.
#include "framework/savefile.h"
#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Reads the whole file; an unopenable file gives a marker rather than empty bytes, so a missing
// file can never match expected contents.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SaveFile, ReplacesTheOldContents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QString error;
    // The first contents are longer than the second, so any leftover tail of the old bytes would
    // make the check below fail.
    ASSERT_TRUE(fw::saveFileAtomically(path, "first, and longer\n", error));
    ASSERT_TRUE(fw::saveFileAtomically(path, "second\n", error));
    EXPECT_EQ(contents(path), "second\n");
    EXPECT_TRUE(error.isEmpty());
    // Only regular files are listed, so any extra file beside a.txt fails this comparison.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"}); // no temporary left behind
}

TEST(SaveFile, AFailedSaveGivesTheReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.txt");
    QString error;
    ASSERT_TRUE(fw::saveFileAtomically(kept, "old\n", error));
    // A directory at this path means no file can be saved there; missing/b.txt fails because its
    // parent folder does not exist.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("taken.txt")));
    for (const QString& bad : {dir.filePath("taken.txt"), dir.filePath("missing/b.txt")}) {
        SCOPED_TRACE(bad.toStdString());
        // Cleared each pass so every bad path must give its own reason.
        error.clear();
        EXPECT_FALSE(fw::saveFileAtomically(bad, "new\n", error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(contents(kept), "old\n");
}

TEST(SaveFile, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QString error;
    ASSERT_TRUE(fw::saveFileAtomically(path, "the old contents\n", error));
    // Small files (one buffer's worth) and large ones (many writes) alike.
    for (const std::size_t size : {std::size_t{100}, std::size_t{200000}}) {
        SCOPED_TRACE(size);
        error.clear();
        // Starts true so the check below passes only if the save itself returns false.
        bool saved = true;
        {
            // The enclosing block ends before the checks, so this FullDisk object is gone when the
            // file is read back and listed.
            test::FullDisk full(32);
            ASSERT_TRUE(full.active());
            saved = fw::saveFileAtomically(path, std::string(size, 'x'), error);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty()) << "the reason is given";
        EXPECT_EQ(contents(path), "the old contents\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"})
            << "no temporary left behind";
    }
}
