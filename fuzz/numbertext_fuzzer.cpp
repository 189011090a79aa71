// Number texts and doubles of any kind through the unit change of a table cell and the significant-digit
// formatting: a cell's number changed to another unit and back is the number it was, and no finite value is
// shown as a text that reads as infinite.
//
// Input: one byte choosing the pair of units (low two bits) and the digit count (next two bits), then the
// cell's text; when the text is at least 8 bytes long its first 8 bytes are also taken as a double.
#include "core/text/formattedstring.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A value that stays a normal double in every unit, with room to spare.
bool wellInRange(double value)
{
    return std::isfinite(value) && value != 0 && std::fabs(value) > 1e-290 && std::fabs(value) < 1e290;
}

void checkFormatting(double value, int digits)
{
    const std::string text = quorvel::formattedString(value, digits);
    if (!std::isfinite(value))
        return;
    if (text.empty() || std::isinf(quorvel::textToNumber(text)))
        std::abort();
}

void checkThereAndBack(std::string_view text, double from, double to)
{
    double value = 0;
    if (!quorvel::readNumberText(text, value) || !wellInRange(value))
        return;
    const std::string there = quorvel::convertUnitText(text, from, to);
    const std::string back = quorvel::convertUnitText(there, to, from);
    if (quorvel::textToNumber(back) != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static const double units[][2] = {{0.001, 1}, {1, 0.001}, {1, 1000}, {1000, 1}};
    const double from = units[data[0] & 3][0];
    const double to = units[data[0] & 3][1];
    const int digits = 1 + ((data[0] >> 2) & 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    checkThereAndBack(text, from, to);
    checkFormatting(quorvel::textToNumber(text), digits);

    if (text.size() >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, text.data(), sizeof value);
        checkFormatting(value, digits);
        if (wellInRange(value))
            checkThereAndBack(quorvel::numberToText(value), from, to);
    }
    return 0;
}
