#pragma once

// A small plot and a small cross-section for the canvas tests and screenshots.

#include "app/plotcanvas/canvasscrollbar.h"
#include "app/plotcanvas/sectioncanvas.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace quorvel::test {

// A window-like host: the canvas with its two scroll bars, as the plot window lays them out.
struct PlotHost {
    QWidget window;
    SectionCanvas* canvas = nullptr;
    CanvasScrollBar* hBar = nullptr;
    CanvasScrollBar* vBar = nullptr;
    std::vector<CanvasMessage> messages;
    int linesChanged = 0;

    explicit PlotHost(bool withBars = true, int width = 573, int height = 345);
};

// The canvas's points made the test's own to change (a copy of what it draws), then drawn by it.
PlotPoints& ownPoints(SectionCanvas& c);

// Travel times of 12 geophones, both shots, two line fits, the plot window's legend.
void loadTravelTimes(SectionCanvas& c);
// Two layers and a half-space as polygons, geophones and shots on the surface, fixed limits.
void loadSection(SectionCanvas& c);

// Pointer events as the platform delivers them.
void press(QWidget* w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier);
void dragTo(QWidget* w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier);
void release(QWidget* w, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier);
void hover(QWidget* w, int x, int y);

} // namespace quorvel::test
