#pragma once

#include "core/plot/canvasmessage.h"
#include "core/plot/edithandle.h"
#include "core/plot/rgb.h"

#include <optional>
#include <string>

namespace quorvel {

// A draggable straight line over the plot, kept both in pixels (drawing, hit tests, dragging)
// and in data units (readout, inversion). The canvas converts one into the other.
class LineThing {
  public:
    struct PictureSize {
        int width = 0;
        int height = 0;
    };

    std::optional<PictureSize> image; // a picture of the line; never drawn, only measured by refresh
    int x = 0;                        // pixel midpoint, where the label is centred
    int y = 0;
    bool ascending = false; // rises to the right on the screen
    bool editing = false;
    double x_raw_left = 0;
    double x_raw_right = 0;
    double y_raw_left = 0;
    double y_raw_right = 0;
    Rgb myColor;
    std::string label; // layer number and "F" (forward) or "R" (reverse)
    int x_left = 0;
    int x_right = 0;
    int y_left = 0;
    int y_right = 0;
    int handleSize = 9;

    void resize(int width, int height);
    void refresh();
    EditHandle leftHandle() const;
    EditHandle rightHandle() const;
    // Slope of the data ends; no guard for equal x (infinite or NaN under floating division).
    double trueSlope() const;
    double TrueIntercept(double x) const;
    // TrueIntercept as the readout shows it: a time within rounding of 0 is 0.
    double shownIntercept(double x) const;
    // Shifts both pixel ends so that the midpoint lands on (mx, my); the data ends stay.
    void moveTo(int mx, int my);
    // "App Vel" and "Intercept": a forward line reports its time at 0, any other at xMax.
    CanvasMessage makeMessage(double xMax) const;
};

} // namespace quorvel
