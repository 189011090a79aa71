/*
 * Tests reading and writing the comma-separated model file: the text written for the start model,
 * a write-then-read round trip, the reader's tolerance of case, line endings, a byte-order mark
 * and extra fields, and the notices it keeps for lines it skips. Notices stay in line order and
 * are capped at maxListedNotices, with a count of the rest. A malformed file is refused with an
 * error naming its line and an empty layer list. spreadQuestions and modelFromFile then reconcile
 * a file's geophone count, shot offset and spacing with the current model. readText and writeText
 * run the stream calls on in-memory strings.
 */
#include "core/files/modelfile.h"
#include "core/files/textlines.h"
#include "core/model/constants.h"
#include "core/model/traveltimes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quorvel {
namespace {

// Uses readModelFile's default for lines of observed data, which leaves those lines to the data
// reader, as a later test shows.
ModelFileRead readText(const std::string& text)
{
    std::istringstream in(text);
    return readModelFile(in);
}

std::string writeText(const ModelDocument& model)
{
    std::ostringstream out;
    // A failed write fails the test, but whatever text was written is still returned.
    EXPECT_TRUE(writeModelFile(out, model));
    return out.str();
}

layer makeLayer(double thickness, double velocity, double dip)
{
    layer l;
    l.thickness = thickness;
    l.velocity = velocity;
    l.dip = dip;
    return l;
}

TEST(ModelFile, WritesTheStartModel)
{
    // Only layer 1, the half-space, is written; the placeholder at index 0 has no line.
    EXPECT_EQ(writeText(ModelDocument::defaultModel()), "NumberGeophones,10\n"
                                                        "ShotOffset,10\n"
                                                        "GeophoneSpacing,10\n"
                                                        "Layer,1,9e+10,8000,0\n");
}

TEST(ModelFile, RoundTripGivesTheSameModel)
{
    ModelDocument model = ModelDocument::defaultModel();
    // Values such as 1/3, 2/3 and -3.125e-7 have no short decimal form, so the exact comparisons
    // below hold only if the written text gives back the same doubles.
    model.layers.insert(model.layers.begin() + 1, makeLayer(10.25, 1000.1, 2.5));
    model.layers.insert(model.layers.begin() + 2, makeLayer(1.0 / 3.0, 2000, -3.125e-7));
    model.shotOffset = 0.1;
    model.spacing = 2.0 / 3.0;
    model.resizePhones(48);
    model.updatePhones();
    // The model carries computed times when it is written, yet the read must still bring no
    // notices.
    calculateTimes(model);

    const ModelFileRead read = readText(writeText(model));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.notices.empty());
    EXPECT_EQ(read.file.numGeophone, 48);
    EXPECT_EQ(read.file.shotOffset, model.shotOffset);
    EXPECT_EQ(read.file.spacing, model.spacing);
    ASSERT_EQ(read.file.layers.size(), model.layers.size());
    EXPECT_EQ(read.file.layers[0].velocity, placeholderVelocity);
    for (int k = 1; k <= model.layerCount(); ++k) {
        EXPECT_EQ(read.file.layers[k].thickness, model.layers[k].thickness) << k;
        EXPECT_EQ(read.file.layers[k].velocity, model.layers[k].velocity) << k;
        EXPECT_EQ(read.file.layers[k].dip, model.layers[k].dip) << k;
    }
    // Read back into the same spread: no question is asked.
    const SpreadQuestions q = spreadQuestions(model, read.file, 1);
    EXPECT_FALSE(q.count || q.offset || q.spacing);
}

TEST(ModelFile, ReaderConventions)
{
    const ModelFileRead read = readText("\xEF\xBB\xBF"
                                        "FirstGeophone,0\r\n" // a byte-order mark is skipped
                                        "layer,3,0,4000,0\r\n"
                                        "\r\n"
                                        "LAYER,1,10,1000,2,extra,fields\r\n"
                                        "Layer,2,-5,-1500,-3\r\n"
                                        "Layer,0,1,1,1\r\n"
                                        "Layer,-4,1,1,1\r\n"
                                        "Time,1,2,3\r\n"
                                        "numbergeophones,12\r\n"
                                        "ShotOffset,7\r\n"
                                        "GeophoneSpacing,-2.5\r\n"
                                        "Layer,3,9e10,4100,0\r\n"
                                        "Layer,2,6\r\n"
                                        "Layer,-0,1,1,1\r\n"
                                        "Layer,-1e400,1,1,1\r\n");
    ASSERT_TRUE(read.ok) << read.error;
    // Each line left out is named, as the file has it, in line order; the replaced line is the one not used.
    EXPECT_EQ(read.notices,
              (std::vector<std::string>{
                  "Line 2: layer 3 is given again on line 12, which is used in its place.",
                  "Line 6: \"0\" is no layer's number (layers start at 1); the line was ignored.",
                  "Line 7: \"-4\" is no layer's number (layers start at 1); the line was ignored.",
                  "Line 13: A layer line was too short and was ignored",
                  "Line 14: \"-0\" is no layer's number (layers start at 1); the line was ignored.",
                  "Line 15: \"-1e400\" is no layer's number (layers start at 1); the line was "
                  "ignored.",
              }));
    const ModelFile& f = read.file;
    EXPECT_EQ(f.numGeophone, 12);
    EXPECT_EQ(f.shotOffset, 7);
    EXPECT_EQ(f.spacing, 2.5);
    ASSERT_EQ(f.layers.size(), 4u);
    EXPECT_EQ(f.layers[1].thickness, 10);
    EXPECT_EQ(f.layers[1].dip, 2);
    EXPECT_EQ(f.layers[2].thickness, 5);
    EXPECT_EQ(f.layers[2].velocity, 1500);
    EXPECT_EQ(f.layers[2].dip, -3);
    EXPECT_EQ(f.layers[3].thickness, 9e10); // the later line wins
    EXPECT_EQ(f.layers[3].velocity, 4100);
    // Reading fills in no travel-time fields.
    EXPECT_EQ(f.layers[3].forwardSpeed, 0);

    // Missing spread lines take the start values.
    const ModelFileRead bare = readText("Layer,1,9e10,8000,0");
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.file.numGeophone, 10);
    EXPECT_EQ(bare.file.shotOffset, 10);
    EXPECT_EQ(bare.file.spacing, 10);
}

// A line replaced by a later one is found out on the later line, but named in its own place among the others.
TEST(ModelFile, NoticesComeInLineOrder)
{
    const ModelFileRead read = readText("Layer,1,10,1000,0\nLayer,0,1,1,1\nLayer,2,9e10,2000,0\n"
                                        "Layer,3\nLayer,1,20,1500,0\nNumberGeophones,0\n");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(
        read.notices,
        (std::vector<std::string>{
            "Line 1: layer 1 is given again on line 5, which is used in its place.",
            "Line 2: \"0\" is no layer's number (layers start at 1); the line was ignored.",
            "Line 4: A layer line was too short and was ignored", "Line 6: Illegal number of geophones"}));
}

TEST(ModelFile, IllegalCountIsReportedAndNeverOffered)
{
    // The count of 0 is reported and then dropped: countUsable() is false, so no count question is
    // asked, and modelFromFile keeps the current 10 even when told to take the count.
    const ModelFileRead read = readText("NumberGeophones,0\nLayer,1,9e10,8000,0\n");
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.notices.size(), 1u);
    EXPECT_EQ(read.notices[0], "Line 1: Illegal number of geophones");
    EXPECT_FALSE(read.file.countUsable());
    const ModelDocument current = ModelDocument::defaultModel();
    EXPECT_FALSE(spreadQuestions(current, read.file, 1).count);
    EXPECT_EQ(modelFromFile(current, read.file, true, true, true).numGeophone, 10);
}

// Each refused file names its line; the caller's model is never involved.
TEST(ModelFile, RefusesMalformedFiles)
{
    const std::string spread = "NumberGeophones,10\nShotOffset,10\nGeophoneSpacing,10\n";
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"huge layer number", spread + "Layer,2000000000,1,1,1\n",
         "Line 4: the layer number \"2000000000\" is out of range; a model has at most 100 layers."},
        {"101 layers", spread + "Layer,101,1,1,1\n",
         "Line 4: the layer number \"101\" is out of range; a model has at most 100 layers."},
        // Beyond any integer: the file's own text, not the integer it was cut to.
        {"layer number 1e400", spread + "Layer,1e400,1,1,1\n",
         "Line 4: the layer number \"1e400\" is out of range; a model has at most 100 layers."},
        // A layer number with a fraction is not cut to the layer it starts with.
        {"layer number 1.7", spread + "Layer,1,10,1000,0\nLayer,1.7,20,1500,0\nLayer,2,9e10,2000,0\n",
         "Line 5: the layer number \"1.7\" is not a whole number."},
        {"layer number 2.5", spread + "Layer,1,10,1000,0\nLayer,2.5,9e10,1500,0\n",
         "Line 5: the layer number \"2.5\" is not a whole number."},
        {"gap", spread + "Layer,1,5,500,0\nLayer,2,5,700,0\nLayer,4,9e10,900,0\n",
         "Line 6: layer 4 follows a gap: layer 3 is missing."},
        {"no layer 1", spread + "Layer,2,9e10,900,0\n", "Line 4: layer 2 follows a gap: layer 1 is missing."},
        {"no layer", spread, "The file holds no layer."},
        {"only short layer lines", spread + "Layer,1,9e10,900\n", "The file holds no layer."},
        {"zero velocity", spread + "Layer,1,9e10,0,0\n",
         "Line 4: layer 1 has a velocity of 0; a velocity must be above 0."},
        {"velocity not a number", spread + "Layer,1,9e10,abc,0\n",
         "Line 4: layer 1's velocity \"abc\" is not a number."},
        {"infinite velocity", spread + "Layer,1,9e10,1e999,0\n",
         "Line 4: layer 1 has a velocity of inf; a velocity must be above 0."},
        {"dip of 90", spread + "Layer,1,10,500,90\nLayer,2,9e10,900,0\n",
         "Line 4: layer 1 has a dip of 90 degrees; a dip must lie between -90 and 90."},
        {"dip of -95", spread + "Layer,1,10,500,-95\n",
         "Line 4: layer 1 has a dip of -95 degrees; a dip must lie between -90 and 90."},
        {"infinite dip", spread + "Layer,1,10,500,-1e999\n",
         "Line 4: layer 1 has a dip of -inf degrees; a dip must lie between -90 and 90."},
        {"infinite thickness", spread + "Layer,1,1e999,500,0\n",
         "Line 4: layer 1 has a thickness out of range."},
        {"too many geophones", "NumberGeophones,10001\nLayer,1,9e10,500,0\n",
         "Line 1: the number of geophones \"10001\" is out of range; at most 10000 are allowed."},
        {"absurd count", "NumberGeophones,1e300\n",
         "Line 1: the number of geophones \"1e300\" is out of range; at most 10000 are allowed."},
        {"offset not a number", "ShotOffset,-1e400\nLayer,1,9e10,500,0\n",
         "Line 1: the shot offset \"-1e400\" is out of range."},
        {"spacing infinite", "GeophoneSpacing,-1e999\nLayer,1,9e10,500,0\n",
         "Line 1: the geophone spacing \"-1e999\" is out of range."},
        // The spread fields refuse these spreads, so the file may not bring them in either.
        {"negative offset", "ShotOffset,-40\nLayer,1,9e10,500,0\n",
         "Line 1: the shot offset is -40 m; it must be above 0."},
        {"offset 0", "Layer,1,9e10,500,0\nShotOffset,0\n",
         "Line 2: the shot offset is 0 m; it must be above 0."},
        {"spacing 0", "GeophoneSpacing,0\nLayer,1,9e10,500,0\n",
         "Line 1: the geophone spacing is 0 m; it must be above 0."},
        {"spread too long", "ShotOffset,1e308\nGeophoneSpacing,1e308\nLayer,1,9e10,500,0\n",
         "Line 2: the spread of 10 geophones, shot offset 1e+308 m and spacing 1e+308 m is too long."},
        {"spread too long by its count", "GeophoneSpacing,1e305\nNumberGeophones,10000\nLayer,1,9e10,500,0\n",
         "Line 2: the spread of 10000 geophones, shot offset 10 m and spacing 1e+305 m is too long."},
    };
    // Nothing of a refused file is kept, not even the layers read before the bad line.
    for (const auto& c : cases) {
        const ModelFileRead read = readText(c.text);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
        EXPECT_TRUE(read.file.layers.empty()) << c.name;
    }

    // A refused file still says why each line it read was not used: the refusal does not hide them.
    const struct {
        const char* name;
        std::string text;
        std::string error;
        std::vector<std::string> notices;
    } withNotices[] = {
        {"layers numbered below 1 only",
         spread + "Layer,0,10,500,0\nLayer,-1,10,500,0\n",
         "The file holds no layer.",
         {"Line 4: \"0\" is no layer's number (layers start at 1); the line was ignored.",
          "Line 5: \"-1\" is no layer's number (layers start at 1); the line was ignored."}},
        {"a lone short layer line",
         spread + "Layer,1,9e10,900\n",
         "The file holds no layer.",
         {"Line 4: A layer line was too short and was ignored"}},
        {"a gap after a layer given twice",
         spread + "Layer,1,5,500,0\nLayer,1,6,600,0\nLayer,3,9e10,900,0\n",
         "Line 6: layer 3 follows a gap: layer 2 is missing.",
         {"Line 4: layer 1 is given again on line 5."}},
        {"a count below 1, then a refused line",
         "NumberGeophones,0\nLayer,0,1,1,1\nShotOffset,-1\n",
         "Line 3: the shot offset is -1 m; it must be above 0.",
         {"Line 1: Illegal number of geophones",
          "Line 2: \"0\" is no layer's number (layers start at 1); the line was ignored."}},
    };
    for (const auto& c : withNotices) {
        const ModelFileRead read = readText(c.text);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
        EXPECT_EQ(read.notices, c.notices) << c.name;
        EXPECT_TRUE(read.file.layers.empty()) << c.name;
    }
    // The box has the heading, then the error, then a blank line, a list heading and one notice
    // per line. An empty error drops its own line, as the second call shows.
    EXPECT_EQ(refusalBox("This model file cannot be used.", "The file holds no layer.",
                         {"Line 4: a.", shortLayerLineMessage}),
              "This model file cannot be used.\nThe file holds no layer.\n\n"
              "These lines of the file had problems and were not used:\n"
              "Line 4: a.\nA layer line was too short and was ignored");
    // A file turned away before it is read says why in one line, then lists the lines.
    EXPECT_EQ(refusalBox("File was missing needed parts for defining a model", {}, {shortLayerLineMessage}),
              "File was missing needed parts for defining a model\n\n"
              "These lines of the file had problems and were not used:\n"
              "A layer line was too short and was ignored");
    // 100 layers and 10,000 geophones are still accepted.
    std::string big = "NumberGeophones,10000\n";
    // The limits themselves pass: 100 layers with velocities rising 100, 200, ..., 10000 give 101
    // entries with the placeholder, along with 10000 geophones.
    for (int k = 1; k <= 100; ++k)
        big += "Layer," + std::to_string(k) + ",1," + std::to_string(100 * k) + ",0\n";
    const ModelFileRead read = readText(big);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.file.layers.size(), 101u);
    EXPECT_EQ(read.file.numGeophone, 10000);
}

// Read as a model only, a file's lines of observed data are named when they are not used: a time line too
// short to be read (as the data reader names it) and the first geophone number. Read with its data, they
// are the data reader's to tell about.
TEST(ModelFile, DataLinesNotUsedAreNamedWhenNoDataIsRead)
{
    // Read with OtherKindLines::NotRead, time lines of fewer than four fields and a FirstGeophone
    // line are named, while full time lines and unknown keys such as Comment are not. A bare
    // "time" counts as a short time line, and a blank line gives nothing. Read with the default,
    // none of these lines is named.
    const std::string model = "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,9e10,800,0\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> notices;
    } cases[] = {
        {"time lines of three fields",
         model + "Time,1,5\nTime,2,6\n",
         {"Line 5: A time line was too short and was ignored",
          "Line 6: A time line was too short and was ignored"}},
        {"a first geophone number",
         model + "FirstGeophone,10\nTime,1\n",
         {"Line 5: no observed times were read from this file, so its first geophone number was ignored.",
          "Line 6: A time line was too short and was ignored"}},
        {"whole time lines are not the model's to name", model + "Time,1,5,40\nTime,2,6,30,1,2\n", {}},
        {"keys of neither kind",
         model + "Comment,1\ntime\n\n",
         {"Line 6: A time line was too short and was ignored"}},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        const ModelFileRead read = readModelFile(in, OtherKindLines::NotRead);
        ASSERT_TRUE(read.ok) << c.name << ": " << read.error;
        EXPECT_EQ(read.notices, c.notices) << c.name;
        EXPECT_TRUE(readText(c.text).notices.empty()) << c.name << ": the data reader tells";
    }
}

// A refused file names every line it could not use, after the line refused too, a later refusal among them;
// a layer given again is no longer "used in its place", as nothing of the file is.
TEST(ModelFile, ARefusedFileNamesEveryLineAndUsesNone)
{
    const struct {
        const char* name;
        std::string text;
        std::string error;
        std::vector<std::string> notices;
    } cases[] = {
        {"lines after the refusal",
         "GeophoneSpacing,0\nNumberGeophones,4\nShotOffset,10\nLayer,1,8,500\nLayer,2,0,0,0\nLayer,0,1,1,1\n"
         "Layer,3,1,1,1\nLayer,3,1,1,1\n",
         "Line 1: the geophone spacing is 0 m; it must be above 0.",
         {"Line 4: A layer line was too short and was ignored",
          "Line 5: layer 2 has a velocity of 0; a velocity must be above 0.",
          "Line 6: \"0\" is no layer's number (layers start at 1); the line was ignored.",
          "Line 7: layer 3 is given again on line 8."}},
        {"a count with a fraction below 1",
         "NumberGeophones,0.4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,8,500\n",
         "Line 1: the number of geophones \"0.4\" is not a whole number.",
         {"Line 4: A layer line was too short and was ignored"}},
    };
    for (const auto& c : cases) {
        const ModelFileRead read = readText(c.text);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
        EXPECT_EQ(read.notices, c.notices) << c.name;
        // For a refused file noticesIfUnused() gives back the notices unchanged.
        EXPECT_EQ(read.noticesIfUnused(), c.notices) << c.name;
    }
    // A file read whole that is then turned away for what it lacks tells its notices the same way.
    const ModelFileRead used = readText("Layer,1,5,500,0\nLayer,1,6,600,0\n");
    ASSERT_TRUE(used.ok) << used.error;
    EXPECT_EQ(used.notices, std::vector<std::string>{
                                "Line 1: layer 1 is given again on line 2, which is used in its place."});
    // For a file that was read, noticesIfUnused() drops ", which is used in its place", to be
    // shown if the model is turned away afterwards.
    EXPECT_EQ(used.noticesIfUnused(), std::vector<std::string>{"Line 1: layer 1 is given again on line 2."});
}

// However many lines have problems, a read keeps the notices of the first ones, in line order, and says how
// many more there were; a line replaced late in the file still takes its place among the first.
TEST(ModelFile, NoticesAreBoundedAndTheRestCounted)
{
    std::string text = "NumberGeophones,4\nShotOffset,10\nGeophoneSpacing,10\nLayer,1,8,500,0\n";
    const int shortLines = 2'000'000;
    // Each "Layer,1\n" is 8 bytes; reserving once spares repeated growth of a string of about 16
    // MB.
    text.reserve(text.size() + 8 * shortLines + 64);
    for (int i = 0; i < shortLines; ++i)
        text += "Layer,1\n";
    text += "Layer,1,9,600,0\n"; // replaces line 4
    const ModelFileRead read = readText(text);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.notices.size(), maxListedNotices + 1);
    EXPECT_EQ(read.notices[0], "Line 4: layer 1 is given again on line " + std::to_string(shortLines + 5) +
                                   ", which is used in its place.");
    EXPECT_EQ(read.notices[1], "Line 5: A layer line was too short and was ignored");
    // Notice i names line i + 4, so the last listed one, i = maxListedNotices - 1, names line
    // maxListedNotices + 3.
    EXPECT_EQ(read.notices[maxListedNotices - 1], "Line " + std::to_string(maxListedNotices + 3) +
                                                      ": A layer line was too short and was ignored");
    // The closing count is everything past the listed ones: shortLines + 1 - maxListedNotices.
    EXPECT_EQ(read.notices.back(),
              std::to_string(shortLines + 1 - maxListedNotices) + " more problems are not listed.");
    // A count of one uses the singular.
    EXPECT_EQ(unlistedNoticesText(1), "1 more problem is not listed.");
    // Up to the bound, every one is listed and nothing more is said.
    std::string atBound = "Layer,1,8,500,0\n";
    for (std::size_t i = 0; i < maxListedNotices; ++i)
        atBound += "Layer,2\n";
    const ModelFileRead all = readText(atBound);
    ASSERT_EQ(all.notices.size(), maxListedNotices);
    EXPECT_EQ(all.notices.back(), "Line " + std::to_string(maxListedNotices + 1) +
                                      ": A layer line was too short and was ignored");
}

TEST(ModelFile, SpreadQuestionsAndAnswers)
{
    ModelDocument current = ModelDocument::defaultModel();
    // The file's spacing of -5 is quoted and taken as 5.
    const ModelFileRead read = readText("NumberGeophones,24\nShotOffset,2.5\nGeophoneSpacing,-5\n"
                                        "Layer,1,10,1000,0\nLayer,2,9e10,2000,0\n");
    ASSERT_TRUE(read.ok);
    const SpreadQuestions q = spreadQuestions(current, read.file, 1);
    ASSERT_TRUE(q.count && q.offset && q.spacing);
    EXPECT_EQ(*q.count, "Currently have 10 geophones but file has 24.  Make model consistent with file?");
    EXPECT_EQ(*q.offset,
              "Currently have shots offset by 10 m but file has 2.5 m.  Make model consistent with file");
    EXPECT_EQ(*q.spacing,
              "Currently have geophones spaced at 10 m but file has 5 m.  Make model consistent with file");
    // In km display the lengths are quoted as the fields show them.
    const SpreadQuestions km = spreadQuestions(current, read.file, 1000);
    EXPECT_EQ(*km.offset, "Currently have shots offset by 0.01 km but file has 0.0025 km.  Make model "
                          "consistent with file");
    EXPECT_EQ(*km.spacing, "Currently have geophones spaced at 0.01 km but file has 0.005 km.  Make model "
                           "consistent with file");

    // With every answer no, the current spread stays, but the file's two layers are still taken.
    const ModelDocument no = modelFromFile(current, read.file, false, false, false);
    EXPECT_EQ(no.numGeophone, 10);
    EXPECT_EQ(no.shotOffset, 10);
    EXPECT_EQ(no.spacing, 10);
    ASSERT_EQ(no.layerCount(), 2);
    EXPECT_EQ(no.layers[1].velocity, 1000);

    // With every answer yes, the spread is rebuilt from the file: 25 records, the last at 2.5 + 23
    // * 5 = 117.5.
    const ModelDocument yes = modelFromFile(current, read.file, true, true, true);
    EXPECT_EQ(yes.numGeophone, 24);
    ASSERT_EQ(yes.phones.size(), 25u);
    EXPECT_EQ(yes.phones[24].x, 2.5 + 23 * 5);
    EXPECT_EQ(yes.shotOffset, 2.5);
    EXPECT_EQ(yes.spacing, 5);
}

} // namespace
} // namespace quorvel
