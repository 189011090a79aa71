#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A value given in units of `fromFactor` expressed in units of `toFactor` (both factors in the base unit:
// seconds per displayed time unit, metres per displayed distance unit): value * fromFactor / toFactor.
//
// The display factors differ by powers of ten (0.001 and 1, 1 and 1000). Multiplying by the binary 0.001
// would turn 4.1 ms into 0.0040999999999999995 s and 123.456 ms read back from a file into
// 123.45600000000002, so a ratio that is a power of ten moves the decimal point of the value's shortest text
// instead: 4.1 gives exactly the double of "0.0041". A change there and back restores every value whose
// shortest text has at most 15 significant digits (every value typed or read with that many). A value of 16
// or 17 digits may come back one unit in its last digit away (16.666666666666668 ms to seconds and back
// gives 16.666666666666664): no double holds all 17 digits moved, so the text of the value in the new unit
// cannot hold them either. convertUnitText keeps them, in the text. Any other ratio, and a value that is not
// finite, is scaled by plain arithmetic.
double convertUnit(double value, double fromFactor, double toFactor);

// The text of a number (a table cell) given in units of `fromFactor`, in units of `toFactor`. For a ratio
// that is a power of ten the decimal point moves on the text itself and every significant digit is kept, so a
// change there and back gives the number it started from whatever its digits ("16.666666666666668" ms is
// "0.016666666666666668" s, which reads as the double nearest to it). The result is written in numberToText's
// form ("0.0041", "1e-08"), zeros at either end of the digits left off. Empty text stays empty. Text that is
// not one plain number, a value of 0 or not finite, a result that would not read as a normal double, and any
// other ratio give numberToText(convertUnit(textToNumber(text), fromFactor, toFactor)).
std::string convertUnitText(std::string_view text, double fromFactor, double toFactor);

} // namespace quorvel
