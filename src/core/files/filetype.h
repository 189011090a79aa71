#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace quorvel {

// Kinds of text file that File > Open can take, as fileType reports them: the sum of 1 for a model file and
// 2 for a data file, or -1 when the file could not be opened or read.
inline constexpr int fileTypeUnreadable = -1;
inline constexpr int fileTypeNeither = 0;
inline constexpr int fileTypeModel = 1;
inline constexpr int fileTypeData = 2;
inline constexpr int fileTypeBoth = 3;

// Recognises a file by its keys, reading every line (keys compared without regard to case, nothing trimmed).
// Both kinds need "NumberGeophones" of at least 1, a "ShotOffset" line and a "GeophoneSpacing" other than 0;
// a model file also a "Layer" line of 5 or more fields, a data file a "Time" line of 4 or more. A key once
// found stays found. Returns fileTypeUnreadable when reading the stream fails.
int fileType(std::istream& in);

// What a file lacks of the parts that fileType looks for to take it as a model file (`model`) or a data
// file, as one sentence ("The file has no "GeophoneSpacing" line other than 0 and no "Layer" line of 5
// fields."); "" when it lacks none, or when reading the stream fails.
std::string missingPartsText(std::istream& in, bool model);

// The largest file File > Open reads. The largest file the program writes (10,000 geophones of observed
// times with errors) is about a megabyte; a file many times that is no model or data file, and reading it
// whole would hold the program up for seconds.
inline constexpr std::uintmax_t maxOpenedFileBytes = 16 * 1024 * 1024;

} // namespace quorvel
