#pragma once

#include <string>

namespace quorvel {

// The display text of a number rounded to `significantDigits` significant digits (1 to 4 in the program):
// whole numbers padded with zeros at and above 10^(digits - 1) ("8000", "1230" at 3 digits), a fixed number
// of decimals below it without a leading zero (".500", "12.3", "-.0123"), the plain number-to-text form at
// exponent -4 ("0.000123") and scientific below ("1.23E-5"). Every text reads back through textToNumber.
// The decimal exponent comes from ln|x| / ln 10, so 1000 at 4 digits shows as "1000.0".
// A finite value never gives a text that reads as infinite: near the largest double, where rounding up would
// carry past it, the digits are cut instead. Infinite and NaN values give "inf", "-inf" and "nan". Digit
// counts other than 1 to 4 give "" wherever decimals would be needed.
std::string formattedString(double x, int significantDigits);

} // namespace quorvel
