#pragma once

namespace quorvel {

// A value given in units of `fromFactor` expressed in units of `toFactor` (both factors in the base unit:
// seconds per displayed time unit, metres per displayed distance unit): value * fromFactor / toFactor.
//
// The display factors differ by powers of ten (0.001 and 1, 1 and 1000). Multiplying by the binary 0.001
// would turn 4.1 ms into 0.0040999999999999995 s and 123.456 ms read back from a file into
// 123.45600000000002, so a ratio that is a power of ten moves the decimal point of the value's shortest text
// instead: 4.1 gives exactly the double of "0.0041", and a change there and back restores the number it
// started from. Any other ratio, and a value that is not finite, is scaled by plain arithmetic.
double convertUnit(double value, double fromFactor, double toFactor);

} // namespace quorvel
