// Any bytes given to the data-file reader: no crash, no hang, no unbounded allocation; an accepted file fills
// a table without NaN, gives a finite misfit against a model, and a table saved in milliseconds reads back
// into the same cells.
#include "core/data/rmsmisfit.h"
#include "core/files/datafile.h"
#include "core/model/spreadedits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

quorvel::ObservationTable emptyTable(int count, int firstGeophone, bool errors)
{
    quorvel::ObservationTable t;
    t.revTimeColumn = errors ? 3 : 2;
    for (int i = 1; i <= count; ++i) {
        t.rows.push_back(std::vector<std::string>(errors ? 5 : 3));
        t.rows.back()[0] = std::to_string(i + firstGeophone);
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const quorvel::DataFileRead read = quorvel::readDataFile(in);
    if (!read.ok)
        return 0;
    const quorvel::DataFile& file = read.file;
    quorvel::ModelDocument model = quorvel::ModelDocument::defaultModel();
    (void)quorvel::dataSpreadQuestions(model, file, 1000);
    (void)quorvel::spreadFieldText(file.shotOffset, 1000);
    const quorvel::DataFileCountPlan plan = quorvel::planDataFileCount(file, model.numGeophone, 0, true);
    const int rows = std::clamp(plan.fillCount, 0, 200); // keep each run short; the reader bounds the count
    model.resizePhones(std::max(rows, 1));
    model.updatePhones();
    for (std::size_t i = 1; i < model.phones.size(); ++i) {
        model.phones[i].forwardTime = 0.001 * static_cast<double>(i);
        model.phones[i].reverseTime = 0.002 * static_cast<double>(i);
    }

    const bool errors = file.hasErrors;
    quorvel::ObservationTable table = emptyTable(rows, plan.firstGeophone, errors);
    quorvel::fillObservations(table, file, plan.fillCount, plan.firstGeophone, errors, 0.001);
    for (const auto& row : table.rows)
        for (const std::string& cell : row)
            if (cell.find("nan") != std::string::npos)
                std::abort();
    const quorvel::RmsMisfit rms = quorvel::rmsMisfit(table, model, plan.firstGeophone, 0.001);
    if (std::isnan(rms.seconds) || rms.seconds < 0)
        std::abort();
    (void)quorvel::rmsMisfitLabel(rms.seconds, 1);

    // Saved and read back in milliseconds: the same cells.
    std::stringstream saved;
    quorvel::writeDataFile(saved, model, plan.firstGeophone, errors, 0.001, table);
    const quorvel::DataFileRead again = quorvel::readDataFile(saved);
    if (!again.ok || again.file.hasErrors != (errors && rows > 0))
        std::abort();
    quorvel::ObservationTable back = emptyTable(rows, plan.firstGeophone, errors);
    quorvel::fillObservations(back, again.file, rows, plan.firstGeophone, errors, 0.001);
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < (errors ? 5 : 3); ++c) {
            if (table.cell(r, c) != back.cell(r, c))
                std::abort();
        }

    quorvel::rescaleTimes(table, errors, 0.001, 1);
    quorvel::rescaleTimes(table, errors, 1, 0.001);
    return 0;
}
