#pragma once

#include "core/model/modeldocument.h"

#include <string_view>

namespace quorvel {

// How the layer table shows the geometry (the dip display mode): 0 thickness under SP1 and dip angle,
// 1 thicknesses under both shots, 2 base depths under both shots. The model always stores thickness under
// SP1, velocity and dip; modes 1 and 2 turn each edit into new thicknesses and dips.
enum DipDisplayMode : int { ShowDips = 0, ShowThicknesses = 1, ShowDepths = 2 };

// The message box a rejected depth edit shows after its beep.
enum class DepthMessage { None, ShallowerThanAbove, ExceedsLowerDepth, DeeperThanBelow };

// The message's text, word for word ("" for None).
const char* depthMessageText(DepthMessage message);

// What a finished edit of one layer-table cell did.
struct CellEditResult {
    enum class Outcome {
        Unchanged, // nothing to apply: the text or the value is the one shown, or the cell is not editable
        Applied,   // the model changed; the cell keeps the typed text and every other cell still shows the
                   // model
        Rejected   // beep, show `message` (if any), then write putBack into the cell; the model is untouched
    };
    Outcome outcome = Outcome::Unchanged;
    DepthMessage message = DepthMessage::None;
    double putBack = 0; // in display units, to be written with the significant-digit formatter
};

// Applies a finished edit of cell (row, column) of the layer table: row r shows layer r + 1, column 1 the
// thickness or depth under SP1, column 2 the velocity, column 3 the dip, thickness or depth under SP2.
// shownText is what the cell showed before the edit, typedText what it holds now; when they are equal the
// edit changes nothing, so walking through the table never rounds the model to the shown digits.
// Every test comes before the first change: a rejected edit leaves the model as it was. Non-finite entries
// and velocities that are not positive are rejected like negative thicknesses.
CellEditResult applyLayerCellEdit(ModelDocument& model, int dipMode, double distanceUnit, double speedUnit,
                                  int row, int column, std::string_view shownText,
                                  std::string_view typedText);

// The same for an edit known to have changed the cell's text (the list box reports only those).
CellEditResult applyLayerCellEdit(ModelDocument& model, int dipMode, double distanceUnit, double speedUnit,
                                  int row, int column, std::string_view typedText);

// After the spread length changed from oldProfileLength to model.profileLength(): in modes 1 and 2 re-derives
// the dip of every finite layer so that its thickness (mode 1) or base depth (mode 2) under SP2 stays what it
// was at the old length, keeping every thickness under SP1. The values are taken from the model itself, not
// from the table's rounded texts, so the table keeps showing the same numbers and nothing drifts. Mode 0 (or
// any other value) changes nothing; the half-space keeps its dip.
void adjustModelLength(ModelDocument& model, int dipMode, double oldProfileLength);

// The dip in degrees of a straight base that lies `drop` metres deeper under SP1 than under SP2, the shots
// being profileLength apart.
double dipFromDepthDifference(double drop, double profileLength);

// A cell of the layer table.
struct TableCell {
    int row = 0;
    int column = 0;
    friend bool operator==(const TableCell&, const TableCell&) = default;
};

// The cell that Tab (or Shift-Tab, backwards) moves to from (row, column) in a layer table of rowCount rows:
// columns 1, 2, 3 of each finite layer's row in turn, then the half-space's velocity, wrapping around. With
// the half-space as the only row the edit stays on its velocity cell.
TableCell nextLayerCell(int rowCount, TableCell from, bool backwards);

} // namespace quorvel
