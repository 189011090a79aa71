/*
 * Checks the model's layer-table and spread editing functions against fixed expectations with
 * GoogleTest. Each test builds its own ModelDocument, mostly through makeModel, which puts a
 * placeholder at layers[0], then the finite layers, then a half-space marked by
 * halfSpaceThickness, so table row r is layers[r + 1]. applyLayerCellEdit is driven by the
 * cellCases table and by targeted checks that the values other cells still show stay true. Further
 * tests cover the Tab order through the table, dip reshaping when the profile length changes,
 * geophone count, shot offset and spacing edits, and adding and deleting layers. Modes 0, 1 and 2
 * show dips, thicknesses under both shots, and depths under both shots, as the case names tell.
 */
#include "core/model/constants.h"
#include "core/model/layeredits.h"
#include "core/model/layerops.h"
#include "core/model/spreadedits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Outcome = CellEditResult::Outcome;

// One finite layer as makeModel builds it and as the cell cases expect it afterwards; dip is in
// degrees, as the tangent checks below convert it with degreesToRadians.
struct LayerSpec {
    double thickness;
    double velocity;
    double dip;
};

// Shots 10 m off, 10 geophones 10 m apart: the reverse shot lies at 110 m.
ModelDocument makeModel(const std::vector<LayerSpec>& finite, double halfSpaceVelocity)
{
    ModelDocument model;
    // The placeholder takes index 0, so layerCount() counts only the rows after it: two finite
    // layers plus the half-space give 3.
    model.layers.push_back(ModelDocument::placeholderLayer());
    for (const LayerSpec& s : finite) {
        layer l;
        l.thickness = s.thickness;
        l.velocity = s.velocity;
        l.dip = s.dip;
        model.layers.push_back(l);
    }
    layer halfSpace;
    // The half-space gets the marker thickness, which later tests expect to survive every
    // finite-layer edit.
    halfSpace.thickness = halfSpaceThickness;
    halfSpace.velocity = halfSpaceVelocity;
    model.layers.push_back(halfSpace);
    model.shotOffset = 10;
    model.spacing = 10;
    // Offset and spacing must be set before updatePhones places the geophones; phones[10].x then
    // comes out at 10 + 9 × 10 = 100.
    model.resizePhones(10);
    model.updatePhones();
    return model;
}

// The model of the layer-table examples: 10 m at 1000 m/s and 20 m at 2000 m/s, both level, over 4000 m/s.
ModelDocument exampleModel()
{
    return makeModel({{10, 1000, 0}, {20, 2000, 0}}, 4000);
}

double near(double expected)
{
    return 1e-9 * std::max(1.0, std::abs(expected));
}

// A dip whose tangent is 2/110 moves an interface by 2 m across the 110 m profile, which is the 10
// to 12 change in the thickness cases.
constexpr double oneDegreeUp = 1.041626676009974; // atan(2 / 110) in degrees

// mode picks the shown quantity, du and su scale typed lengths and velocities, row counts from 0
// at layer 1, and column is 0 layer number, 1 thickness or SP1 value, 2 velocity, 3 dip or SP2
// value.
struct CellCase {
    const char* name;
    int mode;
    double du;
    double su;
    int row;
    int column;
    const char* shown;
    const char* typed;
    Outcome outcome;
    DepthMessage message;
    double putBack;
    std::vector<LayerSpec> after; // layers 1..3 afterwards (thickness, velocity, dip)
};

// The untouched half-space row, reused as the expected third layer wherever an edit must leave it
// alone.
const LayerSpec hs{halfSpaceThickness, 4000, 0};

// For every rejected case putBack equals the number in shown, which is also the stored value
// scaled by du or su, as in 0.01 for a stored 10 m shown in units of 1000. Unchanged covers both
// the cells that take no edit and a typed number equal to the shown one, as with "10.0" against
// "10".
const CellCase cellCases[] = {
    {"dips: thickness",
     0,
     1,
     1,
     0,
     1,
     "10",
     "15",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{15, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: zero thickness is taken",
     0,
     1,
     1,
     0,
     1,
     "10",
     "0",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{0, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: negative thickness",
     0,
     1,
     1,
     0,
     1,
     "10",
     "-5",
     Outcome::Rejected,
     DepthMessage::None,
     10,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: negative thickness in km",
     0,
     1000,
     1,
     0,
     1,
     ".01",
     "-5",
     Outcome::Rejected,
     DepthMessage::None,
     0.01,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: thickness in km",
     0,
     1000,
     1,
     1,
     1,
     ".02",
     ".025",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {25, 2000, 0}, hs}},
    {"dips: same value, other text",
     0,
     1,
     1,
     0,
     1,
     "10",
     "10.0",
     Outcome::Unchanged,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: infinite thickness",
     0,
     1,
     1,
     0,
     1,
     "10",
     "1e999",
     Outcome::Rejected,
     DepthMessage::None,
     10,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: dip of 90",
     0,
     1,
     1,
     0,
     3,
     "0",
     "90",
     Outcome::Rejected,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: dip of -90",
     0,
     1,
     1,
     0,
     3,
     "0",
     "-90",
     Outcome::Rejected,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"dips: dip of 89.9",
     0,
     1000,
     1,
     0,
     3,
     "0",
     "89.9",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 89.9}, {20, 2000, 0}, hs}},
    {"velocity of the half-space",
     0,
     1,
     1,
     2,
     2,
     "4000",
     "5000",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, {halfSpaceThickness, 5000, 0}}},
    {"velocity in km/s",
     1,
     1,
     1000,
     2,
     2,
     "4",
     "5",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, {halfSpaceThickness, 5000, 0}}},
    {"zero velocity",
     2,
     1,
     1,
     0,
     2,
     "1000",
     "0",
     Outcome::Rejected,
     DepthMessage::None,
     1000,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"velocity without a number",
     0,
     1,
     1000,
     1,
     2,
     "2",
     "fast",
     Outcome::Rejected,
     DepthMessage::None,
     2,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"negative velocity",
     0,
     1,
     1,
     1,
     2,
     "2000",
     "-1",
     Outcome::Rejected,
     DepthMessage::None,
     2000,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"half-space thickness is not editable",
     0,
     1,
     1,
     2,
     1,
     "infinite",
     "5",
     Outcome::Unchanged,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"half-space dip is not editable",
     0,
     1,
     1,
     2,
     3,
     "---",
     "5",
     Outcome::Unchanged,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"layer number is not editable",
     0,
     1,
     1,
     0,
     0,
     "1",
     "5",
     Outcome::Unchanged,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    // Mode 1: every other thickness shown, under SP1 and SP2, stays.
    {"thicknesses: SP2 thickness of layer 1",
     1,
     1,
     1,
     0,
     3,
     "10",
     "12",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, -oneDegreeUp}, {20, 2000, -oneDegreeUp}, hs}},
    {"thicknesses: SP2 thickness in km",
     1,
     1000,
     1,
     0,
     3,
     ".01",
     ".012",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, -oneDegreeUp}, {20, 2000, -oneDegreeUp}, hs}},
    {"thicknesses: SP1 thickness of layer 1",
     1,
     1,
     1,
     0,
     1,
     "10",
     "12",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{12, 1000, oneDegreeUp}, {20, 2000, oneDegreeUp}, hs}},
    {"thicknesses: negative SP2 thickness is taken",
     1,
     1,
     1,
     1,
     3,
     "20",
     "-10",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 15.255118703057775}, hs}},
    {"thicknesses: negative SP1 thickness",
     1,
     1,
     1,
     1,
     1,
     "20",
     "-1",
     Outcome::Rejected,
     DepthMessage::None,
     20,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    // Mode 2: the other bases keep their depths.
    {"depths: SP1 depth of base 2",
     2,
     1,
     1,
     1,
     1,
     "30",
     "25",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {15, 2000, -2.602562202499806}, {halfSpaceThickness - 25, 4000, 0}}},
    {"depths: SP1 base 2 shallower than its top",
     2,
     1,
     1,
     1,
     1,
     "30",
     "8",
     Outcome::Rejected,
     DepthMessage::ShallowerThanAbove,
     30,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP1 base 1 below base 2",
     2,
     1,
     1,
     0,
     1,
     "10",
     "35",
     Outcome::Rejected,
     DepthMessage::ExceedsLowerDepth,
     10,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP1 depth in km",
     2,
     1000,
     1,
     0,
     1,
     ".01",
     "40",
     Outcome::Rejected,
     DepthMessage::ExceedsLowerDepth,
     0.01,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP1 depth equal to the shown value",
     2,
     1,
     1,
     1,
     1,
     "30.0",
     "30",
     Outcome::Unchanged,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP1 base 2 raised to 20",
     2,
     1,
     1,
     1,
     1,
     "30",
     "20",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, 0}, {10, 2000, -5.194428907734806}, {halfSpaceThickness - 20, 4000, 0}}},
    {"depths: SP2 base 1 below base 2",
     2,
     1,
     1,
     0,
     3,
     "10",
     "31",
     Outcome::Rejected,
     DepthMessage::DeeperThanBelow,
     10,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP2 base 2 above base 1",
     2,
     1,
     1,
     1,
     3,
     "30",
     "5",
     Outcome::Rejected,
     DepthMessage::ShallowerThanAbove,
     30,
     {{10, 1000, 0}, {20, 2000, 0}, hs}},
    {"depths: SP2 depth of base 1",
     2,
     1,
     1,
     0,
     3,
     "10",
     "12",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, -oneDegreeUp}, {20, 2000, 0}, hs}},
    {"depths: SP2 base 1 on base 2 is taken",
     2,
     1,
     1,
     0,
     3,
     "10",
     "30",
     Outcome::Applied,
     DepthMessage::None,
     0,
     {{10, 1000, -10.304846468766033}, {20, 2000, 0}, hs}},
};

TEST(LayerCellEdit, EditsOfEachColumnAndTheirOutcomes)
{
    // Each case starts from a fresh exampleModel, so no edit can leak into the next case.
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(c.name);
        ModelDocument model = exampleModel();
        // The edit works in place on model; the result only reports how it went, the message to
        // show, and the value to put back into the cell.
        const CellEditResult result =
            applyLayerCellEdit(model, c.mode, c.du, c.su, c.row, c.column, c.shown, c.typed);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message, c.message);
        // putBack is compared only for rejections, where the cell has to return to its old text.
        if (c.outcome == Outcome::Rejected) {
            EXPECT_NEAR(result.putBack, c.putBack, near(c.putBack));
        }
        // No cell edit adds or removes a row, so all three layers must still be there whatever the
        // outcome.
        ASSERT_EQ(model.layerCount(), 3);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE("layer " + std::to_string(k));
            const LayerSpec& e = c.after[static_cast<std::size_t>(k) - 1];
            EXPECT_NEAR(model.layers[k].thickness, e.thickness, near(e.thickness));
            // Velocity is compared exactly: typed 5 with su 1000 must give exactly 5000.
            EXPECT_EQ(model.layers[k].velocity, e.velocity);
            // Dips come out of tangents, so they get an absolute tolerance. In depth mode, moving
            // base 2 under SP1 from 30 to 25 gives thickness 15 and dip -2.6026 degrees, whose
            // tangent 5/110 keeps base 2 at 25 + 5 = 30 m under the reverse shot.
            EXPECT_NEAR(model.layers[k].dip, e.dip, 1e-9);
        }
    }
}

// What the other cells show must stay true after an accepted edit in modes 1 and 2: the table is not
// rewritten, so the model has to match the texts that stay.
TEST(LayerCellEdit, OtherShownValuesStayTrue)
{
    // The profile length of exampleModel, where the reverse shot stands.
    const double length = 110;
    ModelDocument model = exampleModel();
    // An SP2 thickness edit of layer 1. Layer 1 must read 12 there (the top layer has no dip
    // above, hence 0), while layer 2 still reads 20 and keeps its stored thickness.
    applyLayerCellEdit(model, ShowThicknesses, 1, 1, 0, 3, "10", "12");
    EXPECT_NEAR(model.layers[1].thick(length, 0), 12, 1e-9);
    EXPECT_NEAR(model.layers[2].thick(length, model.layers[1].dipr()), 20, 1e-9);
    EXPECT_EQ(model.layers[2].thickness, 20);

    model = exampleModel();
    // An SP1 edit stores 12 as the thickness but must tilt the base so that the SP2 cell's 10
    // stays true.
    applyLayerCellEdit(model, ShowThicknesses, 1, 1, 0, 1, "10", "12");
    EXPECT_NEAR(model.layers[1].thick(length, 0), 10, 1e-9);
    EXPECT_NEAR(model.layers[2].thick(length, model.layers[1].dipr()), 20, 1e-9);

    model = exampleModel();
    // Moving base 2 under SP1 must leave base 1 at 10 m under both shots and base 2 at 30 m under
    // the reverse shot.
    applyLayerCellEdit(model, ShowDepths, 1, 1, 1, 1, "30", "25");
    EXPECT_NEAR(model.layerDepth(0, 1), 10, 1e-9);
    EXPECT_NEAR(model.layerDepth(length, 1), 10, 1e-9);
    EXPECT_NEAR(model.layerDepth(length, 2), 30, 1e-9);

    // A three-layer stack: editing the middle base in mode 1 moves the base below with it under SP1 only.
    model = makeModel({{10, 1000, 2}, {20, 2000, -3}, {15, 3000, 1}}, 5000);
    // Layer 3's SP2 thickness before the edit, which the edit of the base above it must keep.
    const double below = model.layers[3].thick(length, model.layers[2].dipr());
    applyLayerCellEdit(model, ShowThicknesses, 1, 1, 1, 1, "20", "26");
    // Layer 2's SP2 thickness must stay at its old value: 20 m less 110·tan(-3°) for its own base,
    // plus 110·tan(2°) for the base above.
    EXPECT_NEAR(model.layers[2].thick(length, model.layers[1].dipr()),
                20 - length * std::tan(-3 * degreesToRadians) + length * std::tan(2 * degreesToRadians),
                1e-9);
    EXPECT_NEAR(model.layers[3].thick(length, model.layers[2].dipr()), below, 1e-9);
    EXPECT_EQ(model.layers[3].thickness, 15);
}

// The half-space's thickness is a marker, not a depth: no edit of a finite layer, in any mode, rewrites it
// (a depth edit of the deepest finite base once stored 9e10 minus the change).
TEST(LayerCellEdit, TheHalfSpaceKeepsItsMarkerThickness)
{
    struct Edit {
        int mode;
        int row;
        int column;
        const char* typed;
    };
    // Each edit has to be accepted on exampleModel, so a rejection stops at the ASSERT before the
    // marker is checked.
    const Edit edits[] = {
        {ShowDepths, 1, 1, "43.15"}, {ShowDepths, 1, 1, "25"},      {ShowDepths, 0, 1, "12"},
        {ShowDepths, 1, 3, "40"},    {ShowThicknesses, 1, 1, "26"}, {ShowThicknesses, 1, 3, "18"},
        {ShowDips, 1, 1, "33.3"},    {ShowDips, 1, 3, "2"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::to_string(e.mode) + " row " + std::to_string(e.row) + " column " +
                     std::to_string(e.column) + " typed " + e.typed);
        ModelDocument model = exampleModel();
        // This form of the call passes only the typed text, with no shown text.
        ASSERT_EQ(applyLayerCellEdit(model, e.mode, 1, 1, e.row, e.column, e.typed).outcome,
                  Outcome::Applied);
        EXPECT_EQ(model.layers.back().thickness, halfSpaceThickness);
    }
    // The deepest finite base moved in depths mode: its own thickness follows, the half-space's does not.
    ModelDocument model = exampleModel();
    applyLayerCellEdit(model, ShowDepths, 1, 1, 1, 1, "43.15");
    // Base 2 moved under SP1 to 43.15 m below base 1 at 10 m leaves layer 2 with 43.15 - 10 =
    // 33.15.
    EXPECT_NEAR(model.layers[2].thickness, 33.15, 1e-12);
    EXPECT_EQ(model.layers[3].thickness, halfSpaceThickness);
}

// Walking through the table with Tab finishes each cell's edit with its text untouched: that must never
// round the model to the digits shown.
TEST(LayerCellEdit, UnchangedTextChangesNothing)
{
    // Each mode runs on a fresh model whose values (12.345, 1234.5, 1.2345) do not match the texts
    // "12.3". Unchanged in every column therefore has to come from comparing the two texts, before
    // any parse could round the model.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ModelDocument model = makeModel({{12.345, 1234.5, 1.2345}}, 4000);
        // A full copy, so the checks below can demand exact equality rather than a tolerance.
        const ModelDocument before = model;
        for (int column : {1, 2, 3}) {
            const CellEditResult r = applyLayerCellEdit(model, mode, 1, 1, 0, column, "12.3", "12.3");
            EXPECT_EQ(r.outcome, Outcome::Unchanged);
        }
        EXPECT_EQ(model.layers[1].thickness, before.layers[1].thickness);
        EXPECT_EQ(model.layers[1].velocity, before.layers[1].velocity);
        EXPECT_EQ(model.layers[1].dip, before.layers[1].dip);
    }
}

TEST(LayerCellEdit, MessagesWordForWord)
{
    // The texts are compared byte for byte, so any change in wording, spacing or punctuation fails
    // here.
    EXPECT_STREQ(depthMessageText(DepthMessage::ShallowerThanAbove),
                 "Interface is shallower than layer above. Decrease depth of layer above first.");
    EXPECT_STREQ(depthMessageText(DepthMessage::ExceedsLowerDepth),
                 "Exceeds lower layer depth.  Please increase deeper layer first");
    EXPECT_STREQ(depthMessageText(DepthMessage::DeeperThanBelow),
                 "Interface is deeper than layer below. Increase depth of layer below first.");
    // No message maps to an empty text, not to a null pointer, because EXPECT_STREQ compares it
    // with "".
    EXPECT_STREQ(depthMessageText(DepthMessage::None), "");
}

TEST(TabWalk, VisitsEveryEditableCellBothWays)
{
    // Three rows: (0,1) (0,2) (0,3) (1,1) (1,2) (1,3) (2,2), then around again.
    const std::vector<TableCell> order{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Neighbours wrap around the list; adding order.size() before subtracting 1 keeps the
        // unsigned index from going below zero at i = 0.
        const TableCell next = order[(i + 1) % order.size()];
        const TableCell previous = order[(i + order.size() - 1) % order.size()];
        // The first argument is the row count and the last chooses backward movement, as with
        // Shift+Tab.
        EXPECT_EQ(nextLayerCell(3, order[i], false), next) << i;
        EXPECT_EQ(nextLayerCell(3, order[i], true), previous) << i;
    }
    // The half-space alone: the edit stays on its velocity.
    EXPECT_EQ(nextLayerCell(1, {0, 2}, false), (TableCell{0, 2}));
    EXPECT_EQ(nextLayerCell(1, {0, 2}, true), (TableCell{0, 2}));
}

// Layers 1 and 2 of the display examples: 10 m at 500 m/s dipping 2 degrees, 20 m at 1500 m/s dipping -1.
ModelDocument dippingModel()
{
    return makeModel({{10, 500, 2}, {20, 1500, -1}}, 3000);
}

TEST(AdjustModelLength, KeepsTheValuesUnderTheReverseShot)
{
    // Both showing modes and both du values must give the same dips, so du has no part in the
    // reshaping.
    for (int mode : {1, 2}) {
        for (double du : {1.0, 1000.0}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(du));
            ModelDocument model = dippingModel();
            const double oldLength = model.profileLength();
            const double depth1 = model.layerDepth(oldLength, 1);
            const double depth2 = model.layerDepth(oldLength, 2);
            // With spacing 20 the length becomes 2·10 + 9·20 = 200, the same form that gives 110
            // for spacing 10.
            model.spacing = 20; // L from 110 to 200 m
            // oldLength tells the function where the values to keep were read.
            adjustModelLength(model, mode, oldLength);
            // Taken from the model, not from the rounded 6.16 and 31.9 the table shows.
            EXPECT_NEAR(model.layers[1].dip, 1.1003117065988257, 1e-9);
            EXPECT_NEAR(model.layers[2].dip, -0.5500389555453237, 1e-9);
            EXPECT_NEAR(model.layerDepth(200, 1), depth1, 1e-9);
            EXPECT_NEAR(model.layerDepth(200, 2), depth2, 1e-9);
            // Only dips change: the stored thicknesses under SP1 and the half-space's dip of 0
            // stay as they were.
            EXPECT_EQ(model.layers[1].thickness, 10);
            EXPECT_EQ(model.layers[2].thickness, 20);
            EXPECT_EQ(model.layers[3].dip, 0);
        }
    }
}

TEST(AdjustModelLength, DipModeAndLoneHalfSpaceStayPut)
{
    ModelDocument model = dippingModel();
    const double oldLength = model.profileLength();
    model.spacing = 20;
    // In dip mode the stored dips are what the table shows, so a longer profile leaves them
    // exactly as they were.
    adjustModelLength(model, ShowDips, oldLength);
    EXPECT_EQ(model.layers[1].dip, 2);
    EXPECT_EQ(model.layers[2].dip, -1);

    // A model holding only the half-space, at layers[1].
    ModelDocument alone = makeModel({}, 3000);
    alone.layers[1].dip = 3;
    alone.spacing = 20;
    // Every mode, even 7, which no other test here uses, leaves the lone half-space's dip at 3.
    for (int mode : {0, 1, 2, 7}) {
        adjustModelLength(alone, mode, 110);
        EXPECT_EQ(alone.layers[1].dip, 3);
    }
}

// count and ask are checked only for Apply cases; ask is the expected askAboutData.
struct CountCase {
    const char* typed;
    bool unsavedData;
    SpreadEditOutcome outcome;
    int count;
    bool ask;
};

TEST(SpreadEdit, GeophoneCountDecisions)
{
    // Asking happens only when the count shrinks while unsaved data exist ("8" with true). Growing
    // to 12 with unsaved data does not ask. "1.2e1" parses as 12, 10000 is the largest count
    // taken, and zero, negatives, fractions, NaN and infinity are refused.
    const CountCase cases[] = {
        {"12", false, SpreadEditOutcome::Apply, 12, false},
        {"8", true, SpreadEditOutcome::Apply, 8, true},
        {"8", false, SpreadEditOutcome::Apply, 8, false},
        {"12", true, SpreadEditOutcome::Apply, 12, false},
        {"10.0", true, SpreadEditOutcome::Unchanged, 0, false},
        // A fraction is refused, never cut to the count it starts with.
        {"12.7", false, SpreadEditOutcome::Rejected, 0, false},
        {"10.9", false, SpreadEditOutcome::Rejected, 0, false},
        {"10000.5", false, SpreadEditOutcome::Rejected, 0, false},
        {"1.2e1", false, SpreadEditOutcome::Apply, 12, false},
        {"0", false, SpreadEditOutcome::Rejected, 0, false},
        {"-3", false, SpreadEditOutcome::Rejected, 0, false},
        {"many", false, SpreadEditOutcome::Rejected, 0, false},
        {"0.5", false, SpreadEditOutcome::Rejected, 0, false},
        {"10000", false, SpreadEditOutcome::Apply, 10000, false},
        {"10001", false, SpreadEditOutcome::Rejected, 0, false},
        {"999999999", false, SpreadEditOutcome::Rejected, 0, false},
        {"1e999", false, SpreadEditOutcome::Rejected, 0, false},
        {"nan", false, SpreadEditOutcome::Rejected, 0, false},
    };
    const ModelDocument model = exampleModel();
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // The model is const here, so decideGeophoneCount can only decide, with "10" as the shown
        // text and no change to the model.
        const GeophoneCountEdit edit = decideGeophoneCount(model, "10", c.typed, c.unsavedData, ShowDips);
        EXPECT_EQ(edit.outcome, c.outcome);
        if (c.outcome == SpreadEditOutcome::Apply) {
            EXPECT_EQ(edit.count, c.count);
            EXPECT_EQ(edit.askAboutData, c.ask);
        }
    }
    EXPECT_EQ(decideGeophoneCount(model, "10", "10", false, ShowDips).outcome, SpreadEditOutcome::Unchanged);
}

TEST(SpreadEdit, MoreAndFewerGeophones)
{
    ModelDocument model = exampleModel();
    model.phones[3].forwardTime = 0.5;
    applyGeophoneCount(model, 12, ShowDips);
    // Thirteen entries for twelve geophones: index 0 plus one per geophone.
    ASSERT_EQ(model.phones.size(), 13u);
    EXPECT_EQ(model.numGeophone, 12);
    // Geophone i sits at offset + (i - 1) × spacing, so the two new ones land at 110 and 120 m.
    EXPECT_EQ(model.phones[11].x, 110);
    EXPECT_EQ(model.phones[12].x, 120);
    // The added geophone starts with no forward time, while the existing one at index 3 keeps its
    // 0.5.
    EXPECT_EQ(model.phones[12].forwardTime, 0);
    EXPECT_EQ(model.phones[3].forwardTime, 0.5);

    applyGeophoneCount(model, 4, ShowDips);
    EXPECT_EQ(model.phones.size(), 5u);
    // Four geophones give 2·10 + 3·10 = 50 m.
    EXPECT_EQ(model.profileLength(), 50);

    // In mode 2 the bases keep their depths under the reverse shot as the spread grows.
    ModelDocument dipping = dippingModel();
    const double depth2 = dipping.layerDepth(110, 2);
    // Nineteen geophones at 10 m give 2·10 + 18·10 = 200 m, so base 2 has to keep its old
    // reverse-shot depth at that new position.
    applyGeophoneCount(dipping, 19, ShowDepths);
    EXPECT_NEAR(dipping.layerDepth(200, 2), depth2, 1e-9);
}

// offset and spacing are the expected stored metres after the edit; putBack is in display units
// and is checked only on rejection.
struct LengthCase {
    SpreadLength which;
    double du;
    const char* shown;
    const char* typed;
    SpreadEditOutcome outcome;
    double offset;
    double spacing;
    double putBack;
};

TEST(SpreadEdit, OffsetAndSpacing)
{
    // "0.015" with du 1000 becomes a 15 m spacing. putBack is the stored value divided by du, not
    // the shown text: the "1e306" case shows "10" but expects 10 m / 1000 = 0.01, and 1e306 × 1000
    // lies beyond the largest double. Empty text changes nothing, and "1e308" is refused even at
    // du 1.
    const LengthCase cases[] = {
        {SpreadLength::ShotOffset, 1, "10", "10.0", SpreadEditOutcome::Unchanged, 10, 10, 0},
        {SpreadLength::ShotOffset, 1, "10", "12", SpreadEditOutcome::Apply, 12, 10, 0},
        {SpreadLength::Spacing, 1000, ".01", "0.015", SpreadEditOutcome::Apply, 10, 15, 0},
        {SpreadLength::Spacing, 1, "10", "0", SpreadEditOutcome::Rejected, 10, 10, 10},
        {SpreadLength::ShotOffset, 1000, ".01", "-3", SpreadEditOutcome::Rejected, 10, 10, 0.01},
        {SpreadLength::ShotOffset, 1, "10", "", SpreadEditOutcome::Unchanged, 10, 10, 0},
        {SpreadLength::ShotOffset, 1, "10", "off", SpreadEditOutcome::Rejected, 10, 10, 10},
        {SpreadLength::Spacing, 1, "10", "1e308", SpreadEditOutcome::Rejected, 10, 10, 10},
        {SpreadLength::Spacing, 1000, "10", "1e306", SpreadEditOutcome::Rejected, 10, 10, 0.01},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ModelDocument model = exampleModel();
        const SpreadLengthEdit edit = applySpreadLength(model, c.which, ShowDips, c.du, c.shown, c.typed);
        EXPECT_EQ(edit.outcome, c.outcome);
        EXPECT_DOUBLE_EQ(model.shotOffset, c.offset);
        EXPECT_DOUBLE_EQ(model.spacing, c.spacing);
        if (c.outcome == SpreadEditOutcome::Rejected) {
            EXPECT_DOUBLE_EQ(edit.putBack, c.putBack);
        }
        // The geophones are placed again after every edit: with offset 12 the last one lands at 12
        // + 9·10 = 102.
        EXPECT_DOUBLE_EQ(model.phones[10].x, c.offset + 9 * c.spacing);
    }

    // A field showing a stored 12.345 m as 12.3 and left untouched keeps the stored value.
    ModelDocument model = exampleModel();
    model.shotOffset = 12.345;
    EXPECT_EQ(applySpreadLength(model, SpreadLength::ShotOffset, ShowDips, 1, "12.3", "12.3").outcome,
              SpreadEditOutcome::Unchanged);
    // The stored value must stay exact, not be rounded to the shown digits.
    EXPECT_EQ(model.shotOffset, 12.345);

    // A new offset in mode 1 keeps each thickness under the reverse shot.
    ModelDocument dipping = dippingModel();
    const double below = dipping.layers[2].thick(110, dipping.layers[1].dipr());
    // An offset of 30 makes the length 2·30 + 90 = 150 m, where layer 2 must read the SP2
    // thickness it had at 110 m.
    applySpreadLength(dipping, SpreadLength::ShotOffset, ShowThicknesses, 1, "10", "30");
    EXPECT_NEAR(dipping.layers[2].thick(150, dipping.layers[1].dipr()), below, 1e-9);
}

TEST(AddLayer, StartModelAndEmptyModel)
{
    // A document with no layers at all: addLayer first creates the placeholder and an 8000 m/s
    // half-space.
    ModelDocument model;
    EXPECT_TRUE(addLayer(model, 1));
    ASSERT_EQ(model.layerCount(), 1);
    EXPECT_EQ(model.layers[0].velocity, placeholderVelocity);
    EXPECT_EQ(model.layers[1].velocity, 8000);
    EXPECT_EQ(model.layers[1].thickness, halfSpaceThickness);

    for (double du : {1.0, 1000.0}) {
        model = makeModel({}, 8000);
        // Over a lone half-space the new layer takes 10 or 1000 by du, a dip of 0 and 4000.0005
        // m/s, while the half-space below keeps 8000 m/s and its marker thickness.
        EXPECT_TRUE(addLayer(model, du));
        ASSERT_EQ(model.layerCount(), 2);
        EXPECT_EQ(model.layers[1].thickness, du == 1 ? 10 : 1000);
        EXPECT_EQ(model.layers[1].velocity, 4000.0005);
        EXPECT_EQ(model.layers[1].dip, 0);
        EXPECT_EQ(model.layers[2].velocity, 8000);
        EXPECT_EQ(model.layers[2].thickness, halfSpaceThickness);
        // The branch of the new half-space is refreshed: flat layers give its own velocity.
        EXPECT_NEAR(model.layers[2].forwardSpeed, 8000, 1e-6);
        // A positive intercept shows that the refreshed branch is not left at zero.
        EXPECT_GT(model.layers[2].forwardIntercept, 0);
    }
}

TEST(AddLayer, UnderADippingInterface)
{
    // Top of the half-space 20 m deep under SP1 and 30 m under SP2.
    ModelDocument model = makeModel({{20, 1000, -5.194428907734806}}, 3000);
    ASSERT_NEAR(model.layerDepth(110, 1), 30, 1e-9);
    model.layers[2].dip = 4; // a bottom layer that carries a dip keeps it
    // The new layer goes in above the half-space. It takes thickness 20, so its base lies 20 + 20
    // = 40 m deep under SP1, and velocity 2000, midway between 1000 and 3000. The dip the old
    // bottom layer carried moves to it, and the new half-space gets dip 0.
    addLayer(model, 1);
    ASSERT_EQ(model.layerCount(), 3);
    EXPECT_NEAR(model.layers[2].thickness, 20, 1e-9);
    EXPECT_EQ(model.layers[2].velocity, 2000);
    EXPECT_EQ(model.layers[2].dip, 4);
    EXPECT_EQ(model.layers[3].velocity, 3000);
    EXPECT_EQ(model.layers[3].dip, 0);

    // With a level base the mode 1 and mode 2 values are 20 / 10 and 40 / 40.
    model.layers[2].dip = 0;
    // Base 1 lies 30 m deep under the reverse shot, so a level base at 40 m leaves layer 2 only 40
    // - 30 = 10 m thick there.
    EXPECT_NEAR(model.layers[2].thick(110, model.layers[1].dipr()), 10, 1e-9);
    EXPECT_NEAR(model.layerDepth(0, 2), 40, 1e-9);
    EXPECT_NEAR(model.layerDepth(110, 2), 40, 1e-9);
}

TEST(AddLayer, StopsAtTheLargestModelAFileHolds)
{
    ModelDocument model = makeModel({}, 8000);
    // Each add must succeed until the count reaches maxLayerCount; one more is refused and the
    // count stays.
    while (model.layerCount() < maxLayerCount)
        ASSERT_TRUE(addLayer(model, 1));
    EXPECT_FALSE(addLayer(model, 1));
    EXPECT_EQ(model.layerCount(), maxLayerCount);
}

TEST(DeleteLayer, RowsAndHalfSpace)
{
    ModelDocument model = makeModel({{10, 1000, 2}, {20, 2000, -1}}, 4000);
    // No selection: the half-space goes and layer 2 becomes the half-space with its own thickness and dip.
    EXPECT_TRUE(deleteLayer(model, -1));
    ASSERT_EQ(model.layerCount(), 2);
    EXPECT_EQ(model.layers[2].thickness, 20);
    EXPECT_EQ(model.layers[2].dip, -1);

    model = makeModel({{10, 1000, 2}, {20, 2000, -1}}, 4000);
    // Row 0 removes layer 1; layer 2 moves up to row 1 with all its values, and the placeholder at
    // index 0 is untouched.
    EXPECT_TRUE(deleteLayer(model, 0));
    ASSERT_EQ(model.layerCount(), 2);
    EXPECT_EQ(model.layers[1].thickness, 20);
    EXPECT_EQ(model.layers[1].velocity, 2000);
    EXPECT_EQ(model.layers[1].dip, -1);
    EXPECT_EQ(model.layers[0].velocity, placeholderVelocity);

    EXPECT_TRUE(deleteLayer(model, 7)); // past the last row: the half-space
    ASSERT_EQ(model.layerCount(), 1);
    EXPECT_EQ(model.layers[1].velocity, 2000);
    // With a single row left nothing is deleted, so the document always keeps one layer.
    EXPECT_FALSE(deleteLayer(model, -1));
    EXPECT_EQ(model.layerCount(), 1);
}

} // namespace
} // namespace quorvel
