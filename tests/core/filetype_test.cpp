/*
 * Tests fileType and missingPartsText, which sort a text into model, observed data, both, neither
 * or unreadable. Each test reads either fixture files or in-memory strings. The expectations
 * require the same three spread keys for both kinds: a NumberGeophones value of 1 or more, a
 * ShotOffset line and a GeophoneSpacing other than 0. A model also needs a Layer line of five
 * fields, and data needs a Time line of four. The tests expect keys to match in any case and any
 * order, to count only at a line's start, and to accept LF, CR LF or lone CR endings.
 */
#include "core/files/filetype.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quorvel {
namespace {

// QUORVEL_TEST_DATA_DIR is a macro that the build must supply, or this fails to compile.
const std::string dataDir = std::string(QUORVEL_TEST_DATA_DIR) + "/files/";

// The kind of a fixture file, read as File > Open reads it: the whole file through one stream.
int kindOfFixture(const std::string& name)
{
    // Binary mode keeps the CR LF bytes intact. For a missing name the stream fails to open, which
    // the cases expect to come back as fileTypeUnreadable.
    std::ifstream in(dataDir + name, std::ios::binary);
    return fileType(in);
}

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
    };
    // Streaming the name into EXPECT_EQ labels which fixture failed.
    for (const auto& c : cases)
        EXPECT_EQ(kindOfFixture(c.name), c.kind) << c.name;
}

int kindOf(const std::string& text)
{
    // A string stream goes through the same istream path as a file, so key rules are tested
    // without fixture files.
    std::istringstream in(text);
    return fileType(in);
}

TEST(FileType, TestsOfEachKey)
{
    // Each key is followed by one value, so these lines are valid for both kinds.
    const std::string spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    // Counting the key, this splits into five fields. A Time line with three numbers likewise
    // makes four.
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
    // Each case is labelled by its name, so a failure says which rule broke.
    for (const auto& c : cases)
        EXPECT_EQ(kindOf(c.text), c.kind) << c.name;
}

// What a file turned away lacks, for a model and for observed data: each part that the kind asks for and the
// file does not hold, in one sentence.
TEST(FileType, MissingPartsAreNamed)
{
    // An empty string means the file has nothing missing for that kind.
    const struct {
        const char* text;
        const char* model;
        const char* data;
    } cases[] = {
        {"NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,8,500,0\nTime,1,5,40\n", "", ""},
        {"NumberGeophones,4\nShotOffset,10\nLayer,1,8,500,0\n",
         "The file has no \"GeophoneSpacing\" line other than 0.",
         "The file has no \"GeophoneSpacing\" line other than 0 and no \"Time\" line of 4 fields."},
        {"NumberGeophones,0\nNumberGeophones,0.4\nShotOffset,10\nGeophoneSpacing,0\nLayer,1,8,500\nTime,1,"
         "5\n",
         "The file has no \"NumberGeophones\" line of 1 or more, no \"GeophoneSpacing\" line other than 0 "
         "and no "
         "\"Layer\" line of 5 fields.",
         "The file has no \"NumberGeophones\" line of 1 or more, no \"GeophoneSpacing\" line other than 0 "
         "and no "
         "\"Time\" line of 4 fields."},
        {"",
         "The file has no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, no "
         "\"GeophoneSpacing\" "
         "line other than 0 and no \"Layer\" line of 5 fields.",
         "The file has no \"NumberGeophones\" line of 1 or more, no \"ShotOffset\" line, no "
         "\"GeophoneSpacing\" "
         "line other than 0 and no \"Time\" line of 4 fields."},
    };
    for (const auto& c : cases) {
        // Each call gets its own stream, since a read moves the stream past what it reads.
        std::istringstream model(c.text), data(c.text);
        // true asks for the parts a model lacks, and false for what data lacks. In the third case
        // 0 and 0.4 both fall below 1, and the Layer and Time lines are one field short.
        EXPECT_EQ(missingPartsText(model, true), c.model) << c.text;
        EXPECT_EQ(missingPartsText(data, false), c.data) << c.text;
    }
}

} // namespace
} // namespace quorvel
