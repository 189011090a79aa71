#pragma once

// The checks that line fits must pass before they are inverted into a model. Each returns the
// message to show when it fails, nothing when it passes.

#include "core/model/layer.h"
#include "core/plot/lineediting.h"
#include "core/plot/plotunits.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The apparent velocities must not decrease with depth: for each pair of layers i, i + 1 (of n),
// a deeper forward line must not be steeper than the one above, a deeper reverse line must not
// fall more steeply. Plot slopes are compared as they are (reduction shifts all forward slopes
// alike and all reverse slopes alike). The forward test of a pair comes before its reverse test.
// `lines` holds lines 1 .. 2n, 2i - 1 forward and 2i reverse.
std::optional<std::string> checkApparentVelocities(const LineList& lines, int n);

// Reciprocity: the deepest forward line's time at the reverse shot (plot x reverseShotX) and the
// deepest reverse line's time at the forward shot must differ by no more than 15 % of the former.
// The times are compared unreduced: on a reduced plot both points lie a whole profile length from
// their shot, and 15 % of a reduced time (small, or below 0) would refuse exactly reciprocal lines.
std::optional<std::string> checkReciprocity(const LineList& lines, int n, double reverseShotX,
                                            const PlotUnits& units);

// No solved layer 1 .. n - 1 may be thinner than 0 under the forward shot (its thickness) or under
// the reverse shot (its thick() at profileLength, in metres). layers[0] is the placeholder above
// layer 1. The first failing layer from the top is reported.
std::optional<std::string> checkThicknesses(const std::vector<layer>& layers, int n, double profileLength);

} // namespace quorvel
