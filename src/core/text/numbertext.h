#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Plain number-to-text: the shortest text that reads back to exactly the same double,
// always in the C locale ("0.1", "9e+10", "1e-05"). Files are written with it.
std::string numberToText(double value);

// A number for a person to read at a glance: the value rounded to at most `digits` significant
// digits (1 to 17), then written as numberToText writes it ("16.07803", "0.5", "2", "1e-05").
std::string numberToTextDigits(double value, int digits);

// Plain text-to-number: the leading number of the text, 0 when there is none.
// Leading blanks are skipped; ".5", "-3", "1.2E-5" and "12abc" (12) are read, C locale. Words such as
// "inf" and "nan" read as 0; a number too large for a double ("1e999") reads as infinity.
double textToNumber(std::string_view text);

// True when the text, blanks around it aside, is one plain number and nothing else ("12.5", "-3", ".5",
// "1e-05", "1e999"); false for "", "abc", "nan", "inf" and "12abc". Readers use it to tell an observation
// from a field that holds none.
bool isNumberText(std::string_view text);
// For a text that isNumberText accepts, sets value to its textToNumber and returns true, reading the
// number once; for any other text returns false and leaves value as it was.
bool readNumberText(std::string_view text, double& value);

// A number read from text as an Integer (a geophone count, a layer number, a digit count): the whole part,
// toward zero; NaN gives 0 and values beyond the int range give its nearest end, so no outside text can make
// the conversion undefined.
int toInteger(double value);

} // namespace quorvel
