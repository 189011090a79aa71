#include "core/data/rmsmisfit.h"

#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RmsMisfit rmsMisfit(const ObservationTable& table, const ModelDocument& model, int firstGeophone,
                    double timeUnit)
{
    std::vector<double> numbers(table.rowCount());
    std::vector<ObservedTimes> rows(table.rowCount());
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        numbers[r] = textToNumber(table.cell(r, 0));
        const std::string& forward = table.cell(r, 1);
        const std::string& reverse = table.cell(r, table.revTimeColumn);
        rows[r] = {forward.empty() ? 0 : textToNumber(forward), reverse.empty() ? 0 : textToNumber(reverse),
                   !forward.empty(), !reverse.empty()};
    }
    return rmsMisfit(numbers, rows, model, firstGeophone, timeUnit);
}

RmsMisfit rmsMisfit(const std::vector<double>& placeNumbers, const std::vector<ObservedTimes>& rows,
                    const ModelDocument& model, int firstGeophone, double timeUnit)
{
    // The spread and its geophone records always agree; the smaller of the two keeps a half-made model safe.
    const int count = model.placedGeophoneCount();
    const std::vector<int> rowOf = rowsOfPlaceNumbers(placeNumbers, firstGeophone, count);
    // Besides the plain sum of squares, the sum is also kept as scale^2 * scaled, scale the largest
    // difference so far: when the plain sum overflows (a pick of 1e308), that gives a large misfit, not an
    // infinite one.
    double plain = 0;
    double scale = 0;
    double sum = 0;
    RmsMisfit result;
    const auto add = [&](bool present, double observed, double modelTime) {
        if (!present)
            return;
        const double d = std::fabs(convertUnit(observed, timeUnit, 1) - modelTime);
        ++result.count;
        plain += d * d;
        if (!(d > 0))
            return;
        if (d > scale) {
            sum = 1 + sum * (scale / d) * (scale / d);
            scale = d;
        } else {
            sum += (d / scale) * (d / scale);
        }
    };
    for (int place = 1; place <= count; ++place) {
        const int row = rowOf[static_cast<std::size_t>(place)];
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
            continue;
        const geophone& g = model.phones[static_cast<std::size_t>(place)];
        const ObservedTimes& times = rows[static_cast<std::size_t>(row)];
        add(times.hasForward, times.forward, g.forwardTime);
        add(times.hasReverse, times.reverse, g.reverseTime);
    }
    if (result.count > 0)
        result.seconds =
            std::isfinite(plain) ? std::sqrt(plain / result.count) : scale * std::sqrt(sum / result.count);
    return result;
}

std::string rmsMisfitLabel(double rmsSeconds, double timeUnit)
{
    return "RMS Misfit = " + numberToTextDigits(convertUnit(rmsSeconds, 1, timeUnit), 7) +
           (timeUnit > 0.1 ? " s" : " ms");
}

} // namespace quorvel
