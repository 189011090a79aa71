#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// What a refused spread field or layer cell says when the refusal stops a command (leaving the field or
// cell alone only beeps): the value as typed and why it cannot be used.

enum class SpreadField { GeophoneCount, ShotOffset, Spacing };

std::string spreadRefusalMessage(SpreadField field, std::string_view typed);

// The cell (row, column) of the layer table in dip display mode dipMode (see layeredits.h). Depth refusals
// that have a message of their own (DepthMessage) say that one instead.
std::string layerCellRefusalMessage(int dipMode, int row, int column, std::string_view typed);

} // namespace quorvel
