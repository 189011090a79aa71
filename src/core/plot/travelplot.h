#pragma once

// What the travel-time plot shows, built whole from what it shows it for: the calculated times of
// the model, the observed times of the data window, the display units with the reduction, and the
// View settings. The plot window keeps these inputs and builds its picture from them after every
// command that changes one of them, so that no command has to remember which part to refresh.
//
//   TravelPlotInput in;
//   in.times = &times;                 // the geophones and times of the last calculation
//   in.observations = &observed;       // or nullptr: no observed slots
//   in.units = {1, 0.001, false, 5000};
//   in.speedUnit = 1;
//   in.view = {true, true, true};
//   TravelPlot plot;
//   buildTravelPlot(in, plot);          // plot.xd_Data ... plot.legend, plot.limits, plot.xLabel
//   canvas->points = sharedPlot;        // the canvas draws the picture as built (a PlotPoints)

#include "core/model/geophone.h"
#include "core/plot/lineediting.h"
#include "core/plot/plotgeometry.h"
#include "core/plot/plotpoints.h"
#include "core/plot/plotunits.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Marker kinds of the plot's points and legend rows (those the symbol drawing knows).
namespace plotmarker {
inline constexpr int circle = 1;
inline constexpr int star = 3;
inline constexpr int none = 4;
inline constexpr int upTriangle = 5;
inline constexpr int downTriangle = 6;
} // namespace plotmarker

// Point slots of the picture (indices of its arrays, from 1), for geophone i of n:
//   2i - 1, 2i          model forward / reverse time of geophone i
//   2n + 1, 2n + 2      forward and reverse shot
//   2n + 2i + 1, + 2    observed forward / reverse time of geophone i (only with observations: the
//                       arrays then end at 4n + 2, else at 2n + 2)
constexpr int modelForwardSlot(int i)
{
    return 2 * i - 1;
}
constexpr int modelReverseSlot(int i)
{
    return 2 * i;
}
constexpr int forwardShotSlot(int n)
{
    return 2 * n + 1;
}
constexpr int reverseShotSlot(int n)
{
    return 2 * n + 2;
}
constexpr int observedForwardSlot(int i, int n)
{
    return 2 * n + 2 * i + 1;
}
constexpr int observedReverseSlot(int i, int n)
{
    return 2 * n + 2 * i + 2;
}
constexpr int lastSlot(int n, bool observed)
{
    return observed ? observedReverseSlot(n, n) : reverseShotSlot(n);
}

// The labels of the legend's rows, left to right.
namespace plotlegend {
inline constexpr std::string_view forwardCalculated = "Forward Calc.";
inline constexpr std::string_view reverseCalculated = "Reverse Calc.";
inline constexpr std::string_view forwardObserved = "Forward Obs.";
inline constexpr std::string_view reverseObserved = "Reverse Obs.";
} // namespace plotlegend

// The times of the last calculation at the places they were computed for.
struct TravelPlotTimes {
    std::vector<geophone> phones{geophone{}}; // geophones from index 1, as in ModelDocument
    double shotOffset = 0;                    // m, from the last geophone to the reverse shot

    int count() const { return static_cast<int>(phones.size()) - 1; }
};

// One geophone's observations as the data window's table holds them.
struct ObservedTime {
    double forward = 0;       // display time units; read only with hasForward
    double reverse = 0;       // display time units; read only with hasReverse
    bool hasForward = false;  // the forward cell holds text
    bool hasReverse = false;  // the reverse cell holds text
    double forwardError = -1; // half-length of the error bar; not above 0: none
    double reverseError = -1;
};

// The observed times of geophones 1, 2, ... (element 0 is geophone 1), in the display time unit
// they were read in. Geophones past the list have no observation.
struct TravelPlotObservations {
    double timeUnit = 0.001; // seconds per unit of the values
    std::vector<ObservedTime> geophones;
};

struct TravelPlotView {
    bool modelPoints = true; // markers of the model times (hidden ones still count for the limits)
    bool dataPoints = true;  // markers and error bars of the observed times
    bool lineFits = true;
};

struct TravelPlotInput {
    const TravelPlotTimes* times = nullptr;
    const TravelPlotObservations* observations = nullptr; // nullptr: no observed slots
    PlotUnits units;
    double speedUnit = 1; // m/s per displayed speed unit (1 or 1000): the reduction's text
    TravelPlotView view;
};

// The points and legend (PlotPoints, which a canvas draws as they are), with what the window shows around
// them.
struct TravelPlot : PlotPoints {
    bool showLines = true;
    PlotLimits limits;
    std::string xLabel;
    std::string yLabel;
};

// Builds the whole picture into `out` (its arrays keep their memory from build to build). Nothing
// but the picture's own arrays is written; without times (no geophone) the arrays hold slot 0 only.
void buildTravelPlot(const TravelPlotInput& in, TravelPlot& out);

// The line fits' data ends, laid in the units `from`, moved into the units `to` (only the distance and
// time units count): every line, dragged or not, keeps its place in the data. No pixel is touched.
void lineFitsInUnits(LineList& lines, const PlotUnits& from, const PlotUnits& to);

// The axis titles in the display units; the time title names the reduction velocity.
std::string travelPlotXLabel(const PlotUnits& units);
std::string travelPlotYLabel(const PlotUnits& units, double speedUnit);

} // namespace quorvel
