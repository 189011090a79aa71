// Any bytes given to the model-file reader: no crash, no hang, no unbounded allocation, and an accepted file
// always gives a model the engine can compute on without NaN.
#include "core/files/modelfile.h"
#include "core/model/traveltimes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const quorvel::ModelFileRead read = quorvel::readModelFile(in);
    if (!read.ok)
        return 0;
    const quorvel::ModelDocument current = quorvel::ModelDocument::defaultModel();
    (void)quorvel::spreadQuestions(current, read.file, 1000);
    quorvel::ModelDocument model = quorvel::modelFromFile(current, read.file, true, false, true);
    if (model.numGeophone > 200) // keep each run short; the count itself was checked by the reader
        return 0;
    quorvel::calculateTimes(model);
    for (std::size_t i = 1; i < model.phones.size(); ++i)
        if (std::isnan(model.phones[i].forwardTime) || std::isnan(model.phones[i].reverseTime))
            std::abort();
    std::ostringstream out;
    quorvel::writeModelFile(out, model);
    return 0;
}
