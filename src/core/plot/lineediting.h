#pragma once

// The canvas's rules for picking and dragging lines: hit tests, the rectangles that a change of
// selection or a drag step repaints, the drag steps themselves and the conversions between a
// line's data ends and its pixel ends.

#include "core/plot/edithandle.h"
#include "core/plot/linething.h"
#include "core/plot/plotgeometry.h"
#include "core/plot/polygonthing.h"

#include <array>
#include <memory>
#include <vector>

namespace quorvel {

// Lists of the canvas are used from index 1; element 0 is never used.
using LineList = std::vector<std::shared_ptr<LineThing>>;
// Element 1 the selected line's right-end handle, element 2 its left-end handle.
using HandleArray = std::array<std::shared_ptr<EditHandle>, 3>;

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pointer lies within 5 pixels of the line's straight line, inside its box grown by 5.
bool hitThisLine(const LineThing* line, int px, int py);
// The hit line with the highest index, or null.
std::shared_ptr<LineThing> lineHit(const LineList& lines, int px, int py);
// The first handle (element 1 before 2) whose square holds the pointer, or null.
std::shared_ptr<EditHandle> handleHit(const HandleArray& handles, int px, int py);

// The line's pixel box grown by half a handle margin on every side.
PixelRect refreshRect(const LineThing& line, const EditHandle* rightHandle);

// The line's data ends from its pixel ends. Nothing changes (false) while the scales cannot be
// inverted, so a drag on a collapsed plot never turns the ends into infinities.
bool setLinesRawData(LineThing& line, const PlotMapping& map);
// The line's pixel ends, midpoint and direction from its data ends.
void setLinesLimits(LineThing& line, const PlotMapping& map);
// The polygon's data vertices from its pixel vertices (only the existing elements).
void setPolygonsRawData(PolygonThing& polygon, const PlotMapping& map);

// One drag step of a grabbed end handle: the handle moves by the pointer's movement since the
// last step, the line's ends become the moved handle and the other one (the one with the
// smaller x on the left). Returns the rectangle to repaint.
PixelRect dragHandleStep(LineThing& line, EditHandle& grabbed, const EditHandle& other, int px, int py,
                         int lastX, int lastY);
// The data ends of a line moved whole: those of `from` (the same line before the move) shifted by the
// pixels the midpoint moved since, in data units. The line keeps its slope exactly as far as the shift's
// rounding goes, which its rounded pixel ends (setLinesRawData) would not keep; moved back to where it
// started, it has its data ends again. Nothing changes (false) while the scales cannot be inverted.
bool translateLineData(LineThing& line, const LineThing& from, const PlotMapping& map);
// One drag step of the whole selected line; its handles move along. Returns the rectangle to repaint.
PixelRect dragLineStep(LineThing& line, HandleArray& handles, int px, int py, int lastX, int lastY);

} // namespace quorvel
