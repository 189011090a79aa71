#include "core/files/filetype.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace quorvel {
namespace {

const std::string dataDir = std::string(QUORVEL_TEST_DATA_DIR) + "/files/";

TEST(FileType, FixtureFiles)
{
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"empty.txt", fileTypeNeither},
        {"notes.txt", fileTypeNeither},
        {"model.txt", fileTypeModel},
        {"data.txt", fileTypeData},
        {"modelanddata.txt", fileTypeBoth},  // with CR LF line endings
        {"incomplete.txt", fileTypeNeither}, // a Layer line of four fields and a Time line of three
        {"no-such-file.txt", fileTypeUnreadable},
        {"", fileTypeUnreadable}, // the folder itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileTypeOfFile(dataDir + c.name), c.kind) << c.name;
}

int kindOf(const std::string& text)
{
    std::istringstream in(text);
    return fileType(in);
}

TEST(FileType, TestsOfEachKey)
{
    const std::string spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    const std::string layer = "Layer,1,9e10,8000,0\n";
    const struct {
        const char* name;
        std::string text;
        int kind;
    } cases[] = {
        {"model", spread + layer, fileTypeModel},
        {"model and data", spread + layer + "Time,1,2,3\n", fileTypeBoth},
        {"order does not matter", layer + "Time,1,2,3\n" + spread, fileTypeBoth},
        {"lower-case keys", "numbergeophones,10\nshotoffset,10\ngeophonespacing,10\nlayer,1,2,3,4\n",
         fileTypeModel},
        {"key after a blank", " NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n" + layer,
         fileTypeNeither},
        {"negative spacing counts", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,-5\n" + layer,
         fileTypeModel},
        {"zero spacing does not", "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,0\n" + layer,
         fileTypeNeither},
        {"count of 0 does not", "NumberGeophones,0\nShotOffset,10\nGeophoneSpacing,10\n" + layer,
         fileTypeNeither},
        {"count of 0.6 does not (toward zero)",
         "NumberGeophones,0.6\nShotOffset,1\nGeophoneSpacing,1\n" + layer, fileTypeNeither},
        {"an earlier count of 3 stays found",
         "NumberGeophones,3\nNumberGeophones,0\nShotOffset,10\nGeophoneSpacing,10\n" + layer, fileTypeModel},
        {"empty offset counts", "NumberGeophones,3\nShotOffset\nGeophoneSpacing,10\n" + layer, fileTypeModel},
        {"no offset", "NumberGeophones,3\nGeophoneSpacing,10\n" + layer, fileTypeNeither},
        {"classic line endings", "NumberGeophones,3\rShotOffset,1\rGeophoneSpacing,1\rLayer,1,2,3,4",
         fileTypeModel},
        {"binary junk", std::string("\0\xff,\x01\n\n,,,,", 11), fileTypeNeither},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindOf(c.text), c.kind) << c.name;
}

TEST(FileType, OnlyRegularFilesAreRead)
{
    // A named pipe would block the reading until a writer came, and a device may never end: both are
    // told apart without being opened.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-filetype-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(dataDir + "model.txt", folder / "link");

    const struct {
        std::filesystem::path path;
        const char* what;
    } cases[] = {
        {pipe, "a named pipe"},      {"/dev/zero", "a device"},     {"/dev/null", "a device"},
        {folder, "a folder"},        {folder / "link", ""},         // a link to a regular file is that file
        {dataDir + "model.txt", ""}, {folder / "no-such-file", ""}, // reading it fails on its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(notARegularFile(c.path), c.what) << c.path;
        if (*c.what) {
            EXPECT_EQ(fileTypeOfFile(c.path), fileTypeUnreadable) << c.path;
        }
    }
    EXPECT_EQ(fileTypeOfFile(folder / "link"), fileTypeModel);

    // A model file padded far beyond any file the program writes is refused unread (sparse: no room taken).
    const std::filesystem::path huge = folder / "huge.txt";
    std::filesystem::copy_file(dataDir + "model.txt", huge);
    std::filesystem::resize_file(huge, maxOpenedFileBytes + 1);
    EXPECT_EQ(fileTypeOfFile(huge), fileTypeUnreadable);
    std::filesystem::resize_file(huge, maxOpenedFileBytes);
    EXPECT_EQ(fileTypeOfFile(huge), fileTypeModel);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace quorvel
