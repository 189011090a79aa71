#pragma once

#include "core/plot/canvasmessage.h"
#include "core/plot/rgb.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The filled outline of a polygon: vertices relative to its first vertex, closed back to it.
struct PolygonFigure {
    Rgb fill;
    Rgb border;
    std::vector<std::pair<int, int>> points; // points[0] is (0, 0)
};

// A filled polygon over the plot with a label inside it (a layer of the cross-section). It keeps
// its vertices in data units and in pixels and asks its owner for every conversion.
class PolygonThing {
  public:
    // Vertices from index 1; element 0 is never used. The four lists have one length.
    std::vector<int> x{0};
    std::vector<int> y{0};
    std::vector<double> x_raw{0};
    std::vector<double> y_raw{0};
    Rgb myColor;
    bool editing = false;
    std::optional<PolygonFigure> myFigure; // none below three vertices
    std::string label;
    int labelX = 0;
    int labelY = 0;

    // Conversions answered by the owner; an unanswered one gives 0.
    std::function<double(int)> xdata;
    std::function<double(int)> ydata;
    std::function<int(double)> xs;
    std::function<int(double)> ys;

    int vertexCount() const { return static_cast<int>(x.size()) - 1; }

    void rebuildFigure();
    void appendPoint(int px, int py);
    void appendRawPoint(double dx, double dy);
    // Appends several vertices in data units, as appendRawPoint one by one would, laying the
    // figure and its label out once for the last.
    void appendRawPoints(const std::vector<std::pair<double, double>>& points);
    void rebuildFromRaw();
    void findLabelSpot();
    // Even-odd rule on the closed polygon; vertical edges never count.
    bool pointInside(int px, int py) const;
    // Whether the box from (left, top) to (right, bottom) lies inside the polygon, its four corners
    // and its centre: the room a label needs. A layer thinner than its label has none.
    bool boxInside(int left, int top, int right, int bottom) const;
    // The edge of the open chain from vertex 1 to the last one nearest above or below the
    // pointer: an edge message ("ID", "X screen", "Y distance", "Y screen", "Y raw", "X raw"),
    // or the no-match message when no edge spans the pointer's x.
    CanvasMessage nearestTopBottom(int px, int py) const;

  private:
    double callXdata(int px) const { return xdata ? xdata(px) : 0.0; }
    double callYdata(int py) const { return ydata ? ydata(py) : 0.0; }
    int callXs(double v) const { return xs ? xs(v) : 0; }
    int callYs(double v) const { return ys ? ys(v) : 0; }
};

} // namespace quorvel
