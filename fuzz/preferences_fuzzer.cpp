// Any bytes given to the preferences reader: no crash or hang, and every value read lies in its range.
#include "core/files/preferencesfile.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const quorvel::Preferences p = quorvel::readPreferences(in).preferences;
    if (p.significantDigits < 1 || p.significantDigits > 4 || p.useLayerDips < 0 || p.useLayerDips > 2 ||
        !(p.reductionVelocity > 0))
        std::abort();
    std::ostringstream out;
    quorvel::writePreferences(out, p);
    return 0;
}
