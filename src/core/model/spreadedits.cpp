#include "core/model/spreadedits.h"

#include "core/model/constants.h"
#include "core/model/layeredits.h"
#include "core/model/modellimits.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <cmath>

namespace quorvel {

namespace {

double lengthWith(double shotOffset, double spacing, int count)
{
    return 2 * shotOffset + (count - 1) * spacing;
}

} // namespace

GeophoneCountEdit decideGeophoneCount(const ModelDocument& model, std::string_view shownText,
                                      std::string_view typedText, bool dataWindowHasUnsavedData, int dipMode)
{
    if (shownText == typedText)
        return {};
    return decideGeophoneCount(model, typedText, dataWindowHasUnsavedData, dipMode);
}

GeophoneCountEdit decideGeophoneCount(const ModelDocument& model, std::string_view typedText,
                                      bool dataWindowHasUnsavedData, int dipMode)
{
    GeophoneCountEdit edit;
    // A text that is not one number ("1 234", "12abc") is refused whole, never read as its first number.
    const double value = isNumberText(typedText) ? textToNumber(typedText) : 0;
    // Range first, so that no huge or non-finite value reaches the integer conversion; a fraction ("10.9")
    // is refused, never cut to the count it starts with.
    if (!(value >= 1 && value <= maxGeophoneCount) || value != std::floor(value)) {
        edit.outcome = SpreadEditOutcome::Rejected;
        return edit;
    }
    const int count = static_cast<int>(value);
    if (count == model.numGeophone)
        return edit;
    if (!std::isfinite(lengthWith(model.shotOffset, model.spacing, count))) {
        edit.outcome = SpreadEditOutcome::Rejected;
        return edit;
    }
    // In display modes 1 and 2 the dips follow the new length: refused when the result is a model the model
    // file could not hold.
    ModelDocument resized = model;
    applyGeophoneCount(resized, count, dipMode);
    if (!modelFileCanHold(resized)) {
        edit.outcome = SpreadEditOutcome::Rejected;
        return edit;
    }
    edit.outcome = SpreadEditOutcome::Apply;
    edit.count = count;
    edit.askAboutData = dataWindowHasUnsavedData && count < model.numGeophone;
    return edit;
}

void applyGeophoneCount(ModelDocument& model, int count, int dipMode)
{
    const double oldLength = model.profileLength();
    model.resizePhones(count);
    adjustModelLength(model, dipMode, oldLength);
    model.updatePhones();
}

SpreadLengthEdit applySpreadLength(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   std::string_view shownText, std::string_view typedText)
{
    if (shownText == typedText)
        return {};
    return applySpreadLength(model, which, dipMode, distanceUnit, typedText);
}

SpreadLengthEdit applySpreadLength(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   std::string_view typedText)
{
    if (typedText.empty())
        return {};
    // A text that is not one number is refused whole, as a value not above 0 is.
    const double value = isNumberText(typedText) ? textToNumber(typedText) : 0;
    // The decimal point moves, so 0.0041 km is exactly 4.1 m.
    return applySpreadMetres(model, which, dipMode, distanceUnit,
                             value > 0 ? convertUnit(value, distanceUnit, 1) : 0);
}

SpreadLengthEdit applySpreadMetres(ModelDocument& model, SpreadLength which, int dipMode, double distanceUnit,
                                   double metres)
{
    SpreadLengthEdit edit;
    const bool offset = which == SpreadLength::ShotOffset;
    const double stored = offset ? model.shotOffset : model.spacing;
    const double newLength =
        lengthWith(offset ? metres : model.shotOffset, offset ? model.spacing : metres, model.numGeophone);
    if (metres > 0 && std::isfinite(metres) && std::isfinite(newLength)) {
        if (metres == stored)
            return edit;
        ModelDocument moved = model;
        const double oldLength = moved.profileLength();
        (offset ? moved.shotOffset : moved.spacing) = metres;
        adjustModelLength(moved, dipMode, oldLength);
        moved.updatePhones();
        // In display modes 1 and 2 the dips follow the new length: refused when the model file could not
        // hold the result.
        if (modelFileCanHold(moved)) {
            model = std::move(moved);
            edit.outcome = SpreadEditOutcome::Apply;
            return edit;
        }
    }
    edit.outcome = SpreadEditOutcome::Rejected;
    edit.putBack = stored / distanceUnit;
    edit.putBackText = spreadFieldText(stored, distanceUnit);
    return edit;
}

std::string spreadFieldText(double metres, double distanceUnit)
{
    return numberToText(convertUnit(metres, 1, distanceUnit));
}

std::string spreadLengthText(double metres, double distanceUnit)
{
    return spreadFieldText(metres, distanceUnit) + (distanceUnit == 1 ? " m" : " km");
}

} // namespace quorvel
