#pragma once

#include "core/model/modeldocument.h"

#include <string>
#include <string_view>

namespace quorvel {

// What leaving one of the three spread fields (geophone count, shot offset, geophone spacing) does.
enum class SpreadEditOutcome {
    Unchanged, // nothing to apply (same text, same value, or an empty offset or spacing field)
    Rejected,  // beep and put the shown value back; the model is untouched
    Apply      // the model takes the new value (for the count: after the question, when one is needed)
};

// The decision on a typed geophone count. The text must be one whole number ("12", "12.0", "1.2e1"); other
// texts, counts with a fraction, below 1 or above maxGeophoneCount are rejected (the field then shows
// model.numGeophone again).
struct GeophoneCountEdit {
    SpreadEditOutcome outcome = SpreadEditOutcome::Unchanged;
    int count = 0;             // the new count when outcome is Apply
    bool askAboutData = false; // fewer geophones while the data window holds unsaved times: ask first
};

// A count whose spread (with the dips re-derived for dipMode) the model file could not hold is rejected too.
GeophoneCountEdit decideGeophoneCount(const ModelDocument& model, std::string_view shownText,
                                      std::string_view typedText, bool dataWindowHasUnsavedData, int dipMode);
// The same for a text known to differ from the one the field showed.
GeophoneCountEdit decideGeophoneCount(const ModelDocument& model, std::string_view typedText,
                                      bool dataWindowHasUnsavedData, int dipMode);

// Stores a new geophone count: keeps the layer table's values under SP2 (adjustModelLength for the dip
// display mode), drops the geophones beyond the new count or adds zero records, and places every geophone.
void applyGeophoneCount(ModelDocument& model, int count, int dipMode);

// Which length field was left.
enum class SpreadLength { ShotOffset, Spacing };

struct SpreadLengthEdit {
    SpreadEditOutcome outcome = SpreadEditOutcome::Unchanged;
    double putBack = 0;      // display units, when Rejected
    std::string putBackText; // the field's text for the value kept (spreadFieldText), when Rejected
};

// Applies a typed shot offset or spacing (display units, turned into metres by moving the decimal point, so
// the metres a field was given come back exactly): a positive value that differs from the stored one is
// stored, then the dips are kept for the new spread length and the geophones placed. Zero, negative or
// non-finite values, values that would make the spread's length infinite, and a result the model file could
// not hold (a dip of 90 degrees) are rejected; an empty field and an unchanged text change nothing.
SpreadLengthEdit applySpreadLength(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   std::string_view shownText, std::string_view typedText);
// The same for a text known to differ from the one the field showed.
SpreadLengthEdit applySpreadLength(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   std::string_view typedText);

// The same for a value already in metres (a file's value handed to the field): stored exactly as given.
SpreadLengthEdit applySpreadMetres(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   double metres);

// The text of a shot offset or spacing field: metres in the display distance unit by moving the decimal
// point (4.1 m shows as 0.0041 km, not as 4.1 / 1000), plain number-to-text, so that the text read back
// gives the same metres.
std::string spreadFieldText(double metres, double distanceUnit);
// The same length for a message: the field's text and its unit ("0.0041 km", "10 m").
std::string spreadLengthText(double metres, double distanceUnit);

} // namespace quorvel
