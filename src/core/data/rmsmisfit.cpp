#include "core/data/rmsmisfit.h"

#include "core/data/unitconversion.h"
#include "core/text/numbertext.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

RmsMisfit rmsMisfit(const ObservationTable& table, const ModelDocument& model, int firstGeophone,
                    double timeUnit)
{
    // The spread and its geophone records always agree; the smaller of the two keeps a half-made model safe.
    const int count = model.placedGeophoneCount();
    const std::vector<int> rowOf = rowsOfPlaces(table, firstGeophone, count);
    double sum = 0;
    RmsMisfit result;
    const auto add = [&](const std::string& text, double modelTime) {
        if (text.empty())
            return;
        const double d = convertUnit(textToNumber(text), timeUnit, 1) - modelTime;
        sum += d * d;
        ++result.count;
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
        result.seconds = std::sqrt(sum / result.count);
    return result;
}

std::string rmsMisfitLabel(double rmsSeconds, double timeUnit)
{
    return "RMS Misfit = " + numberToTextDigits(convertUnit(rmsSeconds, 1, timeUnit), 7) +
           (timeUnit > 0.1 ? " s" : " ms");
}

} // namespace quorvel
