#include "core/data/rmsmisfit.h"

#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RmsMisfit rmsMisfit(const ObservationTable& table, const ModelDocument& model, int firstGeophone,
                    double timeUnit)
{
    // The spread and its geophone records always agree; the smaller of the two keeps a half-made model safe.
    const int count = model.placedGeophoneCount();
    const std::vector<int> rowOf = rowsOfPlaces(table, firstGeophone, count);
    // Besides the plain sum of squares, the sum is also kept as scale^2 * scaled, scale the largest
    // difference so far: when the plain sum overflows (a pick of 1e308), that gives a large misfit, not an
    // infinite one.
    double plain = 0;
    double scale = 0;
    double sum = 0;
    RmsMisfit result;
    const auto add = [&](const std::string& text, double modelTime) {
        if (text.empty())
            return;
        const double d = std::fabs(convertUnit(textToNumber(text), timeUnit, 1) - modelTime);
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
        if (row < 0)
            continue;
        const geophone& g = model.phones[static_cast<std::size_t>(place)];
        add(table.cell(static_cast<std::size_t>(row), 1), g.forwardTime);
        add(table.cell(static_cast<std::size_t>(row), table.revTimeColumn), g.reverseTime);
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
