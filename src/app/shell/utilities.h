#pragma once

// Utilities: the program-wide settings every window reads, the fonts, the caution picture, the
// plot markers and error bars, and the window helpers.
//
//   Utilities::significantDigits = 3;
//   g.setTextFont(Utilities::fontmono);
//   Utilities::drawSymbol(g, Utilities::circleSymbol, 3, true, x, y, fw::rgb(0, 0, 0));
//   Utilities::SetWindowModified(this, true);
//   auto r = Utilities::checkWindowLimits(top, left, height, width, 360, 400);  // r[1..4]
//   ModelTable* m = Utilities::findModelWindow();     // needs modeltable.h included at the call

#include "framework/application.h"
#include "framework/window.h"

#include <QColor>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <string>

#include <array>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class ModelTable;

namespace fw {
class Graphics;
}

namespace Utilities {

// ---- Settings (one copy for the whole program) ----
inline bool useErrorBars = false;
inline int UseLayerDips = 0;           // 0 dip angles, 1 thicknesses at both shots, 2 depths at both
inline double ReductionVelocity = 0.0; // m/s
inline bool UseReduction = false;
inline int significantDigits = 0; // 1 to 4 once the model window has opened
inline int FirstGeophone = 0;     // number of the first geophone minus 1

// ---- Fonts, chosen by SetFonts() ----
inline QString fontmono;  // plot text
inline QString fontserif; // printed tables
inline QString fontsans;  // labels over the plot, plot pictures

// Chooses the three fonts: the first installed name of each list; when none is installed, an
// installed face of the same kind (DejaVu, Liberation, then the system's own).
void SetFonts();
// True when a font family of exactly this name is installed.
bool FontAvailable(const QString& name);

// ---- The caution picture "caution.png" of the resources folder ----
// A null pixmap when it cannot be loaded; a failed load is tried again at the next call.
QPixmap caution();
// Lets go of the picture held, so that the next call reads it again (an application object starts
// and ends with none held).
void forgetCaution();

// ---- Plot markers ----
enum SymbolKind {
    squareSymbol = 0,
    circleSymbol = 1,
    openSquareSymbol = 2,
    starSymbol = 3,
    noSymbol = 4,
    upTriangle = 5,   // points down on the screen
    downTriangle = 6, // points up on the screen
    upBaseTriangle = 7,
};

// The cached outlines of kinds 3, 5, 6, 7 in figure units (built on first drawing).
inline std::optional<QPolygonF> starFigure;
inline std::optional<QPolygonF> upTriangleFigure;
inline std::optional<QPolygonF> downTriangleFigure;
inline std::optional<QPolygonF> upBaseTriangleFigure;

// Draws the marker of `kind` at (x, y), width 2 * size + 1. The fill is the surface's colour at
// the call, c the outline colour; kinds 0 and 2 filled leave the surface's colour at c.
void drawSymbol(fw::Graphics& g, int kind, int size, bool filled, int x, int y, const QColor& c);
// A vertical bar from y - halfLength to y + halfLength with 5-pixel caps, pen 1, current colour.
void drawErrorBar(fw::Graphics& g, int x, int y, int halfLength);

// ---- Windows ----
// The least size of the data, plot and section windows (each way, pixels).
constexpr int secondaryWindowMinimum = 64;

// Fits a remembered rectangle onto the main screen's available area. Elements 1..4 of the result
// are top, left, height, width; element 0 is 0.
std::array<int, 5> checkWindowLimits(int top, int left, int height, int width, int minHeight, int minWidth);
// The same against a given available area (top, left, width, height of the rectangle).
std::array<int, 5> checkWindowLimits(int top, int left, int height, int width, int minHeight, int minWidth,
                                     const QRect& available);

// The front-most open model window (hidden ones count), or nullptr.
template <class T = ModelTable> T* findModelWindow()
{
    if (const fw::Application* app = fw::Application::instance())
        for (fw::Window* w : app->windows())
            if (auto* m = dynamic_cast<T*>(w))
                return m;
    return nullptr;
}

// The window's modified mark in its title bar.
void SetWindowModified(QWidget* w, bool modified);
// The platform's double-click interval in ticks of 1/60 s.
int GetDoubleClickTime();

// ---- Tables ----
// The order of two cells sorted as numbers: 1 when a comes after b, -1 when before, else 0 (also
// when either is not a number).
int compareAsNumbers(const QString& a, const QString& b);
// A cell's text as UTF-8, and its number by the plain text-to-number conversion; both spare the
// common all-ASCII cell the detour through a byte array (tables have tens of thousands of cells).
std::string cellText(const QString& text);
double cellNumber(const QString& text);
// The numbers of one column of cells, one a row (cellNumber of each text), and whether each cell
// holds any text.
struct ColumnNumbers {
    std::vector<double> values;
    std::vector<char> filled;
};

} // namespace Utilities
} // namespace quorvel
