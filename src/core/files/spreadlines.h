#pragma once

// The three spread lines that the model file and the data file both begin with:
//   NumberGeophones,<count>
//   ShotOffset,<m>
//   GeophoneSpacing,<m>

#include "core/model/modeldocument.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The spread values a reader fills in from its file.
struct SpreadValues {
    int& numGeophone;
    double& shotOffset;
    double& spacing; // kept as its absolute value
};

enum class SpreadLine {
    Other,   // not a spread line: the reader deals with it
    Read,    // taken into the values (a count below 1 also adds illegalGeophoneCountMessage to notices)
    Refused, // a count above maxGeophoneCount or a non-finite offset or spacing; `refusal` says why
};

// Reads the line split into `fields` when its key is one of the spread lines.
SpreadLine readSpreadLine(const std::vector<std::string_view>& fields, SpreadValues values,
                          std::vector<std::string>& notices, std::string& refusal);

// Writes the spread lines of `model`.
void writeSpreadLines(std::ostream& out, const ModelDocument& model);

} // namespace quorvel
