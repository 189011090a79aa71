#pragma once

// Shared fixtures of the travel-time, line-fit and inversion tests.

#include "core/model/modeldocument.h"
#include "core/plot/lineediting.h"

#include <memory>
#include <vector>

namespace quorvel::test {

struct LayerSpec {
    double thickness, velocity, dip;
};

// A model on a spread of `geophones` geophones, `offset` and `spacing` in metres (branch fields
// not computed); by default the standard test spread: 10 geophones, shot offset and spacing 10 m
// (x = 10..100, reverse shot at 110 m).
inline ModelDocument inversionModel(const std::vector<LayerSpec>& specs, int geophones = 10,
                                    double offset = 10, double spacing = 10)
{
    ModelDocument model;
    model.layers.push_back(ModelDocument::placeholderLayer());
    for (const auto& s : specs) {
        layer l;
        l.thickness = s.thickness;
        l.velocity = s.velocity;
        l.dip = s.dip;
        model.layers.push_back(l);
    }
    model.shotOffset = offset;
    model.spacing = spacing;
    model.resizePhones(geophones);
    model.updatePhones();
    return model;
}

struct Segment {
    double xl, yl, xr, yr;
};

// A canvas line list (element 0 unused) holding the given data ends.
inline LineList lineList(const std::vector<Segment>& segments)
{
    LineList lines{nullptr};
    for (const auto& s : segments) {
        auto line = std::make_shared<LineThing>();
        line->x_raw_left = s.xl;
        line->y_raw_left = s.yl;
        line->x_raw_right = s.xr;
        line->y_raw_right = s.yr;
        lines.push_back(line);
    }
    return lines;
}

} // namespace quorvel::test
