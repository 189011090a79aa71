#pragma once

#include "core/data/observationtable.h"
#include "core/model/modeldocument.h"

#include <string>
#include <vector>

namespace quorvel {

// The root-mean-square difference between the observed times of the table and the model's first-arrival
// times at the same geophones, in seconds. Every non-empty time cell of a geophone 1..numGeophone counts as
// one observation (its text read with the plain text-to-number conversion), forward and reverse pooled and
// equally weighted; the error columns play no part. A geophone's row is found by its number in column 0
// (rowsOfPlaces), so a table sorted on a time column still pairs each time with its own geophone.
struct RmsMisfit {
    double seconds = 0; // 0 when there is no observation
    int count = 0;      // observations counted
};
RmsMisfit rmsMisfit(const ObservationTable& table, const ModelDocument& model, int firstGeophone,
                    double timeUnit);

// A row's two times as read from its cells: the plain text-to-number value of each, and whether the
// cell held any text at all.
struct ObservedTimes {
    double forward = 0;
    double reverse = 0;
    bool hasForward = false;
    bool hasReverse = false;
};
// The same misfit from cells already read, one entry a row in both: the number in column 0
// (textToNumber of the text) and the row's times.
RmsMisfit rmsMisfit(const std::vector<double>& placeNumbers, const std::vector<ObservedTimes>& rows,
                    const ModelDocument& model, int firstGeophone, double timeUnit);

// The label of the data window: "RMS Misfit = " then the misfit in the display time unit with at
// most 7 significant digits, then " s" when timeUnit is above 0.1 and " ms" otherwise.
std::string rmsMisfitLabel(double rmsSeconds, double timeUnit);

// The label while the model's times were computed for another spread than the model's (a count, offset or
// spacing typed without Update): no pick is compared then.
inline constexpr const char* misfitForAnotherSpreadLabel = "RMS Misfit: not calculated for this spread";

} // namespace quorvel
