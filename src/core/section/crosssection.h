#pragma once

// The geometry of the cross-section drawing: plot limits that frame the spread and the layers,
// markers for the geophones and both shots, and one four-cornered outline per layer.
//
// Section coordinates are display distance units (metres divided by distanceUnit): x from the
// forward shot toward the reverse shot, y minus the depth, so the surface is y = 0.
//
//   auto frame = sectionFrame(model, distanceUnit);          // nullopt: the model is incomplete
//   ... set the canvas limits and points, lay the canvas out, read its x edges back ...
//   auto outlines = layerOutlines(model, distanceUnit, xL, xR, frame->zR);

#include "core/model/modeldocument.h"
#include "core/plot/canvasmessage.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// Marker kinds of the section's points.
inline constexpr int sectionGeophoneSymbol = 7; // triangle standing on its base
inline constexpr int sectionShotSymbol = 3;     // ten-point star

struct SectionPoint {
    double x = 0;
    double y = 0;
    int shape = 0;
};

struct SectionFrame {
    double length = 0; // L, metres: the shots' span, or the spread's alone for a negative offset
    double zL = 0;     // depth of the half-space's top under the forward shot, display units
    double zR = 0;     // the same at distance L; both after the empty-depth guard
    double x_Min = 0;
    double x_Max = 0;
    double y_Min = 0;
    double y_Max = 0;
    // Geophones 1..N, then the forward shot, then the reverse shot (the canvas's slots 1..N+2).
    std::vector<SectionPoint> points;
};

// One layer's outline: top left, top right, base right, base left.
struct LayerOutline {
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
    double hue = 0; // fraction of the colour circle
};

// Limits and points of the section of `model` in display units of `distanceUnit` metres.
// nullopt when the model lacks a layer or a geophone record it names.
std::optional<SectionFrame> sectionFrame(const ModelDocument& model, double distanceUnit);

// The outlines of layers 1..n between the plot's left and right edges xL and xR (display units);
// neighbouring layers share their edge. zR is SectionFrame::zR. Empty for a model without layers.
std::vector<LayerOutline> layerOutlines(const ModelDocument& model, double distanceUnit, double xL, double xR,
                                        double zR);

// The part of a layer's outline at or below the surface (y <= 0), which is what the section draws of
// it: the four corners as they are while none lies above the surface; else the outline cut along
// the surface, from the left edge round to the base's left end as the corners run; fewer than
// three vertices when the whole layer lies above the surface.
std::vector<std::pair<double, double>> outlineBelowSurface(const LayerOutline& outline);

// The hue of layer i: neighbouring layers stay apart, and a layer index always gets one colour.
double layerHue(int i);

// The velocity label of a layer: the formatted velocity in the speed unit, " km/s" or " m/s".
std::string velocityLabel(double velocity, double speedUnit,
                          const std::function<std::string(double)>& format);

// The status line for a canvas message over the section: the depth of the nearest interface, the
// distance and which interface it is, for an edge message; " " for a one-entry message; nullopt
// (the line keeps its text) for anything else.
std::optional<std::string> depthReadout(const CanvasMessage& info, double distanceUnit,
                                        const std::function<std::string(double)>& format);

} // namespace quorvel
