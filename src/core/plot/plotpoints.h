#pragma once

// What a plot canvas draws of its owner's data: the points, in parallel arrays used from index 1
// (index 0 is never used), and the rows of the legend above the plot. The owner builds them and
// shares them with the canvas through a shared pointer (the plot window rebuilds its own in place
// at each load, the section window gives a new one); the canvas draws them as they are and keeps
// no copy.
//
//   auto points = std::make_shared<PlotPoints>();
//   points->xd_Data = {0, 10}; points->yd_Data = {0, 1.25}; points->shape = {0, 1};
//   points->pt_vis = {0, 1}; points->yd_err = {0, -1};
//   points->legend = {{"Forward Calc.", 1, 1}};
//   canvas->points = points;            // then DataChanged() or Resize_Canvas()

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One row of the legend: a marker in one of the two point colours and its label.
struct LegendRow {
    std::string label;
    int marker = 0; // a marker kind; the "no symbol" kind leaves the row out
    int colour = 1; // as pt_vis: 1 the forward (ColorVis), 2 the reverse colour (ColorSel)
};

struct PlotPoints {
    std::vector<double> xd_Data{0};
    std::vector<double> yd_Data{0};
    std::vector<int> shape{0};     // marker kinds
    std::vector<int> pt_vis{0};    // 0 hidden and out of the limits, 1 forward colour, 2 reverse colour
    std::vector<double> yd_err{0}; // half-length of the vertical error bar; not above 0: none
    bool showErrorBars = true;
    std::vector<LegendRow> legend; // left to right

    // The number of slots all five arrays hold (slot 0 included).
    std::size_t slotCount() const
    {
        return std::min({xd_Data.size(), yd_Data.size(), shape.size(), pt_vis.size(), yd_err.size()});
    }
    // The legend row with this label, or nullptr.
    const LegendRow* legendRow(std::string_view label) const
    {
        const auto it = std::find_if(legend.begin(), legend.end(),
                                     [label](const LegendRow& r) { return r.label == label; });
        return it == legend.end() ? nullptr : &*it;
    }
};

} // namespace quorvel
