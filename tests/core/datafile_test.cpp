#include "core/files/datafile.h"
#include "core/files/filetype.h"
#include "core/files/modelfile.h"
#include "core/files/textlines.h"
#include "core/model/spreadedits.h"
#include "core/text/numbertext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string dataDir = std::string(QUORVEL_TEST_DATA_DIR) + "/files/";

ModelDocument spread(int count, double offset, double spacing)
{
    ModelDocument model = ModelDocument::defaultModel();
    model.shotOffset = offset;
    model.spacing = spacing;
    model.resizePhones(count);
    model.updatePhones();
    return model;
}

ObservationTable table(Rows rows, bool errors = false)
{
    ObservationTable t;
    t.rows = std::move(rows);
    t.revTimeColumn = errors ? 3 : 2;
    return t;
}

std::string writeText(const ModelDocument& model, int firstGeophone, bool errors, double timeUnit,
                      const ObservationTable& t)
{
    std::ostringstream out;
    EXPECT_TRUE(writeDataFile(out, model, firstGeophone, errors, timeUnit, t));
    return out.str();
}

DataFileRead readText(const std::string& text)
{
    std::istringstream in(text);
    return readDataFile(in);
}

// An empty table of `count` rows numbered from firstGeophone + 1, as the window's start leaves it.
ObservationTable emptyTable(int count, int firstGeophone, bool errors)
{
    ObservationTable t = table({}, errors);
    for (int i = 1; i <= count; ++i) {
        t.rows.push_back(std::vector<std::string>(errors ? 5 : 3));
        t.rows.back()[0] = std::to_string(i + firstGeophone);
    }
    return t;
}

const std::string threeRowFile = "NumberGeophones,3\n"
                                 "ShotOffset,10\n"
                                 "GeophoneSpacing,5\n"
                                 "FirstGeophone,0\n"
                                 "Time,1,12.5,30\n"
                                 "Time,2, ,28\n"
                                 "Time,3,20, \n";

TEST(DataFile, WriterFormat)
{
    const ModelDocument model = spread(3, 10, 5);
    EXPECT_EQ(
        writeText(model, 0, false, 0.001, table({{"1", "12.5", "30"}, {"2", "", "28"}, {"3", "20", ""}})),
        threeRowFile);
    // The same times shown in seconds are written in milliseconds all the same.
    EXPECT_EQ(writeText(model, 0, false, 1,
                        table({{"1", "0.0125", "0.03"}, {"2", "", "0.028"}, {"3", "0.02", ""}})),
              threeRowFile);
    // First geophone 100: the lines carry the places; a table sorted on a time column is written in its row
    // order; with error columns each line holds forward time, forward error, reverse time, reverse error, and
    // a cell holding only a blank is no value, not 0.
    EXPECT_EQ(
        writeText(
            spread(3, 2.5, 0.1), 100, true, 0.001,
            table({{"103", "20", " ", "30", "1.5"}, {"101", "12.5", "0.5", "", ""}, {"102", "", "", "", ""}},
                  true)),
        "NumberGeophones,3\n"
        "ShotOffset,2.5\n"
        "GeophoneSpacing,0.1\n"
        "FirstGeophone,100\n"
        "Time,3,20, ,30,1.5\n"
        "Time,1,12.5,0.5, , \n"
        "Time,2, , , , \n");
}

// A cell that holds no time never reaches the file as one: no "inf", no 0 read from "-".
TEST(DataFile, TheWriterRefusesACellThatIsNoTime)
{
    const ModelDocument model = spread(2, 10, 5);
    const struct {
        Rows rows;
        bool errors;
        double timeUnit;
        std::string refusal;
    } cases[] = {
        {{{"1", "-", ""}, {"2", "", ""}},
         false,
         0.001,
         "the forward time of geophone 1 (\"-\") is not a number."},
        {{{"1", "", ""}, {"2", "", "-."}},
         false,
         0.001,
         "the reverse time of geophone 2 (\"-.\") is not a number."},
        {{{"1", "3", ".", "", ""}, {"2", "", "", "", ""}},
         true,
         0.001,
         "the forward error of geophone 1 (\".\") is not a number."},
        {{{"1", "", "", "", ""}, {"2", "", "", "", "1" + std::string(306, '0')}},
         true,
         1,
         "the reverse error of geophone 2 (\"1" + std::string(306, '0') + "\") is out of range."},
    };
    for (const auto& c : cases) {
        const ObservationTable t = table(c.rows, c.errors);
        EXPECT_EQ(dataTableRefusal(t, c.errors, c.timeUnit), c.refusal);
        std::ostringstream out;
        EXPECT_FALSE(writeDataFile(out, model, 0, c.errors, c.timeUnit, t));
        EXPECT_EQ(out.str(), "") << "nothing is written";
    }
    // The largest time a cell in seconds may hold is written exactly.
    EXPECT_EQ(writeText(model, 0, false, 1, table({{"1", "1" + std::string(305, '0'), ""}, {"2", "", ""}})),
              "NumberGeophones,2\nShotOffset,10\nGeophoneSpacing,5\nFirstGeophone,0\nTime,1,1e+308, "
              "\nTime,2, , \n");
}

TEST(DataFile, ReaderConventions)
{
    const DataFileRead read = readText("\xEF\xBB\xBFnumbergeophones,7\r\n" // a byte-order mark is skipped
                                       "Layer,1,9e+10,2000,0\r\n"
                                       "Comment,whatever\r\n"
                                       "\r\n"
                                       "SHOTOFFSET,3\r\n"
                                       "ShotOffset,2.5\r\n"
                                       "GeophoneSpacing,-5\r\n"
                                       "TIME,3,20, ,30,1.5\r\n" // six fields: errors
                                       "Time,3,21,31,99\r\n"    // four or five: times only, errors kept
                                       "Time,5,,-7\r\n"         // an empty field is no observation
                                       "Time,4,nan,1\r\n"       // a field that is no number: left out
                                       "Time,6,1,12abc\r\n"
                                       "Time,0,1,1\r\n" // places below 1 are skipped
                                       "Time,-2,1,1\r\n"
                                       "Time,2.9,7,7\r\n" // as is a place with a fraction
                                       "Time,1, , ,7, \r\n"
                                       "Time,-0,1,1\r\n" // named as the file has them
                                       "Time,-1e400,1,1\r\n");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.notices,
              (std::vector<std::string>{
                  "Line 8: the times of geophone 3 are given again on line 9, which is used in their place; "
                  "this line's errors are still used.",
                  "Line 11: the forward time of geophone 4 (\"nan\") is not a number; it was left out.",
                  "Line 12: the reverse time of geophone 6 (\"12abc\") is not a number; it was left out.",
                  "Line 13: the geophone place \"0\" is below 1; the line was ignored.",
                  "Line 14: the geophone place \"-2\" is below 1; the line was ignored.",
                  "Line 15: the geophone place \"2.9\" is not a whole number; the line was ignored.",
                  "Line 17: the geophone place \"-0\" is below 1; the line was ignored.",
                  "Line 18: the geophone place \"-1e400\" is below 1; the line was ignored."}));
    const DataFile& f = read.file;
    EXPECT_EQ(f.numGeophone, 7);
    EXPECT_EQ(f.shotOffset, 2.5);
    EXPECT_EQ(f.spacing, 5);
    EXPECT_EQ(f.firstGeophone, 0); // no "FirstGeophone" line
    EXPECT_TRUE(f.hasErrors);
    ASSERT_EQ(f.places.size(), 7u);
    EXPECT_EQ(f.place(0), nullptr);
    EXPECT_EQ(f.place(7), nullptr);

    const auto expectValue = [](const DataFileValue& v, bool blank, double ms, const char* what) {
        EXPECT_EQ(v.blank, blank) << what;
        if (!blank) {
            EXPECT_EQ(v.ms, ms) << what;
        }
    };
    EXPECT_TRUE(f.place(1)->given);
    expectValue(f.place(1)->forwardTime, true, 0, "1 ft");
    expectValue(f.place(1)->forwardError, true, 0, "1 fe");
    expectValue(f.place(1)->reverseTime, false, 7, "1 rt");
    expectValue(f.place(1)->reverseError, true, 0, "1 re");
    // A place without a line of its own holds no observation at all.
    for (const int p : {2}) {
        EXPECT_FALSE(f.place(p)->given) << p;
        for (const DataFileValue& v : {f.place(p)->forwardTime, f.place(p)->forwardError,
                                       f.place(p)->reverseTime, f.place(p)->reverseError})
            EXPECT_TRUE(v.blank) << p;
    }
    expectValue(f.place(3)->forwardTime, false, 21, "3 ft");
    expectValue(f.place(3)->forwardError, true, 0, "3 fe");
    expectValue(f.place(3)->reverseTime, false, 31, "3 rt");
    expectValue(f.place(3)->reverseError, false, 1.5, "3 re");
    expectValue(f.place(5)->forwardTime, true, 0, "5 ft");
    expectValue(f.place(5)->reverseTime, false, -7, "5 rt");
    // A field that is no time is left out; the line's other time is kept.
    expectValue(f.place(4)->forwardTime, true, 0, "4 ft");
    expectValue(f.place(4)->reverseTime, false, 1, "4 rt");
    expectValue(f.place(6)->forwardTime, false, 1, "6 ft");
    expectValue(f.place(6)->reverseTime, true, 0, "6 rt");
    EXPECT_FALSE(readText("NumberGeophones,3\nTime,1,1,2\n").file.hasErrors);
}

// Of several "Time" lines for one place the later wins, field by field: each notice names the line, or the
// part of it, that is not used, and the line used in its place.
TEST(DataFile, APlaceGivenAgainNamesTheLineNotUsed)
{
    const std::string again = " of geophone 3 are given again on line ";
    const struct {
        const char* name;
        const char* lines;
        std::vector<std::string> notices;
        const char* values; // of place 3: ft|fe|rt|re, "" for none
    } cases[] = {
        {"times twice",
         "Time,3,1,2\nTime,3,5,6\n",
         {"Line 1: the times" + again + "2, which is used in their place."},
         "5||6|"},
        {"three times",
         "Time,3,1,2\nTime,3,3,4\nTime,3,5,6\n",
         {"Line 1: the times" + again + "2, which is used in their place.",
          "Line 2: the times" + again + "3, which is used in their place."},
         "5||6|"},
        {"times and errors twice",
         "Time,3,1,0.1,2,0.2\nTime,3,5,0.5,6,0.6\n",
         {"Line 1: the times and errors" + again + "2, which is used in their place."},
         "5|0.5|6|0.6"},
        {"errors given only by the first line",
         "Time,3,1,0.1,2,0.2\nTime,3,5,6,7\n",
         {"Line 1: the times" + again +
          "2, which is used in their place; this line's errors are still used."},
         "5|0.1|6|0.2"},
        {"errors given only by the second line",
         "Time,3,1,2\nTime,3,5,0.5,6,0.6\n",
         {"Line 1: the times" + again + "2, which is used in their place."},
         "5|0.5|6|0.6"},
        {"errors given by the first and third",
         "Time,3,1,0.1,2,0.2\nTime,3,3,4\nTime,3,5,0.5,6,0.6\n",
         {"Line 1: the times" + again + "2, which is used in their place; this line's errors are still used.",
          "Line 1: the errors" + again + "3, which is used in their place.",
          "Line 2: the times" + again + "3, which is used in their place."},
         "5|0.5|6|0.6"},
    };
    for (const auto& c : cases) {
        const DataFileRead read = readText(c.lines);
        ASSERT_TRUE(read.ok) << c.name << ": " << read.error;
        EXPECT_EQ(read.notices, c.notices) << c.name;
        const auto shown = [](const DataFileValue& v) {
            return v.blank ? std::string() : numberToText(v.ms);
        };
        const DataFilePlace& g = *read.file.place(3);
        EXPECT_EQ(shown(g.forwardTime) + '|' + shown(g.forwardError) + '|' + shown(g.reverseTime) + '|' +
                      shown(g.reverseError),
                  c.values)
            << c.name;
    }
}

// Of a place the table does not fill (beyond its rows, or in a file refused), neither of two lines is used:
// the notice names both lines and no more. Its other notices read the same whatever is filled.
TEST(DataFile, APlaceGivenAgainBeyondTheRowsFilledUsesNeither)
{
    const DataFileRead read =
        readText("NumberGeophones,6\nShotOffset,10\nGeophoneSpacing,10\nFirstGeophone,10\n"
                 "Time,5,1,2\nTime,5,3,4\nTime,6,1,0.1,2,0.2\nTime,6,3,4\n"
                 "Time,6,5,0.5,6,0.6\nTime,2,x,1\n");
    ASSERT_TRUE(read.ok) << read.error;
    const std::vector<std::string> used = {
        "Line 5: the times of geophone 15 are given again on line 6, which is used in their place.",
        "Line 7: the times of geophone 16 are given again on line 8, which is used in their place; this "
        "line's errors are still used.",
        "Line 7: the errors of geophone 16 are given again on line 9, which is used in their place.",
        "Line 8: the times of geophone 16 are given again on line 9, which is used in their place.",
        "Line 10: the forward time of geophone 12 (\"x\") is not a number; it was left out."};
    EXPECT_EQ(read.notices, used);
    EXPECT_EQ(read.noticesFor(10, 6), used);
    EXPECT_EQ(read.noticesFor(0, 4),
              (std::vector<std::string>{
                  "Line 5: the times of geophone 5 are given again on line 6.",
                  "Line 7: the times of geophone 6 are given again on line 8.",
                  "Line 7: the errors of geophone 6 are given again on line 9.",
                  "Line 8: the times of geophone 6 are given again on line 9.",
                  "Line 10: the forward time of geophone 2 (\"x\") is not a number; it was left out."}));
    EXPECT_EQ(read.noticesFor(0, 5)[0], "Line 5: the times of geophone 5 are given again on line 6, which is "
                                        "used in their place.");
    EXPECT_EQ(read.noticesFor(0, 5)[1], "Line 7: the times of geophone 6 are given again on line 8.");

    // Refused, the file uses none.
    const DataFileRead refused = readText("Time,1,1,1\nTime,1,2,2\nNumberGeophones,0.5\n");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.notices,
              std::vector<std::string>{"Line 1: the times of geophone 1 are given again on line 2."});
}

// Read as observed data only, a file's layer lines too short to be read are named as the model reader names
// them; read with its model, they are the model reader's to tell about. The lines after a refusal are named
// too.
TEST(DataFile, ModelLinesNotUsedAreNamedWhenNoModelIsRead)
{
    const std::string text = "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,8,500\n"
                             "Layer,2,20,1500\nTime,1,5,40\nTime,2,6,30\nLayer,3,9e10,900,0\n";
    std::istringstream in(text);
    const DataFileRead read = readDataFile(in, OtherKindLines::NotRead);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.notices, (std::vector<std::string>{"Line 4: A layer line was too short and was ignored",
                                                      "Line 5: A layer line was too short and was ignored"}));
    EXPECT_TRUE(readText(text).notices.empty());

    std::istringstream refusedIn("NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,0\nLayer,1,8\nTime,1\n"
                                 "FirstGeophone,x\nTime,0,1,1\n");
    const DataFileRead refused = readDataFile(refusedIn, OtherKindLines::NotRead);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Line 3: the geophone spacing is 0 m; it must be above 0.");
    EXPECT_EQ(refused.notices, (std::vector<std::string>{
                                   "Line 4: A layer line was too short and was ignored",
                                   "Line 5: A time line was too short and was ignored",
                                   "Line 6: the first geophone number \"x\" is not a number.",
                                   "Line 7: the geophone place \"0\" is below 1; the line was ignored."}));
}

// However many lines have problems, a read keeps the first of their notices, of every sort, in line order,
// and says how many more there were.
TEST(DataFile, NoticesAreBoundedAndTheRestCounted)
{
    std::string text = "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nTime,1,1,1\n";
    const int lines = 1'000'000;
    for (int i = 0; i < lines; ++i)
        text += i % 2 == 0 ? "Time,4\n" : "Time,2,-,1\n";
    text += "Time,1,2,2\n";
    const DataFileRead read = readText(text);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.notices.size(), maxListedNotices + 1);
    EXPECT_EQ(read.notices[0], "Line 4: the times of geophone 1 are given again on line " +
                                   std::to_string(lines + 5) + ", which is used in their place.");
    EXPECT_EQ(read.notices[1], "Line 5: A time line was too short and was ignored");
    EXPECT_EQ(read.notices[2],
              "Line 6: the forward time of geophone 2 (\"-\") is not a number; it was left out.");
    // Each later line of place 2 replaces the one before it, and is named for that too.
    EXPECT_EQ(read.notices[3], "Line 6: the times of geophone 2 are given again on line 8, which is used in "
                               "their place.");
    EXPECT_EQ(read.notices.back(), std::to_string(lines + lines / 2 - 1 + 1 - maxListedNotices) +
                                       " more problems are not listed.");
    EXPECT_EQ(read.noticesFor(0, 4), read.notices);
    EXPECT_EQ(read.noticeParts.size(), maxListedNotices);
}

// A notice names each geophone by the number the data window gives its row, the place plus the file's first
// geophone (or the table's own, when it keeps it), whichever line of the file that comes on; and the notices
// come in the order of the lines they name, the line that is not used named where it stands although it is
// found out on a later line.
TEST(DataFile, NoticesNameGeophonesAsTheTableDoesInLineOrder)
{
    const DataFileRead read = readText("NumberGeophones,4\n"
                                       "Time,1,1,2\n"
                                       "Time,2,x,3\n"
                                       "Time,2\n"
                                       "Time,1,4,5\n"
                                       "NumberGeophones,0\n"
                                       "Time,4,6,7,8\n"
                                       "Time,4,6,7,8,9\n"
                                       "Time,3.5,1,1\n"
                                       "NumberGeophones,4\n"
                                       "FirstGeophone,4\n");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.notices,
              (std::vector<std::string>{
                  "Line 2: the times of geophone 5 are given again on line 5, which is used in their place.",
                  "Line 3: the forward time of geophone 6 (\"x\") is not a number; it was left out.",
                  "Line 4: A time line was too short and was ignored", "Line 6: Illegal number of geophones",
                  "Line 7: the times of geophone 8 are given again on line 8, which is used in their place.",
                  "Line 9: the geophone place \"3.5\" is not a whole number; the line was ignored."}));
    // The window's rows, numbered from the file's first geophone: place 1 is geophone 5, place 2 geophone 6.
    ObservationTable t = emptyTable(4, 0, false);
    fillObservations(t, read.file, 4, read.file.firstGeophone, false, 0.001);
    EXPECT_EQ(t.rows[0][0], "5");
    EXPECT_EQ(t.rows[1][0], "6");
    EXPECT_EQ(t.rows[3][0], "8");
    // A table that keeps its own numbering ("No" to the count question): the same notices, in the same order,
    // name the geophones from it.
    EXPECT_EQ(read.noticesFor(-1, 4),
              (std::vector<std::string>{
                  "Line 2: the times of geophone 0 are given again on line 5, which is used in their place.",
                  "Line 3: the forward time of geophone 1 (\"x\") is not a number; it was left out.",
                  "Line 4: A time line was too short and was ignored", "Line 6: Illegal number of geophones",
                  "Line 7: the times of geophone 3 are given again on line 8, which is used in their place.",
                  "Line 9: the geophone place \"3.5\" is not a whole number; the line was ignored."}));
    EXPECT_EQ(read.noticesFor(read.file.firstGeophone, 4), read.notices);
    EXPECT_TRUE(read.namesGeophones());
    EXPECT_FALSE(readText("Time,1\nTime,0,1,1\n").namesGeophones());

    // A negative first geophone numbers them below the place.
    EXPECT_EQ(
        readText("FirstGeophone,-3\nTime,4,1,1\nTime,4,2,2\n").notices,
        std::vector<std::string>{
            "Line 2: the times of geophone 1 are given again on line 3, which is used in their place."});
}

// A refused file still tells what was wrong with the lines before and after the one refused, after the
// refusal.
TEST(DataFile, ARefusalKeepsTheLinesThatWereNotUsed)
{
    const DataFileRead read =
        readText("FirstGeophone,10\nTime,0,1,1\nTime,2\nTime,1,x,1\nNumberGeophones,1e400\nTime,-1,1,1\n");
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error,
              "Line 5: the number of geophones \"1e400\" is out of range; at most 10000 are allowed.");
    EXPECT_TRUE(read.file.places.empty());
    EXPECT_EQ(read.notices,
              (std::vector<std::string>{
                  "Line 2: the geophone place \"0\" is below 1; the line was ignored.",
                  "Line 3: A time line was too short and was ignored",
                  "Line 4: the forward time of geophone 11 (\"x\") is not a number; it was left out.",
                  "Line 6: the geophone place \"-1\" is below 1; the line was ignored."}));
    EXPECT_EQ(refusalBox("This data file cannot be used.", read.error, read.notices, true),
              "This data file cannot be used.\n"
              "Line 5: the number of geophones \"1e400\" is out of range; at most 10000 are allowed.\n\n"
              "These lines of the file had problems; what could not be read in them was left out:\n"
              "Line 2: the geophone place \"0\" is below 1; the line was ignored.\n"
              "Line 3: A time line was too short and was ignored\n"
              "Line 4: the forward time of geophone 11 (\"x\") is not a number; it was left out.\n"
              "Line 6: the geophone place \"-1\" is below 1; the line was ignored.");
    EXPECT_EQ(refusalBox("This data file cannot be used.", "Line 1: no.", {}, true),
              "This data file cannot be used.\nLine 1: no.");
}

TEST(DataFile, NoticesAndRefusals)
{
    const DataFileRead noticed =
        readText("NumberGeophones,0\nTime,1,2\nTime,2\nNumberGeophones,-4\nTime,1,1,1\n");
    ASSERT_TRUE(noticed.ok) << noticed.error;
    EXPECT_EQ(noticed.notices, (std::vector<std::string>{"Line 1: Illegal number of geophones",
                                                         "Line 2: A time line was too short and was ignored",
                                                         "Line 3: A time line was too short and was ignored",
                                                         "Line 4: Illegal number of geophones"}));
    EXPECT_EQ(noticed.file.numGeophone, -4);

    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        // A number out of range is named as the file has it, never as the integer it was cut to.
        {"NumberGeophones,3\nNumberGeophones,10001\n",
         "Line 2: the number of geophones \"10001\" is out of range; at most 10000 are allowed."},
        {"NumberGeophones,1e400\n",
         "Line 1: the number of geophones \"1e400\" is out of range; at most 10000 are allowed."},
        {"Time,1,1,1\nTime,10001,1,1\n",
         "Line 2: the geophone place \"10001\" is out of range; at most 10000 geophones are allowed."},
        {"Time,1e300,1,1\n",
         "Line 1: the geophone place \"1e300\" is out of range; at most 10000 geophones are allowed."},
        {"Time,1e400,1,1\n",
         "Line 1: the geophone place \"1e400\" is out of range; at most 10000 geophones are allowed."},
        {"FirstGeophone,1000000001\n", "Line 1: the first geophone number \"1000000001\" is out of range."},
        {"FirstGeophone,-1e99\n", "Line 1: the first geophone number \"-1e99\" is out of range."},
        {"FirstGeophone,5x\n", "Line 1: the first geophone number \"5x\" is not a number."},
        {"FirstGeophone,0.7\n", "Line 1: the first geophone number \"0.7\" is not a whole number."},
        {"NumberGeophones,10.9\n", "Line 1: the number of geophones \"10.9\" is not a whole number."},
        {"NumberGeophones,1e0.5\n", "Line 1: the number of geophones \"1e0.5\" is not a number."},
        {"ShotOffset,1e999\n", "Line 1: the shot offset \"1e999\" is out of range."},
        {"ShotOffset,-40\n", "Line 1: the shot offset is -40 m; it must be above 0."},
        {"ShotOffset,0\n", "Line 1: the shot offset is 0 m; it must be above 0."},
        {"GeophoneSpacing,0\n", "Line 1: the geophone spacing is 0 m; it must be above 0."},
        {"NumberGeophones,3\nShotOffset,1e308\nGeophoneSpacing,1e308\nTime,1,1,1\n",
         "Line 3: the spread of 3 geophones, shot offset 1e+308 m and spacing 1e+308 m is too long."},
        {"GeophoneSpacing,-1e999\n", "Line 1: the geophone spacing \"-1e999\" is out of range."},
    };
    for (const auto& c : refused) {
        const DataFileRead read = readText(c.text);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
        EXPECT_TRUE(read.file.places.empty()) << c.text;
    }
    EXPECT_TRUE(readText("FirstGeophone,-1000000000\n").ok);
    // Whole numbers in any form are whole numbers.
    EXPECT_EQ(readText("NumberGeophones,1e1\nFirstGeophone,-3.0\n").file.numGeophone, 10);
    EXPECT_EQ(readText("NumberGeophones,1e1\nFirstGeophone,-3.0\n").file.firstGeophone, -3);
}

// Every field that is not a time follows one rule: it is left out, as a blank field is, and named in a notice
// with its line and geophone; the good times of its line and of the file are kept.
TEST(DataFile, AFieldThatIsNoTimeIsLeftOutAndNamedAndTheGoodTimesKept)
{
    const struct {
        const char* line;
        const char* notice;
        const char* values; // of geophone 2 after the read: ft|rt or ft|fe|rt|re, "" for none
    } cases[] = {
        {"Time,2,-,11", "the forward time of geophone 2 (\"-\") is not a number; it was left out.", "|11"},
        {"Time,2,1e-310,11", "the forward time of geophone 2 (\"1e-310\") is out of range; it was left out.",
         "|11"},
        {"Time,2,12.5,1e999", "the reverse time of geophone 2 (\"1e999\") is out of range; it was left out.",
         "12.5|"},
        {"Time,2,inf,nan",
         "the forward time of geophone 2 (\"inf\") is not a number and its reverse time (\"nan\") "
         "is not a number; they were left out.",
         "|"},
        {"Time,2,12.5,0.5e-310,30,-1e400",
         "the forward error of geophone 2 (\"0.5e-310\") is out of range and its reverse error (\"-1e400\") "
         "is out "
         "of range; they were left out.",
         "12.5||30|"},
        {"Time,2,12.5,.,30,1.5", "the forward error of geophone 2 (\".\") is not a number; it was left out.",
         "12.5||30|1.5"},
        {"Time,2,x,y,z,1",
         "the forward time of geophone 2 (\"x\") is not a number, its forward error (\"y\") is not a "
         "number and its reverse time (\"z\") is not a number; they were left out.",
         "|||1"},
        {"Time,2,12.5,1e-400000000000000000000000000000000",
         "the reverse time of geophone 2 (\"1e-40000000000000000...\") is out of range; it was left out.",
         "12.5|"},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("NumberGeophones,3\nShotOffset,10\nGeophoneSpacing,5\nTime,1,4,40\n") + c.line +
            "\nTime,3,6,60\n";
        const DataFileRead read = readText(text);
        ASSERT_TRUE(read.ok) << c.line << ": " << read.error;
        EXPECT_EQ(read.notices, std::vector<std::string>{"Line 5: " + std::string(c.notice)}) << c.line;
        const DataFile& f = read.file;
        ASSERT_EQ(f.places.size(), 4u) << c.line;
        const auto shown = [](const DataFileValue& v) {
            return v.blank ? std::string() : numberToText(v.ms);
        };
        const DataFilePlace& g = *f.place(2);
        const std::string values = f.hasErrors ? shown(g.forwardTime) + '|' + shown(g.forwardError) + '|' +
                                                     shown(g.reverseTime) + '|' + shown(g.reverseError)
                                               : shown(g.forwardTime) + '|' + shown(g.reverseTime);
        EXPECT_EQ(values, c.values) << c.line;
        // The other lines are whole.
        EXPECT_EQ(shown(f.place(1)->reverseTime), "40") << c.line;
        EXPECT_EQ(shown(f.place(3)->forwardTime), "6") << c.line;
    }
    // Up to five such lines are told one by one; more in one box that lists every one of them.
    std::vector<std::string> many;
    for (int i = 1; i <= 7; ++i)
        many.push_back("Line " + std::to_string(i) + ": x");
    EXPECT_EQ(noticeBoxes(many, true),
              std::vector<std::string>{"These lines of the file had problems; what could not be read in them "
                                       "was left out:\nLine 1: x\nLine 2: x\nLine 3: x\nLine 4: x\nLine 5: "
                                       "x\nLine 6: x\nLine 7: x"});
    many.resize(5);
    EXPECT_EQ(noticeBoxes(many, true), many);
}

TEST(DataFile, FillShowsTheFileAndNothingElse)
{
    const DataFileRead read = readText(threeRowFile + "Time,2,,28\nTime,5,1,1\n");
    ASSERT_TRUE(read.ok);
    // Rows 1..4 already hold times. Every cell the file does not fill is emptied: a blank or empty field,
    // and place 4 that has no line below the highest place 5. No pick is made up.
    ObservationTable t = table({{"1", "9", "9"}, {"2", "9", "9"}, {"3", "9", "9"}, {"4", "9", "9"}});
    fillObservations(t, read.file, 4, 0, false, 0.001);
    EXPECT_EQ(t.rows, (Rows{{"1", "12.5", "30"}, {"2", "", "28"}, {"3", "20", ""}, {"4", "", ""}}));
    EXPECT_EQ(placesBeyond(read.file, 4), 1);
    EXPECT_EQ(placesBeyond(read.file, 3), 1); // place 4 has no line: only place 5 lies beyond
    EXPECT_EQ(placesBeyond(read.file, 5), 0);
    EXPECT_EQ(placesBeyondMessage(20, 10),
              "The file holds times for 20 geophones beyond the 10 of the spread; they were not read.");

    // In seconds, renumbered from 11, bounded by the fill count; the times of rows beyond are emptied too.
    t = table({{"x", "", ""}, {"x", "", ""}, {"x", "7", "7"}});
    fillObservations(t, read.file, 2, 10, false, 1);
    EXPECT_EQ(t.rows, (Rows{{"11", "0.0125", "0.03"}, {"12", "", "0.028"}, {"x", "", ""}}));

    // A four-field file read while the error columns are shown gives no errors: those cells are empty.
    const DataFileRead four = readText("NumberGeophones,3\nTime,1,1,2\nTime,2,3,1,4, \n");
    ASSERT_TRUE(four.ok);
    t = emptyTable(3, 0, true);
    t.rows[2] = {"3", "5", "5", "5", "5"};
    fillObservations(t, four.file, 3, 0, true, 0.001);
    EXPECT_EQ(t.rows, (Rows{{"1", "1", "", "2", ""}, {"2", "3", "1", "4", ""}, {"3", "", "", "", ""}}));
}

TEST(DataFile, RoundTripAsksNothingAndRestoresTheTable)
{
    for (const bool errors : {false, true})
        for (const double timeUnit : {0.001, 1.0}) {
            const ModelDocument model = spread(4, 0.1, 2.0 / 3.0);
            ObservationTable before = emptyTable(4, 100, errors);
            const std::vector<std::string> values =
                timeUnit == 1 ? std::vector<std::string>{"0.0041", "9.1263", "-0.0123456", "1e-07"}
                              : std::vector<std::string>{"4.1", "9126.3", "-12.3456", "1e-04"};
            for (std::size_t r = 0; r < 4; ++r) {
                before.setCell(r, 1, values[r]);
                before.setCell(r, before.revTimeColumn, r == 1 ? "" : values[3 - r]);
                if (errors) {
                    before.setCell(r, 2, values[(r + 1) % 4]);
                    before.setCell(r, 4, r == 2 ? "" : values[(r + 2) % 4]);
                }
            }
            // Sorted on a time column before saving: read back into geophone order.
            ObservationTable saved = before;
            std::swap(saved.rows[0], saved.rows[3]);
            const DataFileRead read = readText(writeText(model, 100, errors, timeUnit, saved));
            ASSERT_TRUE(read.ok) << read.error;
            EXPECT_EQ(read.file.hasErrors, errors);
            const DataSpreadQuestions q = dataSpreadQuestions(model, read.file, 1000);
            EXPECT_FALSE(q.count || q.offset || q.spacing);
            const DataFileCountPlan plan = planDataFileCount(read.file, model.numGeophone, 100, false);
            EXPECT_TRUE(plan.callStart);
            EXPECT_FALSE(plan.renumber);

            ObservationTable after = emptyTable(4, 100, errors);
            fillObservations(after, read.file, plan.fillCount, plan.firstGeophone, errors, timeUnit);
            EXPECT_EQ(after.rows, before.rows) << errors << " " << timeUnit;
        }
}

TEST(DataFile, SpreadQuestionsAndCountPlan)
{
    const ModelDocument model = spread(24, 10, 5);
    DataFile f;
    f.numGeophone = 12;
    f.shotOffset = 20;
    f.spacing = 2.5;
    f.firstGeophone = 100;
    const DataSpreadQuestions q = dataSpreadQuestions(model, f, 1);
    EXPECT_EQ(q.count, "Currently have 24 geophones but file has 12.  Make model consistent with data?");
    EXPECT_EQ(
        q.offset,
        "Currently have shots offset by 10 m but data file has 20 m.  Make model consistent with data?");
    EXPECT_EQ(
        q.spacing,
        "Currently have geophones spaced at 5 m but data file has 2.5 m.  Make model consistent with data?");
    // In km display the lengths are quoted in km, with the decimal point moved as the fields show them.
    f.shotOffset = 4.1;
    const DataSpreadQuestions km = dataSpreadQuestions(model, f, 1000);
    EXPECT_EQ(km.offset, "Currently have shots offset by 0.01 km but data file has 0.0041 km.  Make model "
                         "consistent with data?");
    EXPECT_EQ(km.spacing, "Currently have geophones spaced at 0.005 km but data file has 0.0025 km.  Make "
                          "model consistent with data?");
    EXPECT_EQ(spreadFieldText(4.1, 1000), "0.0041");
    EXPECT_EQ(spreadFieldText(2.5, 1), "2.5");
    // An illegal count is asked about all the same (the model window refuses it).
    f.numGeophone = 0;
    EXPECT_EQ(dataSpreadQuestions(model, f, 1).count,
              "Currently have 24 geophones but file has 0.  Make model consistent with data?");

    const struct {
        int fileCount, modelCount;
        bool yes;
        bool writeField, callStart;
        int fillCount, firstGeophone;
        bool renumber;
    } cases[] = {
        {12, 12, false, false, true, 12, 100, true}, // counts agree: no question, the file's numbering
        {12, 24, true, true, true, 12, 100, true},   // "Yes": the model follows the file
        {12, 24, false, false, false, 12, 7, false}, // "No": the model and the current numbering stay
        {30, 24, false, false, false, 24, 7, false}, //        and no more rows than the model has
        {0, 24, true, true, true, 0, 100, true},     // an illegal count: "Yes" fills nothing
    };
    for (const auto& c : cases) {
        f.numGeophone = c.fileCount;
        const DataFileCountPlan plan = planDataFileCount(f, c.modelCount, 7, c.yes);
        EXPECT_EQ(plan.writeCountField, c.writeField) << c.fileCount << c.yes;
        EXPECT_EQ(plan.countFieldText, c.writeField ? std::to_string(c.fileCount) : "");
        EXPECT_EQ(plan.callStart, c.callStart) << c.fileCount << c.yes;
        EXPECT_EQ(plan.fillCount, c.fillCount) << c.fileCount << c.yes;
        EXPECT_EQ(plan.firstGeophone, c.firstGeophone) << c.fileCount << c.yes;
        EXPECT_EQ(plan.renumber, c.renumber) << c.fileCount << c.yes;
    }
    // A file without a "FirstGeophone" line renumbers a table numbered from 101 back to 1.
    f.firstGeophone = 0;
    f.numGeophone = 24;
    EXPECT_TRUE(planDataFileCount(f, 24, 100, false).renumber);
    EXPECT_EQ(planDataFileCount(f, 24, 100, false).firstGeophone, 0);
}

TEST(DataFile, ReadsTheFixtureIntoAFiveColumnTable)
{
    std::ifstream in(dataDir + "dataerrors.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const DataFileRead read = readDataFile(in);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.notices, std::vector<std::string>{"Line 10: A time line was too short and was ignored"});
    std::ifstream kindIn(dataDir + "dataerrors.txt", std::ios::binary);
    EXPECT_EQ(fileType(kindIn), fileTypeBoth);
    // The model part of the same file reads too, skipping the data lines.
    std::ifstream modelIn(dataDir + "dataerrors.txt", std::ios::binary);
    EXPECT_TRUE(readModelFile(modelIn).ok);

    const DataFile& f = read.file;
    EXPECT_EQ(f.numGeophone, 4);
    EXPECT_EQ(f.shotOffset, 2.5);
    EXPECT_EQ(f.spacing, 5);
    EXPECT_EQ(f.firstGeophone, 100);
    EXPECT_TRUE(f.hasErrors);
    // The window turns the error columns on (reverse times move to column 3), then fills, in seconds.
    ObservationTable t = table({{"1", "", ""}, {"2", "0.5", "0.6"}, {"3", "", ""}, {"4", "", ""}}, true);
    for (auto& row : t.rows)
        row = {row[0], row[1], "", row[2], ""};
    fillObservations(t, f, 4, f.firstGeophone, true, 1);
    EXPECT_EQ(t.rows, (Rows{{"101", "0.0125", "5e-04", "0.041", ""},
                            {"102", "", "0.00025", "0.028", "0.00075"},
                            {"103", "0.02", "", "0.03", "0.0015"},
                            {"104", "", "", "", ""}}));
}

} // namespace
} // namespace quorvel
