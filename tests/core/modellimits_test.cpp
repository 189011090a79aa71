// One set of rules for a legal model on every way in: what the editors, Add Layer, the spread fields and the
// inversion accept, the model file holds and reads back unchanged; what the model file cannot hold, none of
// them lets in.
#include "core/data/rmsmisfit.h"
#include "core/files/datafile.h"
#include "core/files/filetype.h"
#include "core/files/modelfile.h"
#include "core/files/preferencesfile.h"
#include "core/files/textlines.h"
#include "core/inversion/inversion.h"
#include "core/model/constants.h"
#include "core/model/layeredits.h"
#include "core/model/layerops.h"
#include "core/model/modellimits.h"
#include "core/model/spreadedits.h"
#include "core/model/traveltimes.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"
#include "inversion_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Outcome = CellEditResult::Outcome;

// 10 m at 1000 m/s and 20 m at 2000 m/s over 4000 m/s, 10 geophones 10 m apart, shots 10 m off.
ModelDocument example()
{
    return test::inversionModel({{10, 1000, 0}, {20, 2000, 0}, {halfSpaceThickness, 4000, 0}});
}

// The model written to a model file and read back under the file's own spread.
ModelDocument writtenAndRead(const ModelDocument& model, std::string& error)
{
    std::ostringstream out;
    EXPECT_TRUE(writeModelFile(out, model));
    std::istringstream in(out.str());
    const ModelFileRead read = readModelFile(in);
    error = read.error;
    if (!read.ok)
        return {};
    return modelFromFile(model, read.file, true, true, true);
}

// Layers and spread compared exactly, as a file must give them back.
::testing::AssertionResult sameModel(const ModelDocument& a, const ModelDocument& b)
{
    if (a.numGeophone != b.numGeophone || a.shotOffset != b.shotOffset || a.spacing != b.spacing)
        return ::testing::AssertionFailure() << "the spread differs";
    if (a.layerCount() != b.layerCount())
        return ::testing::AssertionFailure() << "the layer count differs";
    for (int k = 1; k <= a.layerCount(); ++k) {
        const layer& x = a.layers[static_cast<std::size_t>(k)];
        const layer& y = b.layers[static_cast<std::size_t>(k)];
        if (x.thickness != y.thickness || x.velocity != y.velocity || x.dip != y.dip)
            return ::testing::AssertionFailure()
                   << "layer " << k << ": " << numberToText(x.thickness) << "," << numberToText(x.velocity)
                   << "," << numberToText(x.dip) << " came back as " << numberToText(y.thickness) << ","
                   << numberToText(y.velocity) << "," << numberToText(y.dip);
    }
    return ::testing::AssertionSuccess();
}

TEST(ModelLimits, WhatAModelFileCanHold)
{
    const struct {
        const char* name;
        void (*change)(ModelDocument&);
        bool legal;
    } cases[] = {
        {"the example", [](ModelDocument&) {}, true},
        {"a layer of thickness 0", [](ModelDocument& m) { m.layers[1].thickness = 0; }, true},
        {"a dip of 89.9 degrees", [](ModelDocument& m) { m.layers[1].dip = 89.9; }, true},
        {"a dip of -90 degrees", [](ModelDocument& m) { m.layers[1].dip = -90; }, false},
        {"a dip that is NaN", [](ModelDocument& m) { m.layers[2].dip = std::nan(""); }, false},
        {"an infinite thickness", [](ModelDocument& m) { m.layers[2].thickness = HUGE_VAL; }, false},
        {"a negative thickness", [](ModelDocument& m) { m.layers[2].thickness = -1; }, false},
        {"a velocity of 0", [](ModelDocument& m) { m.layers[3].velocity = 0; }, false},
        // The times of the top layer run to "no arrival": the times table would show 9e99.
        {"a velocity of 1e-310", [](ModelDocument& m) { m.layers[1].velocity = 1e-310; }, false},
        {"a shot offset of -40",
         [](ModelDocument& m) {
             m.shotOffset = -40;
             m.updatePhones();
         },
         false},
        {"an infinite spread",
         [](ModelDocument& m) {
             m.shotOffset = 1e308;
             m.spacing = 1e308;
             m.updatePhones();
         },
         false},
    };
    for (const auto& c : cases) {
        ModelDocument m = example();
        c.change(m);
        EXPECT_EQ(modelFileCanHold(m), c.legal) << c.name;
    }
}

// Every edit that would leave a model the file cannot hold is refused, and the cell shows the model again.
TEST(ModelLimits, EditsThatTheFileCannotHoldAreRefused)
{
    const struct {
        const char* name;
        int mode, row, column;
        const char* typed;
        double putBack;
    } cases[] = {
        // A thickness of 1e19 under the reverse shot makes the dip exactly -90 degrees.
        {"mode 1, thickness under SP2", ShowThicknesses, 0, 3, "1e19", 10},
        {"mode 1, thickness under SP2 below", ShowThicknesses, 0, 3, "-1e19", 10},
        {"mode 2, depth under SP2", ShowDepths, 1, 3, "1e19", 30},
        {"velocity 1e-310", ShowDips, 0, 2, "1e-310", 1000},
    };
    for (const auto& c : cases) {
        ModelDocument m = example();
        const ModelDocument before = m;
        const CellEditResult r = applyLayerCellEdit(m, c.mode, 1, 1, c.row, c.column, c.typed);
        EXPECT_EQ(r.outcome, Outcome::Rejected) << c.name;
        EXPECT_NEAR(r.putBack, c.putBack, 1e-9) << c.name;
        EXPECT_TRUE(sameModel(m, before)) << c.name;
    }
    // A depth under SP2 that the model can still hold is taken.
    ModelDocument m = example();
    EXPECT_EQ(applyLayerCellEdit(m, ShowThicknesses, 1, 1, 0, 3, "1e6").outcome, Outcome::Applied);
    EXPECT_TRUE(modelFileCanHold(m));

    // A spread edit that turns a kept thickness under SP2 into a dip of 90 degrees is refused too.
    ModelDocument steep = example();
    ASSERT_EQ(applyLayerCellEdit(steep, ShowThicknesses, 1, 1, 0, 3, "1e15").outcome, Outcome::Applied);
    ASSERT_EQ(applySpreadLength(steep, SpreadLength::ShotOffset, ShowThicknesses, 1, "1e-300").outcome,
              SpreadEditOutcome::Apply);
    const ModelDocument beforeSpread = steep;
    EXPECT_EQ(applySpreadLength(steep, SpreadLength::Spacing, ShowThicknesses, 1, "1e-300").outcome,
              SpreadEditOutcome::Rejected);
    EXPECT_EQ(decideGeophoneCount(steep, "1", false, ShowThicknesses).outcome, SpreadEditOutcome::Rejected);
    EXPECT_TRUE(sameModel(steep, beforeSpread));
    EXPECT_TRUE(modelFileCanHold(steep));
}

// An offset or spacing given in kilometres is stored as the metres that text means, exactly, so a file's
// value handed to the field in km display settles and the same file asks nothing the next time.
TEST(ModelLimits, KilometreFieldsGiveTheFilesMetresExactly)
{
    int checked = 0;
    for (int tenths = 1; tenths <= 5000; ++tenths) {
        const double metres = tenths / 10.0;
        for (const SpreadLength which : {SpreadLength::ShotOffset, SpreadLength::Spacing}) {
            ModelDocument m = example();
            const SpreadLengthEdit edit =
                applySpreadLength(m, which, ShowDips, 1000, spreadFieldText(metres, 1000));
            EXPECT_NE(edit.outcome, SpreadEditOutcome::Rejected);
            EXPECT_EQ(which == SpreadLength::ShotOffset ? m.shotOffset : m.spacing, metres);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 10000);
    // A file's metres of any shape are taken exactly as they are (the data window hands them over so).
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-6, 6);
    for (int i = 0; i < 20000; ++i) {
        const double metres = std::pow(10.0, exponent(random));
        ModelDocument m = example();
        applySpreadMetres(m, SpreadLength::ShotOffset, ShowDips, 1000, metres);
        ASSERT_EQ(m.shotOffset, metres) << numberToText(metres);
    }
}

// Random edits, Add Layer, Delete Layer and spread changes, with ordinary and extreme values, in every
// display mode and unit: every model they leave is one the model file holds, and writing it and reading it
// back gives the same model.
TEST(ModelLimits, EveryModelTheEditorsAcceptSurvivesWriteThenRead)
{
    std::mt19937 random(20261213);
    const std::vector<std::string> extremes = {"0",     "1e19", "-1e19",  "1e-310",   "1e308", "89.999999",
                                               "-90",   "90",   "1e-300", "1e15",     "-1e15", "1e300",
                                               "1e-12", "4.1",  "0.1",    "12345.678"};
    std::uniform_real_distribution<double> unit(0, 1);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto value = [&]() -> std::string {
        if (unit(random) < 0.4)
            return extremes[pick(extremes.size())];
        return numberToText((unit(random) * 2 - 0.3) * std::pow(10.0, unit(random) * 8 - 3));
    };
    int applied = 0;
    int rejected = 0;
    for (int run = 0; run < 40; ++run) {
        ModelDocument m = example();
        for (int step = 0; step < 150; ++step) {
            const int mode = static_cast<int>(pick(3));
            const double du = unit(random) < 0.5 ? 1 : 1000;
            const double su = unit(random) < 0.5 ? 1 : 1000;
            const std::size_t op = pick(10);
            if (op < 6) {
                const CellEditResult r = applyLayerCellEdit(m, mode, du, su, static_cast<int>(pick(6)),
                                                            1 + static_cast<int>(pick(3)), value());
                (r.outcome == Outcome::Applied ? applied : rejected) += 1;
            } else if (op == 6) {
                addLayer(m, du);
            } else if (op == 7) {
                deleteLayer(m, static_cast<int>(pick(6)) - 1);
            } else if (op == 8) {
                const SpreadLength which =
                    unit(random) < 0.5 ? SpreadLength::ShotOffset : SpreadLength::Spacing;
                applySpreadLength(m, which, mode, du, value());
            } else {
                const GeophoneCountEdit e = decideGeophoneCount(m, std::to_string(1 + pick(40)), false, mode);
                if (e.outcome == SpreadEditOutcome::Apply)
                    applyGeophoneCount(m, e.count, mode);
            }
            ASSERT_TRUE(modelFileCanHold(m)) << "run " << run << " step " << step << " op " << op;
            std::string error;
            const ModelDocument back = writtenAndRead(m, error);
            ASSERT_TRUE(error.empty()) << error << " run " << run << " step " << step;
            ASSERT_TRUE(sameModel(m, back)) << "run " << run << " step " << step;
        }
    }
    EXPECT_GT(applied, 1000);
    EXPECT_GT(rejected, 100);
}

// Model from Plot: whatever line fits it accepts give a model the file holds and reads back unchanged.
TEST(ModelLimits, EveryModelTheInversionAcceptsSurvivesWriteThenRead)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    const PlotUnits units{1, 0.001, false, 5000};
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = 1 + i % 4;
        std::vector<test::Segment> segments;
        double slowness = 0.5 + unit(random) * 3; // ms per m, falling with depth
        double intercept = 0;
        for (int k = 1; k <= n; ++k) {
            const double forward = slowness * (0.6 + 0.8 * unit(random));
            const double reverse = slowness * (0.6 + 0.8 * unit(random));
            const double atReverse = intercept + 110 * forward;
            segments.push_back({0, intercept, 110, atReverse});
            segments.push_back({0, intercept + 110 * reverse * (0.9 + 0.2 * unit(random)), 110,
                                k == 1 ? 0 : intercept * (0.5 + unit(random))});
            slowness *= 0.2 + 0.7 * unit(random);
            intercept += std::pow(10.0, unit(random) * 4 - 2);
        }
        ModelDocument m = example();
        if (!invertLineFits(test::lineList(segments), m, units).ok())
            continue;
        m.layers.resize(static_cast<std::size_t>(n) + 1); // the inverted layers alone
        if (!modelFileCanHold(m))
            continue; // a slow top layer under this spread: the window refuses such a model as well
        ++accepted;
        for (int k = 1; k <= n; ++k)
            ASSERT_LT(std::fabs(m.layers[static_cast<std::size_t>(k)].dip), 90);
        std::string error;
        const ModelDocument back = writtenAndRead(m, error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(sameModel(m, back));
    }
    EXPECT_GT(accepted, 100);
}

TEST(FileText, NumbersByteOrderMarksAndNotices)
{
    for (const char* number : {"12.5", " -3 ", ".5", "+2", "1e-05", "9e+10", "1e999", "0"})
        EXPECT_TRUE(isNumberText(number)) << number;
    for (const char* text : {"", " ", "abc", "nan", "inf", "-inf", "12abc", "1,5", "--1", "."})
        EXPECT_FALSE(isNumberText(text)) << text;

    // Every reader skips a byte-order mark, the preferences and the file-kind recognition too.
    std::istringstream prefs("\xEF\xBB\xBF"
                             "SigDigits,2\n");
    EXPECT_EQ(readPreferences(prefs).preferences.significantDigits, 2);
    std::istringstream model("\xEF\xBB\xBF"
                             "NumberGeophones,3\nShotOffset,1\nGeophoneSpacing,1\nLayer,1,1,1,0\n");
    EXPECT_EQ(fileType(model), fileTypeModel);
    std::string line = "\xEF\xBB\xBF"
                       "NumberGeophones,3";
    stripByteOrderMark(line);
    EXPECT_EQ(line, "NumberGeophones,3");
    stripByteOrderMark(line);
    EXPECT_EQ(line, "NumberGeophones,3");

    EXPECT_EQ(noticeBoxes({"a", "b"}), (std::vector<std::string>{"a", "b"}));
    const std::vector<std::string> many(10000, shortTimeLineMessage);
    const std::vector<std::string> boxes = noticeBoxes(many);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with("These lines of the file had problems and were not used:\n"));
    EXPECT_EQ(std::count(boxes[0].begin(), boxes[0].end(), '\n'), 10000) << "every line named";
    EXPECT_EQ(noticeBoxes(std::vector<std::string>(6, "x")),
              std::vector<std::string>{
                  "These lines of the file had problems and were not used:\nx\nx\nx\nx\nx\nx"});
}

// A pick so large that its square overflows still gives a finite misfit.
TEST(FileText, AHugePickGivesAFiniteMisfit)
{
    ModelDocument m = example();
    calculateTimes(m);
    ObservationTable t;
    t.rows = {{"1", "1e308", ""}, {"2", "", "1e308"}};
    const RmsMisfit rms = rmsMisfit(t, m, 0, 0.001);
    EXPECT_EQ(rms.count, 2);
    EXPECT_TRUE(std::isfinite(rms.seconds));
    EXPECT_NEAR(rms.seconds, 1e305, 1e291);
    EXPECT_EQ(rmsMisfitLabel(rms.seconds, 0.001).find("inf"), std::string::npos);
}

} // namespace
} // namespace quorvel
