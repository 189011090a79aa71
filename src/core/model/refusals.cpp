/*
 * Builds the text for a refused spread field or layer cell, in the form: subject cannot be
 * "typed": reason. Each function reports the first rule the value breaks. Failing that, it falls
 * back to the out-of-range reason, which covers values that pass the field rules but still give a
 * model the model file cannot hold.
 */
#include "core/model/refusals.h"

#include "core/model/constants.h"
#include "core/model/layeredits.h"
#include "core/text/numbertext.h"

#include <cmath>

namespace quorvel {

namespace {

const char* const outOfRange = "the model would then give travel times out of range.";

std::string refusal(const std::string& subject, std::string_view typed, const std::string& why)
{
    return subject + " cannot be \"" + std::string(typed) + "\": " + why;
}

} // namespace

std::string spreadRefusalMessage(SpreadField field, std::string_view typed)
{
    // Text that is not a number becomes 0, so it gets a range reason rather than a parse reason.
    const double value = isNumberText(typed) ? textToNumber(typed) : 0;
    if (field == SpreadField::GeophoneCount) {
        const std::string subject = "The number of geophones";
        if (!(value >= 1 && value <= maxGeophoneCount) || value != std::floor(value))
            return refusal(subject, typed,
                           "it must be a whole number from 1 to " + std::to_string(maxGeophoneCount) + ".");
        return refusal(subject, typed, outOfRange);
    }
    const std::string subject = field == SpreadField::ShotOffset ? "The shot offset" : "The geophone spacing";
    if (!(value > 0))
        return refusal(subject, typed, "it must be a number greater than 0.");
    // Only values above 0 reach this test, so it catches positive infinity.
    if (!std::isfinite(value))
        return refusal(subject, typed, "it is too large.");
    return refusal(subject, typed, outOfRange);
}

std::string layerCellRefusalMessage(int dipMode, int row, int column, std::string_view typed)
{
    // Read without the isNumberText test. Malformed text is named only when no range rule has
    // already fired.
    const double value = textToNumber(typed);
    std::string what;
    std::string rule;
    switch (column) {
    case 1:
        what = dipMode == ShowDepths        ? "depth under SP1"
               : dipMode == ShowThicknesses ? "thickness under SP1"
                                            : "thickness";
        if (value < 0)
            rule = "it must be 0 or more.";
        break;
    case 2:
        what = "velocity";
        if (!(value > 0))
            rule = "it must be greater than 0.";
        break;
    default:
        what = dipMode == ShowDepths        ? "depth under SP2"
               : dipMode == ShowThicknesses ? "thickness under SP2"
                                            : "dip";
        // The third column is an angle only in dip mode.
        if (dipMode == ShowDips && std::isfinite(value) && !(std::abs(value) < 90))
            rule = "it must lie between -90 and 90 degrees.";
        break;
    }
    if (rule.empty() && !typed.empty() && !isNumberText(typed))
        rule = "it must be a number.";
    if (rule.empty())
        rule = std::isfinite(value) ? outOfRange : "it is too large.";
    return refusal("Layer " + std::to_string(row + 1) + "'s " + what, typed, rule);
}

} // namespace quorvel
