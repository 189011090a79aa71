#pragma once

// The line fits that the model predicts on the travel-time plot: for every layer i one forward
// line (canvas line 2i - 1, label "<i>F") and one reverse line (canvas line 2i, label "<i>R"),
// each the straight first-arrival branch of that layer as seen from its shot, chained from layer
// to layer through the crossovers of the branches and clipped at the top of the plot.

#include "core/model/modeldocument.h"
#include "core/plot/lineediting.h"
#include "core/plot/plotgeometry.h"
#include "core/plot/plotunits.h"
#include "core/plot/rgb.h"

#include <string>

namespace quorvel {

// The colours of the first and the last layer's lines; layers between get colours interpolated
// channel by channel.
struct LineFitColours {
    Rgb forwardLineColor;
    Rgb lastForwardLineColor;
    Rgb reverseLineColor;
    Rgb lastReverseLineColor;
};

// The plot x of the reverse shot: (x of the last geophone + shotOffset) / distanceUnit. A model
// whose geophone list does not hold its last geophone falls back on its profile length.
double reverseShotX(const ModelDocument& model, double distanceUnit);

// The colour of layer i of n between first (layer 1) and last (layer n).
Rgb lineFitColour(Rgb first, Rgb last, int i, int n);

// Lays the line fits of `model` into the canvas's line list (used from index 1; element 0 is
// never used and is created when the list is empty). Lines 1 .. 2n are reused (or appended, in the
// order 1F, 1R, 2F, ...), the list is cut back to 2n lines, and of each line exactly the label,
// the colour and the four data ends are written; the caller then recomputes every line's pixel
// ends (SectionCanvas::SetLinesLimits) and repaints.
//
// The model's branch values must be computed (calculateTimes). `limits` are the canvas's data
// limits: forward lines end at x_Max at the latest, reverse head-wave lines start at x_Min, and
// both are clipped at y_Max. Every line leaves with x_raw_left <= x_raw_right.
//
// Returns true when some line still lies wholly above the plot: the window then shows the notice
// linesNotShownNotice() once.
bool resetLineFits(LineList& lines, const ModelDocument& model, const PlotUnits& units,
                   const PlotLimits& limits, const LineFitColours& colours);

// The text of the notice that some predicted line fits lie above the plot (button "OK" only).
std::string linesNotShownNotice();

} // namespace quorvel
