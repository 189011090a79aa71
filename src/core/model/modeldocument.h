#pragma once

#include "core/model/geophone.h"
#include "core/model/layer.h"

#include <algorithm>
#include <vector>

namespace quorvel {

// The layered model and the geophone spread that the model window holds and every window reads.
//
// Indexing is 1-based throughout, as in the layer and times tables:
// - layers[0] is the placeholder surface layer (thickness 0, velocity 0.001 m/s, dip 0): it stands for the
//   flat surface above layer 1 and is never edited, saved or shown; layers[1..n] are the layers from the
//   top down, layers[n] the half-space (thickness halfSpaceThickness). A valid model has n >= 1.
// - phones[0] holds no geophone; phones[1..numGeophone] are the geophones from the forward shot's end, so
//   phones.size() == numGeophone + 1.
// Geophone i lies at x = shotOffset + (i - 1) * spacing (kept by updatePhones), the forward shot at x = 0 and
// the reverse shot at profileLength().
struct ModelDocument {
    std::vector<layer> layers;
    int numGeophone = 0;
    double shotOffset = 0; // m, from each shot to the geophone nearest to it
    double spacing = 0;    // m, between neighbouring geophones
    std::vector<geophone> phones;

    // The start-up model: the placeholder, one half-space of 8000 m/s, 10 geophones 10 m apart, shots 10 m
    // off.
    static ModelDocument defaultModel();
    // A fresh placeholder surface layer for layers[0].
    static layer placeholderLayer();

    // n, the index of the half-space (0 when the model has no layer yet).
    int layerCount() const { return layers.empty() ? 0 : static_cast<int>(layers.size()) - 1; }

    // The geophones that have a record in phones: numGeophone, or fewer while the two disagree (below 1
    // when there is none).
    int placedGeophoneCount() const { return std::min(numGeophone, static_cast<int>(phones.size()) - 1); }

    // The same geophone count, shot offset and spacing: every geophone and both shots stand where they stand
    // in `other`, so a time computed for one is the time at the same place in the other.
    bool sameSpread(const ModelDocument& other) const
    {
        return numGeophone == other.numGeophone && shotOffset == other.shotOffset && spacing == other.spacing;
    }

    // The distance of the reverse shot: 2 * shotOffset + (numGeophone - 1) * spacing.
    double profileLength() const;

    // Depth at distance x of the base of layer k: 0 for k <= 0, halfSpaceThickness for the half-space or any
    // larger k, otherwise the sum of the thicknesses of layers 1..k at x.
    double layerDepth(double x, int k) const;

    // Sets numGeophone and resizes phones to count + 1 entries; new geophones are zero records, kept ones
    // keep their values. Call updatePhones() afterwards. count must be >= 0.
    void resizePhones(int count);

    // Sets the x of every geophone in phones from shotOffset and spacing; creates, removes and times nothing.
    void updatePhones();
};

} // namespace quorvel
